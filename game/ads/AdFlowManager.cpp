/*
 * Decides when unrequested advertisements appear, using two one-shot requests. The app-open
 * request is set before a scene reload and spent in OnSceneLoaded, which starts a routine that
 * polls the ad service and either shows the advertisement or raises OnAppOpenWaitGaveUp. The
 * interstitial request is set by a pause after a long enough quiet period and spent by
 * TryShowResumeAd. AdManager forwards scene calls to whichever instances exist and does nothing
 * without them.
 */
#include "game/ads/AdFlowManager.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/core/World.hpp"
#include "game/ads/AdmobAdsScript.hpp"

namespace game {

eng::Ref<AdFlowManager> AdFlowManager::Instance;
eng::OwnedEvent<AdFlowManager> AdFlowManager::OnAppOpenWaitStarted;
eng::OwnedEvent<AdFlowManager> AdFlowManager::OnAppOpenWaitGaveUp;
eng::Ref<AdManager> AdManager::Instance;

void AdFlowManager::Awake() {
  // A duplicate returns here with registered_ still false, which makes its OnEnable and
  // OnApplicationPause do nothing.
  if (!eng::RegisterInstance(Instance, this, eng::InstanceStyle::FirstDestroysLater)) return;
  registered_ = true;
  // The app-open request is made just before a reload, so the object holding it must outlive the
  // scene.
  world().DontDestroyOnLoad(&gameObject());
  // The smallest date: the first pause of the run already counts as quiet.
  _lastInterstitialShowTime = eng::DateTime{1, 1, 1, 0, 0, 0};
}

void AdFlowManager::OnEnable() {
  if (!registered_) return;
  sceneLoadedSubscription_ =
      world().sceneLoaded.Subscribe([this](const std::string& scene) { OnSceneLoaded(scene); }, this);
  adClosedSubscription_ =
      AdmobAdsScript::OnAnyFullScreenAdClosed.Subscribe([this] { ResetInterstitialCooldown(); }, this);
}

void AdFlowManager::OnDisable() {
  sceneLoadedSubscription_.Reset();
  adClosedSubscription_.Reset();
}

void AdFlowManager::OnDestroy() {
  OnDisable();
  // Only the registered object clears Instance, so destroying a duplicate leaves the live one
  // reachable.
  if (registered_ && Instance.Get() == this) Instance.Reset();
}

void AdFlowManager::RequestAppOpenAdOnNextLoad() {
  _showAppOpenAdOnLoad = true;
  eng::Log::Info("App open ad requested for the next scene load");
}

void AdFlowManager::ResetInterstitialCooldown() {
  _lastInterstitialShowTime = eng::Clock::Now();
  eng::Log::Info("Interstitial cooldown reset");
}

void AdFlowManager::OnApplicationPause(bool paused) {
  if (!registered_ || !paused) return;
  double quiet = eng::Clock::Now().SecondsSince(_lastInterstitialShowTime);
  // With the 120 s cooldown, a pause 119 s after the last reset asks for nothing and one at 120 s
  // does. Once set, the request waits for TryShowResumeAd; a later cooldown reset does not
  // withdraw it.
  if (quiet >= _interstitialCooldown) {
    _resumeAdRequested = true;
    eng::Log::Info("Resume ad requested: it will be shown at the next safe moment");
  }
}

void AdFlowManager::TryShowResumeAd() {
  if (!_resumeAdRequested) return;
  // Cleared before the attempt, so the request is used up even when there is no ad service.
  _resumeAdRequested = false;
  eng::Log::Info("Trying to show the resume ad at a safe moment");
  if (AdmobAdsScript* ads = AdmobAdsScript::Instance.Get()) ads->ShowInterstitialAd();
}

void AdFlowManager::OnSceneLoaded(const std::string& scene) {
  if (scene == "Menu") {
    if (_showAppOpenAdOnLoad) eng::Log::Info("Menu loaded: the app open ad request is dropped");
    _showAppOpenAdOnLoad = false;
    return;
  }
  if (!_showAppOpenAdOnLoad) return;
  // Cleared before the routine starts, so the next scene load does not begin another wait by
  // itself.
  _showAppOpenAdOnLoad = false;
  StartRoutine(TryShowAppOpenAdWithLoading());
}

eng::Routine AdFlowManager::TryShowAppOpenAdWithLoading() {
  waiting_ = true;
  OnAppOpenWaitStarted.Raise();
  float waited = 0;
  for (;;) {
    AdmobAdsScript* ads = AdmobAdsScript::Instance.Get();
    // Checked before the first wait, so an advertisement that is already loaded appears without
    // delay.
    if (ads && ads->IsAppOpenAdReady()) break;
    co_await eng::WaitRealSeconds{APP_OPEN_WAIT_STEP};
    // Counts steps rather than measured time: at 0.1 a step, the limit of 5 is reached after about
    // 50 waits.
    waited += APP_OPEN_WAIT_STEP;
    if (!(waited < APP_OPEN_MAX_WAIT)) break;
  }
  waiting_ = false;
  // Looked up again because both exits of the loop lead here; this also catches an advertisement
  // that became ready during the last step.
  AdmobAdsScript* ads = AdmobAdsScript::Instance.Get();
  if (ads && ads->IsAppOpenAdReady()) {
    // The overlay stays until the close reaches the level controller's ResumeGameplayAfterAd.
    ads->ShowAppOpenAdIfReady();
    co_return;
  }
  eng::Log::Info("No app open ad within the wait: resuming the game");
  OnAppOpenWaitGaveUp.Raise();
}

// ---- AdManager

void AdManager::Awake() { eng::RegisterInstance(Instance, this, eng::InstanceStyle::FirstDestroysLater); }

void AdManager::OnDestroy() {
  if (Instance.Get() == this) Instance.Reset();
}

void AdManager::TryShowBanner() {
  AdmobAdsScript* ads = AdmobAdsScript::Instance.Get();
  if (ads && ads->HasBannerView()) ads->ShowBannerAd();
}

void AdManager::RequestAppOpenAdOnNextLoad() {
  if (AdFlowManager* flow = AdFlowManager::Instance.Get()) flow->RequestAppOpenAdOnNextLoad();
}

void AdManager::TryShowResumeAd() {
  if (AdFlowManager* flow = AdFlowManager::Instance.Get()) flow->TryShowResumeAd();
}

}  // namespace game
