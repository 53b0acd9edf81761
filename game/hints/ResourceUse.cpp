#include "game/hints/ResourceUse.hpp"

#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/popups/UiKit.hpp"

namespace game {

void ResourceUse::ShowWithTypeAndCount(ResourceType type, int count) {
  eng::Image* image = icon.Get();
  if (!rect_ || !group_ || !image || !text) return;
  switch (type) {
    case ResourceType::Hint:
      image->sprite = hintIcon;
      break;
    case ResourceType::Time:
      image->sprite = timeIcon;
      break;
    case ResourceType::Coin:
      image->sprite = coinIcon;
      break;
  }
  image->SetNativeSize();
  Float(std::to_string(count));
}

eng::Template MakeResourceUseTemplate() {
  FloatingLabelLook look;
  look.name = "ResourceUse";
  // It sinks from under its HUD button over the skyline and the board, where vehicles' tops, outlines
  // and hint arrows lie as often as pale ground: white on the HUD's dark pill reads over all of them
  // (dark ink alone ran into a train's outline and a bus's red roof).
  look.textColor = eng::Color::White();
  look.iconAt = {-50, 0};
  look.textAt = {60, 0};
  look.backingAt = {-20, 0};
  look.backingSize = {172, 84};
  look.iconSprite = eng::Sprites::Load("art/ui/coin.svg");
  eng::Sprite time = eng::Sprites::Load("art/hints/time_icon.svg");
  eng::Sprite hint = eng::Sprites::Load("art/hints/hint_icon.svg");
  return [look, time, hint](eng::World&, eng::GameObject* parent) -> eng::GameObject* {
    eng::GameObject* go = MakeFloatingLabelObjects(parent, look);
    if (!go) return nullptr;
    auto* use = go->AddComponent<ResourceUse>();
    use->coinIcon = look.iconSprite;
    use->timeIcon = time;
    use->hintIcon = hint;
    return go;
  };
}

void ShowResourceUse(eng::World& world, const eng::Template& effectTemplate, eng::GameObject& parent,
                     ResourceType type, int count, eng::Vec2 screenPosition, EffectPath path) {
  FloatingLabel* label = SpawnFloatingLabel(world, effectTemplate, parent, screenPosition, path);
  if (auto* use = dynamic_cast<ResourceUse*>(label)) use->ShowWithTypeAndCount(type, count);
}

}  // namespace game
