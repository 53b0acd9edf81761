#pragma once
// The short floating icon-and-count that marks a spent resource (a booster's -1, a payment's price): a
// FloatingLabel showing the resource's icon and the count, on the game's time. Made from a template under
// the HUD canvas.
#include "engine/core/World.hpp"
#include "engine/render/DrawList.hpp"
#include "game/data/Enums.hpp"
#include "game/popups/FloatingLabel.hpp"

namespace game {

class ResourceUse : public FloatingLabel {
 public:
  eng::Sprite coinIcon, timeIcon, hintIcon;  // the icon per ResourceType; the count is the label's text

  // Icon by type (at the sprite's own size), count in plain decimal, then the rise and fade; does
  // nothing with its layout rectangle, group, icon or text missing.
  void ShowWithTypeAndCount(ResourceType type, int count);
};

// The effect's template: icon and count side by side in a fading group.
eng::Template MakeResourceUseTemplate();

// One effect made from `effectTemplate` under `parent`, at a screen position, showing `type` and `count`.
void ShowResourceUse(eng::World& world, const eng::Template& effectTemplate, eng::GameObject& parent,
                     ResourceType type, int count, eng::Vec2 screenPosition,
                     EffectPath path = EffectPath::Rise);

}  // namespace game
