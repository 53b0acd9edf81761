#pragma once
// The features that plug into the level controller. Each is an abstract component here; the feature's own
// component (in its subsystem folder) derives from it, and its part builder links it into
// `GameManager::Features()` while the scene is built. While a link is empty the controller skips that
// step. Only GameManager's own sources and the part builders include this header, so adding a link here
// recompiles neither the puzzle nor the player store.
#include <functional>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "game/data/Enums.hpp"

namespace game {

class CharacterController;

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
};

// The fail screen (GameFailed, game/flow/EndScreens.hpp): continue for an advertisement, or retry.
class FailScreen : public eng::Component {
 public:
  virtual void Show() = 0;
  virtual void Hide(std::function<void()> onComplete) = 0;
};

// The settings panel.
class SettingsPanel : public eng::Component {
 public:
  virtual void Show() = 0;
};

// The booster buttons (time booster and hint booster stocks), the booster offer and the resource-use
// effects.
class BoosterPanel : public eng::Component {
 public:
  virtual void UpdateBoosterUI() = 0;
  virtual void OnTimeBoosterClicked() {}
  // Pauses the countdown and offers one use of an empty booster (Time or Hint) for coins or an ad.
  virtual void OfferBooster(ResourceType /*booster*/) {}
  virtual void OnUseCoin1() {}
  virtual void OnUseCoin2() {}
  virtual void OnUseAlternative1() {}
  virtual void OnUseAlternative2() {}
  virtual void ShowAdFailedPopup(const std::string& /*boosterType*/) {}
  // A floating icon and count at a screen position (pixels) on the HUD canvas.
  virtual void CreateResourceEffectAtPosition(ResourceType /*type*/, int /*count*/, eng::Vec2 /*screen*/) {}
};

// The visual hint booster's reactions to play; it owns whether a hint is showing.
class HintBooster : public eng::Component {
 public:
  virtual bool IsHintBoosterActive() const { return false; }
  virtual void OnHintBoosterClicked() {}
  virtual void ShowVisualHint() {}
  virtual void ClearHintIndicators() {}
  virtual void ClearRedHighlights() {}
  virtual void ClearHintBoosterEffects() = 0;
  virtual void OnCharacterTapped(CharacterController* character) = 0;
  virtual void OnCharacterDragCancelled(CharacterController* character) = 0;
  // A press that hit no character. Returns false when the tap must be ignored completely (the
  // protection time after a hint); true lets the level container clear outlines and bubbles.
  virtual bool OnTapOutside() = 0;
};

// The hint board button and its cooldown.
class HintBoard : public eng::Component {
 public:
  virtual void UpdateHintBoardUI() = 0;
  virtual void LoadHintBoardState() = 0;
  virtual void OnHintBoardClicked() {}
  virtual float GetHintBoardCooldownRemaining() { return 0; }
  virtual void StartHintBoardCooldown() {}
  virtual void ShowHintBoard() {}
  virtual void HideCharacterHintBoard() {}
  virtual void StopAdsIconAnimation() {}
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

// Scenery that counts completed areas; reset at scene start.
class AreaCompletionTracker : public eng::Component {
 public:
  virtual void ResetTracker() = 0;
};

// What the level controller needs from the advertising side: the app-open-closed event. The ad service
// outlives the scene; its part builder links it again into every new "Game" scene.
class AppOpenAdEvents : public eng::Component {
 public:
  // `fn` runs on the main thread; it falls silent once `owner` is destroyed.
  [[nodiscard]] virtual eng::Subscription SubscribeAppOpenAdClosed(std::function<void()> fn,
                                                                   const eng::Object* owner) = 0;
};

// The level controller's error popup: one on screen at a time, a new one replacing the old.
class ErrorPopups : public eng::Component {
 public:
  virtual void ShowErrorPopup(const std::string& title, const std::string& message) = 0;
  // Closes the current error popup with its animation, if there is one.
  virtual void CloseErrorPopup() = 0;
  // The current popup has closed: it is forgotten.
  virtual void OnErrorPopupClosed() = 0;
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
};

}  // namespace game
