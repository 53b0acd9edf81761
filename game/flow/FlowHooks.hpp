#pragma once
// Narrow links from the level controller to features that plug into it. Each is an abstract component:
// the feature's own component derives from it and is linked into GameManager by the scene builder.
// While a link is empty the level controller simply skips that step.
#include <functional>
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Math.hpp"
#include "game/data/Enums.hpp"

namespace game {

class CharacterController;

// The win screen. Filled when the win screen is built.
class WinScreen : public eng::Component {
 public:
  virtual void Show() = 0;
  // Plays the hide animation, then runs onComplete (may be empty).
  virtual void Hide(std::function<void()> onComplete) = 0;
};

// The fail screen (continue for an advertisement, or retry). Filled when the fail screen is built.
class FailScreen : public eng::Component {
 public:
  virtual void Show() = 0;
  virtual void Hide(std::function<void()> onComplete) = 0;
};

// The settings panel. Filled when the settings panel is built.
class SettingsPanel : public eng::Component {
 public:
  virtual void Show() = 0;
};

// The booster buttons (time booster and hint booster stocks), the booster offer and the resource-use
// effects. Filled when the boosters are built.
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

// The visual hint booster. It keeps whether a hint is shown. Filled when the hint booster is built.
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

// The hint board button and its cooldown. Filled when the hint board is built.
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

// The first-level guided hint. Filled when the guided hint is built.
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

// Scenery that counts completed areas. Found in the scene at start; filled when the set pieces are built.
class AreaCompletionTracker : public eng::Component {
 public:
  virtual void ResetTracker() = 0;
};

// What the level controller needs from the advertising side. Filled when the ad service is built: it sets
// these hooks once (they are process-wide, like the persistent ad service itself).
struct AdHooks {
  // Subscribes to the ad service's app-open-closed event; empty: no ad service. (An app-open
  // advertisement asked for by a finished level is started by the ad flow when the scene loads.)
  static std::function<eng::Subscription(std::function<void()>, const eng::Object* owner)>
      SubscribeAppOpenAdClosed;
};

}  // namespace game
