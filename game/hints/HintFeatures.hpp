#pragma once
// What the level controller asks of the hint features (the booster buttons, the visual hint booster, the
// hint board); their components derive from these and are linked into the controller's FeatureLinks.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "game/data/Enums.hpp"

namespace game {

class CharacterController;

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

}  // namespace game
