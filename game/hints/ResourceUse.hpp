#pragma once
// The short floating icon-and-count that marks a spent resource (a booster's -1, a payment's price):
// it rises and fades, then destroys itself. Made from a template under the HUD canvas.
#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "engine/render/DrawList.hpp"
#include "game/data/Enums.hpp"

namespace eng {
class CanvasGroup;
class Image;
class RectTransform;
class Text;
}  // namespace eng

namespace game {

class ResourceUse : public eng::Component {
 public:
  float moveAmount = 150;  // UI units risen (negative: sinks)
  float moveDuration = 1.5f;
  float fadeDuration = 0.5f;  // at the end of the rise
  eng::Sprite coinIcon, timeIcon, hintIcon;
  eng::Ref<eng::Image> icon;      // the first image among the children, found at creation
  eng::Ref<eng::Text> countText;  // the first text among the children, found at creation

  void Awake() override;
  // Icon by type, count in plain decimal, then the rise and fade; does nothing with a part missing.
  void ShowWithTypeAndCount(ResourceType type, int count);

 private:
  eng::Ref<eng::RectTransform> rect_;
  eng::Ref<eng::CanvasGroup> group_;
};

// The effect's template: icon and count side by side in a fading group.
eng::Template MakeResourceUseTemplate();

// Where an effect goes from its screen position: up, or down from just under a HUD button (a booster's
// "-1" must not rise into the coin counter above it and read as part of the count).
enum class EffectPath { Rise, SinkBelow };
inline constexpr float kSinkStart = 90;  // UI units under the position where a sinking effect starts
inline constexpr float kSinkAmount = 60;

// One effect made from `effectTemplate` under `parent`, at a screen position, showing `type` and `count`.
void ShowResourceUse(eng::World& world, const eng::Template& effectTemplate, eng::GameObject& parent,
                     ResourceType type, int count, eng::Vec2 screenPosition,
                     EffectPath path = EffectPath::Rise);

}  // namespace game
