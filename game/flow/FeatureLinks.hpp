#pragma once
// The level controller's links to the features that plug into it (FeatureLinks) and the interfaces of the
// screens of its own folder. Each feature's interface sits in the feature's folder (hints/HintFeatures.hpp,
// settings/SettingsPanel.hpp, setpieces/AreaCompletionTracker.hpp, ads/AppOpenAdEvents.hpp,
// popups/ErrorPopups.hpp); the feature's component derives from it, and its part builder links it here
// while the scene is built (game/scene/GameSceneParts.cpp). While a link is empty the controller skips
// that step.
#include <functional>
#include <memory>
#include <tuple>
#include <utility>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/World.hpp"
#include "game/ads/AppOpenAdEvents.hpp"
#include "game/hints/HintFeatures.hpp"
#include "game/popups/ErrorPopups.hpp"
#include "game/setpieces/AreaCompletionTracker.hpp"
#include "game/settings/SettingsPanel.hpp"

namespace game {

// The win screen (GameClear, game/flow/EndScreens.hpp).
class WinScreen : public eng::Component {
 public:
  // Opens the screen; the reward it owes is saved with the win (the caller's batch).
  virtual void Show() = 0;
  // At a scene start: pays the reward of a win that was never claimed (the game ended on the win
  // screen), once.
  virtual void PayUnclaimedReward() {}
  // Plays the hide animation, then runs onComplete (may be empty).
  virtual void Hide(std::function<void()> onComplete) = 0;
  // Plays the hide animation; the wait returned is over once it reports back (`*reported` turns true), the
  // screen is destroyed or switched off, or after `limit` real seconds (an animation killed midway never
  // reports).
  eng::WaitUntil HideAndWait(float limit, std::shared_ptr<bool> reported) {
    Hide([reported] { *reported = true; });
    eng::Ref<WinScreen> self = this;
    eng::World* w = &world();
    double giveUpAt = w->time().unscaledTime + limit;
    return {[reported, self, w, giveUpAt] {
      return *reported || !self || !self->gameObject().activeInHierarchy() ||
             w->time().unscaledTime >= giveUpAt;
    }};
  }
};

// The fail screen (GameFailed, game/flow/EndScreens.hpp): continue for an advertisement, or retry.
class FailScreen : public eng::Component {
 public:
  virtual void Show() = 0;
  virtual void Hide(std::function<void()> onComplete) = 0;
};

// The first-level guided hint.
class FirstLevelHint : public eng::Component {
 public:
  virtual void InitializeFirstLevelTutorial() = 0;
  virtual void HandleFirstLevelTutorial() = 0;
  virtual void CancelTutorialSequence() = 0;
  virtual void CleanupTutorialEvents() = 0;
  virtual void HideTutorial() = 0;
  // A finger went down on the screen (the touch input reports every finger-down).
  virtual void OnUserTouch() = 0;
};

// The controller's links, one per feature. Field names are the ones the game's design gives the
// controller's fields.
struct FeatureLinks {
  eng::Ref<WinScreen> winPopup;
  eng::Ref<FailScreen> failurePopup;
  eng::Ref<SettingsPanel> settingUI;
  eng::Ref<BoosterPanel> boosterPanel;
  eng::Ref<HintBooster> hintBooster;
  eng::Ref<HintBoard> hintBoard;
  eng::Ref<FirstLevelHint> firstLevelHint;
  eng::Ref<AreaCompletionTracker> areaCompletionTracker;
  eng::Ref<AppOpenAdEvents> ads;
  eng::Ref<ErrorPopups> errorPopups;

  // The link of an interface: Of<HintBoard>() is hintBoard (each interface has one link).
  template <class F>
  const eng::Ref<F>& Of() const {
    return std::get<const eng::Ref<F>&>(std::tie(winPopup, failurePopup, settingUI, boosterPanel, hintBooster,
                                                 hintBoard, firstLevelHint, areaCompletionTracker, ads,
                                                 errorPopups));
  }
  // Runs `op` on the feature linked for its interface; nothing while the link is empty.
  template <class F, class... P, class... A>
  void Call(void (F::*op)(P...), A&&... args) const {
    if (F* f = Of<F>().Get()) (f->*op)(std::forward<A>(args)...);
  }
};

}  // namespace game
