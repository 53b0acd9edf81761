#pragma once
// The game's one door to advertising: initialises the ad network once, keeps one loaded advertisement of
// each format (banner, interstitial, rewarded, app-open), shows them on request, loads a fresh one after
// each full-screen advertisement closes and tells the game when one has closed. One persistent object for
// the whole run of the app.
//
// Threads: game code calls in on the main thread. The network decides on its own thread and delivers
// every answer and event through the main-thread queue that MainThreadDispatcher drains once a frame, so
// every reaction (storing a loaded ad, rewards, closes, reloads, the two events) runs at the next frame's
// drain, on the main thread, in the order the network raised it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Object.hpp"
#include "engine/platform/ads/Ads.hpp"

namespace game {

class AdmobAdsScript : public eng::Component {
 public:
  // The one service; set at creation (a later one destroys its own object).
  static eng::Ref<AdmobAdsScript> Instance;
  // Main thread: an app-open advertisement closed, failed to show, or was asked for while none was ready.
  static eng::OwnedEvent<AdmobAdsScript> OnAppOpenAdClosed;
  // Main thread: a rewarded or an app-open advertisement closed (an interstitial's close does not count).
  static eng::OwnedEvent<AdmobAdsScript> OnAnyFullScreenAdClosed;

  // A load that fails is tried again after FIRST_RETRY_DELAY real seconds, then after twice as long
  // each time it fails again, up to MAX_RETRY_DELAY; a load that succeeds starts the delay over.
  static constexpr float FIRST_RETRY_DELAY = 5.f;
  static constexpr float MAX_RETRY_DELAY = 60.f;

  // Account settings, read from the network's configuration (content/ads.json) at creation.
  std::string APP_ID_ADROID;  // not used at run time
  std::string APP_ID_IOS;     // not used at run time
  std::string BANNER_AD_UNIT_ID;
  std::string INTERSTITIAL_AD_UNIT_ID;
  std::string REWARDED_AD_UNIT_ID;
  std::string APP_OPEN_AD_UNIT_ID;

  void Awake() override;
  // First frame: makes sure the dispatcher exists, then initialises the network (which loads every format).
  void Start() override;
  // Releases every advertisement, so none of their events reaches a service that is gone.
  void OnDestroy() override;
  // Keeps the game's time standing still while a full-screen advertisement is up (see IsHoldingGameTime).
  void LateUpdate() override;

  // A rewarded advertisement is loaded and can be shown now.
  bool IsRewardedAdReady() const;
  // Shows the rewarded advertisement; `rewardCallback` runs once, on the main thread, only when the player
  // earned the reward. With none ready: one log line, no callback, no event.
  void ShowRewardedAd(std::function<void(eng::ads::Reward)> rewardCallback);
  bool IsAppOpenAdReady() const;
  // Shows the app-open advertisement, or, with none ready, raises OnAppOpenAdClosed at the next drain so a
  // flow waiting for the close goes on.
  void ShowAppOpenAdIfReady();
  // Shows the interstitial when one can be shown; otherwise only logs.
  void ShowInterstitialAd();
  void ShowBannerAd();
  void HideBannerAd();
  bool HasBannerView() const { return _bannerView != nullptr; }
  void DestroyBannerAd();
  void DestroyInterstitialAd();
  void DestroyRewardedAd();
  void DestroyAppOpenAd();

  // True while a full-screen advertisement is on screen: the game's time (countdown, freeze, tutorials,
  // every scaled routine and tween) stands still, as on a phone, where the system suspends the game
  // under it; real time runs on. The scale from before comes back when the advertisement closes.
  bool IsHoldingGameTime() const { return holdingTime_; }

  void LoadAllAds();
  void LoadBannerAd();
  void LoadInterstitialAd();
  void LoadRewardedAd();
  void LoadAppOpenAd();

 private:
  // One format's retries after failed loads.
  struct Retry {
    float delay = FIRST_RETRY_DELAY;  // real seconds before the next try
    eng::RoutineHandle pending;       // the wait for it, while one runs
  };
  // After a failed load: `load` runs again after the retry's delay (once, however many failures meanwhile).
  void RetryLater(Retry& retry, const char* format, void (AdmobAdsScript::*load)());
  eng::Routine RetryAfter(float seconds, void (AdmobAdsScript::*load)());
  void LoadSucceeded(Retry& retry);
  Retry bannerRetry_, interstitialRetry_, rewardedRetry_, appOpenRetry_;

  // Stops the game's time (true) when a full-screen advertisement has come on screen, and gives the
  // scale from before back (false) once none is.
  void HoldGameTime(bool hold);
  bool holdingTime_ = false;
  float heldTimeScale_ = 1;

  // The listeners on each format's current advertisement (owned by this service); dropped with it.
  std::vector<eng::Subscription> bannerListeners_, interstitialListeners_, rewardedListeners_,
      appOpenListeners_;
  // Raises OnAppOpenAdClosed at the next drain of the main-thread queue.
  static void RaiseAppOpenClosedLater();
  // Load completions, on the main thread: store the handle and listen to it, or log the error.
  void OnInterstitialLoaded(std::shared_ptr<eng::ads::InterstitialAd> ad, std::optional<eng::ads::AdError> e);
  void OnRewardedLoaded(std::shared_ptr<eng::ads::RewardedAd> ad, std::optional<eng::ads::AdError> e);
  void OnAppOpenLoaded(std::shared_ptr<eng::ads::AppOpenAd> ad, std::optional<eng::ads::AdError> e);

  std::unique_ptr<eng::ads::BannerView> _bannerView;
  std::shared_ptr<eng::ads::InterstitialAd> _interstitialAd;
  std::shared_ptr<eng::ads::RewardedAd> _rewardedAd;
  std::shared_ptr<eng::ads::AppOpenAd> _appOpenAd;
  bool registered_ = false;
};

}  // namespace game
