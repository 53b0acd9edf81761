#include "game/hints/ResourceUse.hpp"

#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"
#include "engine/ui/UiTweens.hpp"

namespace game {

void ResourceUse::Awake() {
  rect_ = gameObject().GetComponent<eng::RectTransform>();
  group_ = gameObject().GetComponent<eng::CanvasGroup>();
  icon = gameObject().GetComponentInChildren<eng::Image>(true);
  countText = gameObject().GetComponentInChildren<eng::Text>(true);
}

void ResourceUse::ShowWithTypeAndCount(ResourceType type, int count) {
  eng::RectTransform* rect = rect_.Get();
  eng::CanvasGroup* group = group_.Get();
  eng::Image* image = icon.Get();
  eng::Text* text = countText.Get();
  if (!rect || !group || !image || !text) return;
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
  text->text = std::to_string(count);
  group->alpha = 1;
  gameObject().SetActive(true);

  eng::Ref<eng::RectTransform> r = rect;
  float startY = rect->anchoredPosition.y;
  float rise = moveAmount;
  eng::Ref<eng::GameObject> self = &gameObject();
  eng::Tweens::NewSequence(&gameObject())
      .Append(eng::Tweens::Value(
                  startY, startY + rise, moveDuration,
                  [r](float y) {
                    if (r) r->anchoredPosition.y = y;
                  },
                  rect)
                  .SetEase(eng::Ease::OutQuad))
      .Insert(moveDuration - fadeDuration, eng::Fade(*group, 0, fadeDuration).SetEase(eng::Ease::InQuad))
      .OnComplete([self] {
        if (eng::GameObject* g = self.Get()) g->world().Destroy(g);
      });
}

eng::Template MakeResourceUseTemplate() {
  eng::Sprite coin = eng::Sprites::Load("art/ui/coin.svg");
  eng::Sprite time = eng::Sprites::Load("art/hints/time_icon.svg");
  eng::Sprite hint = eng::Sprites::Load("art/hints/hint_icon.svg");
  return [coin, time, hint](eng::World&, eng::GameObject* parent) -> eng::GameObject* {
    if (!parent) return nullptr;
    eng::RectTransform* root = eng::UiFactory::MakeRect(parent, "ResourceUse");
    root->sizeDelta = {220, 90};
    eng::GameObject* go = &root->gameObject();
    go->AddComponent<eng::CanvasGroup>()->blocksRaycasts = false;
    eng::Image* image = eng::UiFactory::MakeImage(go, "Icon", coin);
    image->raycastTarget = false;
    auto* ir = image->gameObject().GetComponent<eng::RectTransform>();
    ir->anchorMin = ir->anchorMax = {0.5f, 0.5f};
    ir->anchoredPosition = {-50, 0};
    eng::Text* text =
        eng::UiFactory::MakeText(go, "Count", "", 56, eng::Color::White(), eng::TextAlign::Left);
    text->bold = true;
    text->wrap = false;
    auto* tr = text->gameObject().GetComponent<eng::RectTransform>();
    tr->anchoredPosition = {60, 0};
    tr->sizeDelta = {140, 80};
    auto* use = go->AddComponent<ResourceUse>();
    use->coinIcon = coin;
    use->timeIcon = time;
    use->hintIcon = hint;
    return go;
  };
}

void ShowResourceUse(eng::World& world, const eng::Template& effectTemplate, eng::GameObject& parent,
                     ResourceType type, int count, eng::Vec2 screenPosition, EffectPath path) {
  eng::GameObject* effect = world.Instantiate(effectTemplate, &parent);
  if (!effect) return;
  auto* use = effect->GetComponent<ResourceUse>();
  if (auto* r = effect->GetComponent<eng::RectTransform>()) {
    r->SetScreenPosition(screenPosition);
    if (path == EffectPath::SinkBelow) {
      r->anchoredPosition.y -= kSinkStart;
      if (use) use->moveAmount = -kSinkAmount;
    }
  }
  if (use) use->ShowWithTypeAndCount(type, count);
}

}  // namespace game
