/*
 * Keeps one banner, interstitial, rewarded and app-open advertisement in supply and passes their
 * outcome on to the game. Awake registers the service and reads the unit ids, Start initialises
 * the network, and the network's answer starts the four loads. A full-screen format's load answer
 * either stores the handle with its listeners or schedules a retry, and a close asks for the next
 * one; the banner instead keeps one view and loads into it again. Separately, LateUpdate polls the
 * network and holds the world's time scale at 0 while an advertisement blocks input.
 */
#include "game/ads/AdmobAdsScript.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/core/World.hpp"
#include "game/ads/MainThreadDispatcher.hpp"

namespace game {

using eng::ads::AdError;
using eng::ads::AdRequest;

eng::Ref<AdmobAdsScript> AdmobAdsScript::Instance;
// Both events are static, so a scene object can subscribe without holding the service, as
// DailyRewardAdManager does.
eng::OwnedEvent<AdmobAdsScript> AdmobAdsScript::OnAppOpenAdClosed;
eng::OwnedEvent<AdmobAdsScript> AdmobAdsScript::OnAnyFullScreenAdClosed;

namespace {
using Self = eng::Ref<AdmobAdsScript>;

// A load can answer with neither an advertisement nor an error; the completions treat that as a
// failure too, and this gives the log a text for it.
std::string ErrorText(const std::optional<AdError>& e) {
  return e ? e->ToString() : "no advertisement returned";
}

// A load's completion, delivered on the main thread: to the service if it is still there, else the
// advertisement is released.
template <class Ad>
auto LoadedInto(Self self, void (AdmobAdsScript::*loaded)(std::shared_ptr<Ad>, std::optional<AdError>)) {
  // Holds a Ref instead of a bare pointer because the answer may come after the service was
  // destroyed. In that case nobody would own the new advertisement, so it is destroyed here.
  return [self, loaded](std::shared_ptr<Ad> ad, std::optional<AdError> error) {
    if (AdmobAdsScript* s = self.Get())
      (s->*loaded)(std::move(ad), error);
    else if (ad)
      ad->Destroy();
  };
}

}  // namespace

// Queued instead of raised on the spot, so the caller's own code finishes before any listener
// runs. The action captures nothing and so stays valid if the service goes before the drain.
void AdmobAdsScript::RaiseAppOpenClosedLater() {
  MainThreadDispatcher::Enqueue([] { AdmobAdsScript::OnAppOpenAdClosed.Raise(); });
}

void AdmobAdsScript::Awake() {
  // A second service stops here with registered_ still false, which makes its Start and OnDestroy
  // return at once and leave the first one's state alone.
  if (!eng::RegisterInstance(Instance, this, eng::InstanceStyle::FirstDestroysLater)) return;
  registered_ = true;
  world().DontDestroyOnLoad(&gameObject());

  // The ids must be in place before Start, whose initialisation answer begins the loads that use
  // them.
  eng::ads::AdSettings settings = eng::ads::AdNetwork::Settings();
  APP_ID_ADROID = settings.androidAppId;
  APP_ID_IOS = settings.iosAppId;
  BANNER_AD_UNIT_ID = settings.bannerAdUnitId;
  INTERSTITIAL_AD_UNIT_ID = settings.interstitialAdUnitId;
  REWARDED_AD_UNIT_ID = settings.rewardedAdUnitId;
  APP_OPEN_AD_UNIT_ID = settings.appOpenAdUnitId;
}

void AdmobAdsScript::Start() {
  if (!registered_) return;
  // Called for its side effect: the network's answers wait in the main-thread queue, and without a
  // dispatcher no Update would drain them.
  MainThreadDispatcher::Instance();
  Self self(this);
  // Loading begins only once the network has answered; the Ref makes a late answer harmless to a
  // destroyed service.
  eng::ads::MobileAds::Initialize([self](eng::ads::InitializationStatus) {
    if (AdmobAdsScript* s = self.Get()) {
      eng::Log::Info("Mobile Ads SDK initialized.");
      s->LoadAllAds();
    }
  });
}

void AdmobAdsScript::OnDestroy() {
  if (!registered_) return;
  // Gives the clock back first: if the service goes while an advertisement is up, no later
  // LateUpdate would restore the scale and the game would stay at 0. Does nothing when time is not
  // held.
  HoldGameTime(false);
  DestroyBannerAd();
  DestroyInterstitialAd();
  DestroyRewardedAd();
  DestroyAppOpenAd();
  if (Instance.Get() == this) Instance.Reset();
}

// ---- showing

bool AdmobAdsScript::IsRewardedAdReady() const { return _rewardedAd && _rewardedAd->CanShowAd(); }

void AdmobAdsScript::ShowRewardedAd(std::function<void(eng::ads::Reward)> rewardCallback) {
  // The callback is dropped here, so a caller that changes its own state for the showing must ask
  // IsRewardedAdReady first, as DailyRewardAdManager does before it disables its button.
  if (!IsRewardedAdReady()) {
    eng::Log::Info("Rewarded ad is not ready yet.");
    return;
  }
  eng::Log::Info("Showing Rewarded ad.");
  // The network hands the earned reward over through the main-thread queue, in order with the close.
  _rewardedAd->Show([rewardCallback = std::move(rewardCallback)](eng::ads::Reward reward) {
    eng::Log::Info("Executing rewarded ad callback on the main thread.");
    if (rewardCallback) rewardCallback(reward);
  });
}

bool AdmobAdsScript::IsAppOpenAdReady() const { return _appOpenAd && _appOpenAd->CanShowAd(); }

// A flow that waits for OnAppOpenAdClosed is released on each path: the close listener after a
// normal showing, the failure listener when the advertisement cannot open, and the queued event
// below when there is none to show.
void AdmobAdsScript::ShowAppOpenAdIfReady() {
  if (IsAppOpenAdReady()) {
    eng::Log::Info("Showing App Open ad.");
    _appOpenAd->Show();
    return;
  }
  eng::Log::Info("App open ad is not ready yet. Invoking close event to unblock game flow.");
  RaiseAppOpenClosedLater();
}

// Unlike the app-open case, nothing is raised when none is ready, and the interstitial's close
// listener only reloads. Game flow must therefore not wait for an event after this call.
void AdmobAdsScript::ShowInterstitialAd() {
  if (_interstitialAd && _interstitialAd->CanShowAd()) {
    eng::Log::Info("Showing Interstitial ad.");
    _interstitialAd->Show();
    return;
  }
  eng::Log::Info("Interstitial ad is not ready yet.");
}

// Before LoadBannerAd has made the view this does nothing, and the request is not remembered.
void AdmobAdsScript::ShowBannerAd() {
  if (_bannerView) _bannerView->Show();
}

void AdmobAdsScript::HideBannerAd() {
  if (_bannerView) _bannerView->Hide();
}

// ---- destroying

void AdmobAdsScript::DestroyBannerAd() {
  if (!_bannerView) return;
  // Listeners are dropped before the view they listen to. The next LoadBannerAd finds no view and
  // builds a new one with a fresh set.
  bannerListeners_.clear();
  _bannerView->Destroy();
  _bannerView.reset();
}

void AdmobAdsScript::DestroyInterstitialAd() {
  // Listeners go first, so an event raised during Destroy cannot reach them and start another
  // load.
  interstitialListeners_.clear();
  // The member is already null when Destroy runs, so a nested call would find nothing to destroy a
  // second time.
  if (auto ad = std::exchange(_interstitialAd, nullptr)) ad->Destroy();
}

void AdmobAdsScript::DestroyRewardedAd() {
  rewardedListeners_.clear();
  if (auto ad = std::exchange(_rewardedAd, nullptr)) ad->Destroy();
}

void AdmobAdsScript::DestroyAppOpenAd() {
  appOpenListeners_.clear();
  if (auto ad = std::exchange(_appOpenAd, nullptr)) ad->Destroy();
}

// ---- the game's time under a full-screen advertisement

void AdmobAdsScript::LateUpdate() {
  // After every Update of the frame, so an advertisement shown this frame stops the next frame's clock and
  // one closed before it lets it run. A reward paid while the advertisement is still up may set the
  // scale back (continuing a lost level does): that scale is kept for the close.
  const bool up = eng::ads::AdNetwork::BlocksInput();
  // Acts only on a change, so the scale is saved once as the advertisement appears and given back
  // once as it goes.
  if (up != holdingTime_) HoldGameTime(up);
  eng::Time& time = world().time();
  if (!holdingTime_ || time.timeScale == 0) return;
  // Something set the scale while time was held. Example: a level lost at scale 0 is covered, so 0
  // is saved; the reward sets 1, this line saves 1 and stops the clock again, and the close then
  // restores 1 instead of 0.
  heldTimeScale_ = time.timeScale;
  time.timeScale = 0;
}

void AdmobAdsScript::HoldGameTime(bool hold) {
  eng::Time& time = world().time();
  // Holding twice would save the 0 set by the first call as the scale to restore, and time would
  // never run again after the close.
  if (hold == holdingTime_) return;
  holdingTime_ = hold;
  if (hold) {
    heldTimeScale_ = time.timeScale;
    time.timeScale = 0;
    eng::Log::Info("Game time stands still while the advertisement is on screen");
  } else {
    // A scale other than 0 was set by someone else since the last LateUpdate and is newer than the
    // saved one, so it stands. A game that was already paused saved 0 and stays paused.
    if (time.timeScale == 0) time.timeScale = heldTimeScale_;
    eng::Log::Info("Game time runs again");
  }
}

// ---- loading

void AdmobAdsScript::RetryLater(Retry& retry, const char* format, void (AdmobAdsScript::*load)()) {
  // One wait per format: a further failure while it runs neither starts a second one nor lengthens
  // the delay.
  if (retry.pending && world().routines().IsRunning(retry.pending)) return;
  // Read before doubling, so the first wait is the undoubled one. Failures in a row wait 5, 10,
  // 20, 40, then 60 s, because 80 is cut to the maximum, and 60 from there on.
  const float delay = retry.delay;
  retry.delay = std::min(retry.delay * 2, MAX_RETRY_DELAY);
  eng::Log::Info(eng::Str(format, " ad: trying again in ", delay, " s"));
  retry.pending = StartRoutine(RetryAfter(delay, load));
}

// The load's answer comes later through the queue, when this routine has ended, so RetryLater no
// longer sees a running wait and can start the next one.
eng::Routine AdmobAdsScript::RetryAfter(float seconds, void (AdmobAdsScript::*load)()) {
  co_await eng::WaitRealSeconds{seconds};  // real time: the game's clock may stand still meanwhile
  (this->*load)();
}

void AdmobAdsScript::LoadSucceeded(Retry& retry) {
  retry.delay = FIRST_RETRY_DELAY;
  // Another load may succeed while a retry is still waiting. Left running, that retry would call
  // the format's load again and, for a full-screen format, destroy the advertisement that has just
  // arrived.
  if (retry.pending) StopRoutine(retry.pending);
  retry.pending = {};
}

void AdmobAdsScript::LoadAllAds() {
  LoadBannerAd();
  LoadInterstitialAd();
  LoadRewardedAd();
  LoadAppOpenAd();
}

void AdmobAdsScript::LoadBannerAd() {
  eng::Log::Info("Loading Banner ad.");
  // The view and its listeners are made on the first call only. Retries come through here as well,
  // and subscribing each time would run every handler several times per event.
  if (!_bannerView) {
    _bannerView = std::make_unique<eng::ads::BannerView>(BANNER_AD_UNIT_ID, eng::ads::AdSize::Banner(),
                                                         eng::ads::AdPosition::Bottom);
    bannerListeners_.push_back(_bannerView->OnBannerAdLoaded.Subscribe(
        [this] {
          eng::Log::Info("Banner view loaded an ad.");
          LoadSucceeded(bannerRetry_);
        },
        this));
    bannerListeners_.push_back(_bannerView->OnBannerAdLoadFailed.Subscribe(
        [this](AdError e) {
          eng::Log::Info("Banner view failed to load an ad with error : " + e.ToString());
          RetryLater(bannerRetry_, "Banner", &AdmobAdsScript::LoadBannerAd);
        },
        this));
    bannerListeners_.push_back(_bannerView->OnAdFullScreenContentOpened.Subscribe(
        [] { eng::Log::Info("Banner view full screen content opened."); }, this));
    bannerListeners_.push_back(_bannerView->OnAdFullScreenContentClosed.Subscribe(
        [] { eng::Log::Info("Banner view full screen content closed."); }, this));
    bannerListeners_.push_back(
        _bannerView->OnAdClicked.Subscribe([] { eng::Log::Info("Banner view was clicked."); }, this));
  }
  // Runs on every call, for the first load and for each retry into the same view.
  _bannerView->LoadAd(AdRequest{});
}

void AdmobAdsScript::LoadInterstitialAd() {
  eng::Log::Info("Loading Interstitial ad.");
  // The used advertisement is released before the new one is asked for, so the format is not ready
  // from here until the answer arrives.
  DestroyInterstitialAd();
  eng::ads::InterstitialAd::Load(INTERSTITIAL_AD_UNIT_ID, AdRequest{},
                                 LoadedInto(Self(this), &AdmobAdsScript::OnInterstitialLoaded));
}

void AdmobAdsScript::LoadRewardedAd() {
  eng::Log::Info("Loading Rewarded ad.");
  DestroyRewardedAd();
  eng::ads::RewardedAd::Load(REWARDED_AD_UNIT_ID, AdRequest{},
                             LoadedInto(Self(this), &AdmobAdsScript::OnRewardedLoaded));
}

void AdmobAdsScript::LoadAppOpenAd() {
  eng::Log::Info("Loading App Open ad.");
  // Also called from the close listener, so until the new answer arrives IsAppOpenAdReady is
  // false.
  DestroyAppOpenAd();
  eng::ads::AppOpenAd::Load(APP_OPEN_AD_UNIT_ID, AdRequest{},
                            LoadedInto(Self(this), &AdmobAdsScript::OnAppOpenLoaded));
}

// The listeners below run on the main thread (the network delivers there) and fall silent with the
// service; each format's Subscriptions go with its advertisement.

void AdmobAdsScript::OnInterstitialLoaded(std::shared_ptr<eng::ads::InterstitialAd> ad,
                                          std::optional<AdError> error) {
  // Both cases go to the retry; past this point `ad` is not null.
  if (error || !ad) {
    eng::Log::Info("Interstitial ad failed to load an ad with error : " + ErrorText(error));
    RetryLater(interstitialRetry_, "Interstitial", &AdmobAdsScript::LoadInterstitialAd);
    return;
  }
  LoadSucceeded(interstitialRetry_);
  eng::Log::Info("Interstitial ad loaded.");
  DestroyInterstitialAd();  // a second load that answered later replaces the first
  _interstitialAd = ad;
  interstitialListeners_.push_back(ad->OnAdFullScreenContentFailed.Subscribe(
      [](AdError e) {
        eng::Log::Warning("Interstitial ad failed to open full screen content with error : " + e.ToString());
      },
      this));
  interstitialListeners_.push_back(ad->OnAdFullScreenContentOpened.Subscribe(
      [] { eng::Log::Info("Interstitial ad full screen content opened."); }, this));
  interstitialListeners_.push_back(ad->OnAdFullScreenContentClosed.Subscribe(
      [this] {
        eng::Log::Info("Interstitial ad full screen content closed (Main Thread).");
        LoadInterstitialAd();
      },
      this));
}

void AdmobAdsScript::OnRewardedLoaded(std::shared_ptr<eng::ads::RewardedAd> ad,
                                      std::optional<AdError> error) {
  if (error || !ad) {
    eng::Log::Info("Rewarded ad failed to load an ad with error : " + ErrorText(error));
    RetryLater(rewardedRetry_, "Rewarded", &AdmobAdsScript::LoadRewardedAd);
    return;
  }
  LoadSucceeded(rewardedRetry_);
  eng::Log::Info("Rewarded ad loaded.");
  // Must come before the new handle is stored and its listeners are added, because it clears both
  // the member and the listener list.
  DestroyRewardedAd();
  _rewardedAd = ad;
  rewardedListeners_.push_back(ad->OnAdFullScreenContentFailed.Subscribe(
      [](AdError e) {
        eng::Log::Warning("Rewarded ad failed to open full screen content with error : " + e.ToString());
      },
      this));
  rewardedListeners_.push_back(ad->OnAdFullScreenContentOpened.Subscribe(
      [] { eng::Log::Info("Rewarded ad full screen content opened."); }, this));
  rewardedListeners_.push_back(ad->OnAdFullScreenContentClosed.Subscribe(
      [this] {
        // Listeners hear of the close while the used advertisement is still held; the reload below
        // then destroys it and clears this format's subscriptions.
        OnAnyFullScreenAdClosed.Raise();
        eng::Log::Info("Rewarded ad full screen content closed (Main Thread).");
        LoadRewardedAd();
      },
      this));
}

void AdmobAdsScript::OnAppOpenLoaded(std::shared_ptr<eng::ads::AppOpenAd> ad, std::optional<AdError> error) {
  // A failed load raises no close event, since nothing was shown; a flow that asks meanwhile is
  // released by ShowAppOpenAdIfReady.
  if (error || !ad) {
    eng::Log::Info("App open ad failed to load an ad with error : " + ErrorText(error));
    RetryLater(appOpenRetry_, "App open", &AdmobAdsScript::LoadAppOpenAd);
    return;
  }
  LoadSucceeded(appOpenRetry_);
  eng::Log::Info("App open ad loaded.");
  DestroyAppOpenAd();
  _appOpenAd = ad;
  appOpenListeners_.push_back(ad->OnAdFullScreenContentFailed.Subscribe(
      [](AdError e) {
        eng::Log::Warning("App open ad failed to open full screen content with error : " + e.ToString());
        // An advertisement that fails to open will not report a close, so the event is raised in
        // its place; otherwise the waiting flow would hang.
        RaiseAppOpenClosedLater();
      },
      this));
  appOpenListeners_.push_back(ad->OnAdFullScreenContentOpened.Subscribe(
      [] { eng::Log::Info("App open ad full screen content opened."); }, this));
  appOpenListeners_.push_back(ad->OnAdFullScreenContentClosed.Subscribe(
      [this] {
        // The reload is asked for before the events, so a listener that checks at once finds no
        // app-open advertisement ready.
        LoadAppOpenAd();
        OnAnyFullScreenAdClosed.Raise();
        eng::Log::Info("App open ad full screen content closed (Main Thread).");
        // An app-open close raises both events: the general one above, which the daily reward
        // hears, and this one for the flow that waits on the app-open advertisement.
        OnAppOpenAdClosed.Raise();
      },
      this));
}

}  // namespace game
