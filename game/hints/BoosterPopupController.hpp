#pragma once
// The booster offer: one use of an empty booster for coins (coinCost, 300) or for a rewarded
// advertisement. The same popup serves both boosters; ShowPopup sets the two actions of the offer. A
// choice hides the panel at once and runs its action when the close animation ends, 0.3 s later. The
// countdown, paused by the booster press, is resumed by every way out. Main thread only.
#include <functional>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/tween/Tween.hpp"
#include "game/data/Enums.hpp"
#include "game/popups/Popup.hpp"

namespace eng {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace game {

class HintsHost;
class notEnoughCoinPopup;

class BoosterPopupController : public Popup {
 public:
  enum class BoosterType : int { CoinBooster = 0, AdsBooster = 1 };  // not used by the game

  static constexpr float SHOW_DURATION = 0.4f;   // back-out
  static constexpr float CLOSE_DURATION = 0.3f;  // back-in

  eng::Ref<eng::Button> useCoinButton;
  eng::Ref<eng::Button> useOtherOptionButton;
  eng::Ref<eng::Button> Close;  // closes without choosing
  int coinCost = 300;
  eng::Template resourceUseTemplate;
  eng::Ref<eng::GameObject> canvasParent;                 // parent of the coin's resource-use effect
  eng::Ref<game::notEnoughCoinPopup> notEnoughCoinPopup;  // shown when the coins are short
  eng::Ref<eng::Text> messageText;                        // layout only; the code never changes it
  eng::Ref<eng::Image> boosterIcon;                       // shows which booster is offered
  eng::Ref<HintsHost> host;                               // the level in play and its countdown
  eng::Sprite timeIcon, hintIcon;
  std::function<void()> onUseCoinCallback, onUseOtherCallback;

  // Wires the three buttons.
  void Awake() override;

  // Opens the offer with the two actions.
  void ShowPopup(std::function<void()> onUseCoin, std::function<void()> onUseOther);
  // The Close button: closes without choosing.
  void ClosePopup();
  // The close animation; at its end the overlay goes, the panel hides, `onComplete` runs, the countdown
  // resumes.
  void AnimateClosePopup(std::function<void()> onComplete);
  void OnClickUseCoin();
  void OnClickOtherOption();
  // A resource-use effect at a screen position (pixels) under canvasParent.
  void CreateResourceEffect(ResourceType type, int count, eng::Vec2 position);
  void ShowNotEnoughCoinPopup();
  // The picture of the booster on offer (Time or Hint).
  void SetBoosterIcon(ResourceType booster);
  bool IsOpen() const;

 private:
  bool LevelOver() const;  // the level is won or lost: the offer only closes
  void ResumeCountdown();  // the offer's hold on the countdown ends
  void SetChoicesInteractable(bool on);
  // The start of either choice: false when the level is over (the offer closes) or a press is already
  // being handled; otherwise the choices take no more presses and the choice goes ahead.
  bool BeginChoice();
};

// The offer "BoosterPopupController" (hidden) under the popups' canvas, with its buttons
// "useCoinButton", "useOtherOptionButton" and "Close".
BoosterPopupController* BuildBoosterPopup(eng::World& world, eng::GameObject* uiCanvas,
                                          eng::Ref<eng::GameObject> hud);

}  // namespace game
