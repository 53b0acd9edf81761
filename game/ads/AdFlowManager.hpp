#pragma once
// When the advertisements the player did not ask for appear. Never in the middle of play: an app-open
// advertisement only right after the game scene reloads for a finished level (claimed win or retry),
// behind the loading overlay; an interstitial owed after the app was paused following a quiet period of
// 120 s without a full-screen advertisement, shown when the fail screen next opens. Nothing on resume,
// nothing on a cold start. One persistent object for the whole run of the app; main thread only.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Object.hpp"
#include "engine/platform/Clock.hpp"

namespace game {

class AdFlowManager : public eng::Component {
 public:
  // The one policy object; a later one destroys its own object at creation.
  static eng::Ref<AdFlowManager> Instance;
  // The app-open advertisement is awaited after a scene load: the level controller pauses play under
  // the loading overlay.
  static eng::OwnedEvent<AdFlowManager> OnAppOpenWaitStarted;
  // None became ready within the wait: the level controller resumes play.
  static eng::OwnedEvent<AdFlowManager> OnAppOpenWaitGaveUp;

  static constexpr float APP_OPEN_WAIT_STEP = 0.1f;  // real seconds between readiness checks
  static constexpr float APP_OPEN_MAX_WAIT = 5.f;    // counter limit of the readiness wait

  // Sets the app-open request for the next scene load. Called by the win screen after the claim and by
  // the fail screen on retry, just before they reload "Game".
  void RequestAppOpenAdOnNextLoad();
  // Shows an owed interstitial (the fail screen calls this as it opens); the request is spent either way.
  void TryShowResumeAd();
  // The quiet period starts again now (a rewarded or app-open advertisement closed).
  void ResetInterstitialCooldown();

  bool AppOpenRequested() const { return _showAppOpenAdOnLoad; }
  bool ResumeAdRequested() const { return _resumeAdRequested; }
  bool WaitingForAppOpen() const { return waiting_; }

  void Awake() override;
  // Listens to scene loads and to the ad service's full-screen closes while enabled.
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

 private:
  void OnSceneLoaded(const std::string& scene);
  eng::Routine TryShowAppOpenAdWithLoading();

  bool _showAppOpenAdOnLoad = false;
  float _interstitialCooldown = 120.f;  // seconds of the device's local clock
  eng::DateTime _lastInterstitialShowTime;
  bool _resumeAdRequested = false;
  bool registered_ = false;
  bool waiting_ = false;
  eng::Subscription sceneLoadedSubscription_;
  eng::Subscription adClosedSubscription_;
};

// The scene's entry point for editor-wired events; forwards to the ad service and the ad flow.
class AdManager : public eng::Component {
 public:
  static eng::Ref<AdManager> Instance;  // a second one in the same scene destroys its own object

  void TryShowBanner();
  void RequestAppOpenAdOnNextLoad();
  void TryShowResumeAd();

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace game
