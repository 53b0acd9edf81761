#pragma once
// Floating coin labels: "+75" in green or "-300" in red rising from a point of the screen and fading,
// spawned by the scene's CoinEffectManager. They show a change; the balance itself lives in UserManager.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "game/data/StatePart.hpp"
#include "game/popups/FloatingLabel.hpp"

namespace game {

// A FloatingLabel showing a signed coin amount beside a coin, on real time (it runs on while the game's
// time stands still under an advertisement or a paused countdown).
class CoinEffect : public FloatingLabel {
 public:
  CoinEffect() { realTime = true; }
  // Signed amount ("+" for 0 and above), green or red, then the rise and fade; destroys the label at
  // the end. Does nothing without its text or icon.
  void Show(int amount);
};

class CoinEffectManager : public eng::Component {
 public:
  // The scene's spawner; a second one destroys its own object at creation.
  static eng::Ref<CoinEffectManager> Instance;

  eng::Template labelTemplate;  // an object carrying a CoinEffect
  eng::Ref<eng::GameObject> uiParent;

  void Awake() override;
  // A label for `amount` at a screen position (pixels); an error line and nothing when the template or
  // the parent is missing.
  void ShowCoinEffect(int amount, eng::Vec2 startPosition);
};

// The label: a coin beside the amount, in a fading group.
eng::Template MakeCoinLabelTemplate();

// The scene's coin effects: the label spawner over `canvas` (the HUD), the resource template "Effect"
// (a coin burst) and the persistent coin animation service.
void BuildCoinEffects(eng::World& world, eng::GameObject* canvas);

// The runner's `state`: "coinLabels", the texts of the floating labels on screen.
void DescribeCoinLabelsState(const StateContext& context, nlohmann::json& state);

}  // namespace game
