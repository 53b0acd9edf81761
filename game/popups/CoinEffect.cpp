#include "game/popups/CoinEffect.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"
#include "engine/ui/UiTweens.hpp"
#include "game/popups/CoinFlight.hpp"

namespace game {

eng::Ref<CoinEffectManager> CoinEffectManager::Instance;

void CoinEffect::Awake() {
  rect_ = gameObject().GetComponent<eng::RectTransform>();
  group_ = gameObject().GetComponent<eng::CanvasGroup>();
}

void CoinEffect::Show(int amount) {
  eng::Text* text = amountText.Get();
  if (!text || !coinIcon) return;
  eng::CanvasGroup* group = group_.Get();
  if (group) group->alpha = 1;
  text->text = amount >= 0 ? "+" + std::to_string(amount) : std::to_string(amount);
  text->color = amount >= 0 ? eng::Color{0, 1, 0, 1} : eng::Color{1, 0, 0, 1};

  eng::Ref<eng::GameObject> self = &gameObject();
  eng::Sequence sequence = eng::Tweens::NewSequence(&gameObject()).SetUpdate(true);
  if (eng::RectTransform* rect = rect_.Get()) {
    eng::Ref<eng::RectTransform> r = rect;
    float startY = rect->anchoredPosition.y;
    sequence.Append(eng::Tweens::Value(
                        startY, startY + moveAmount, duration,
                        [r](float y) {
                          if (r) r->anchoredPosition.y = y;
                        },
                        rect)
                        .SetEase(eng::Ease::OutQuad));
  } else {
    sequence.AppendInterval(duration);
  }
  if (group)
    sequence.Insert(duration - fadeOutTime, eng::Fade(*group, 0, fadeOutTime).SetEase(eng::Ease::InQuad));
  sequence.OnComplete([self] {
    if (eng::GameObject* g = self.Get()) g->world().Destroy(g);
  });
}

std::string CoinEffect::Label() const {
  eng::Text* text = amountText.Get();
  return text ? text->text : "";
}

void CoinEffectManager::Awake() {
  if (!eng::RegisterInstance(Instance, this, eng::InstanceStyle::FirstDestroysLater)) return;
}

void CoinEffectManager::ShowCoinEffect(int amount, eng::Vec2 startPosition) {
  eng::GameObject* parent = uiParent.Get();
  if (!labelTemplate || !parent) {
    eng::Log::Error("Coin effect template or UI parent is missing");
    return;
  }
  eng::GameObject* label = world().Instantiate(labelTemplate, parent);
  if (!label) return;
  if (auto* r = label->GetComponent<eng::RectTransform>()) r->SetScreenPosition(startPosition);
  if (auto* effect = label->GetComponent<CoinEffect>()) effect->Show(amount);
}

eng::Template MakeCoinLabelTemplate() {
  eng::Sprite coin = eng::Sprites::Load("art/ui/coin.svg");
  return [coin](eng::World&, eng::GameObject* parent) -> eng::GameObject* {
    if (!parent) return nullptr;
    eng::RectTransform* root = eng::UiFactory::MakeRect(parent, "CoinEffect");
    root->sizeDelta = {300, 90};
    eng::GameObject* go = &root->gameObject();
    go->AddComponent<eng::CanvasGroup>()->blocksRaycasts = false;
    eng::Image* icon = eng::UiFactory::MakeImage(go, "CoinIcon", coin);
    icon->raycastTarget = false;
    auto* ir = icon->gameObject().GetComponent<eng::RectTransform>();
    ir->anchoredPosition = {-90, 0};
    ir->sizeDelta = {72, 72};
    eng::Text* text =
        eng::UiFactory::MakeText(go, "Amount", "", 64, eng::Color::White(), eng::TextAlign::Left);
    text->bold = true;
    text->wrap = false;
    auto* tr = text->gameObject().GetComponent<eng::RectTransform>();
    tr->anchoredPosition = {50, 0};
    tr->sizeDelta = {200, 90};
    auto* effect = go->AddComponent<CoinEffect>();
    effect->amountText = text;
    effect->coinIcon = icon;
    return go;
  };
}

void BuildCoinEffects(eng::World& world, eng::GameObject* canvas) {
  eng::GameObject* go = world.CreateObject("CoinEffectManager");
  auto* manager = go->AddComponent<CoinEffectManager>();
  manager->labelTemplate = MakeCoinLabelTemplate();
  manager->uiParent = canvas;
  world.RegisterTemplate("Effect", MakeCoinBurstTemplate());
  EnsureCoinAnimationService(world);
}

void DescribeCoinLabelsState(const StateContext& context, nlohmann::json& s) {
  nlohmann::json labels = nlohmann::json::array();
  for (CoinEffect* label : context.world.FindObjectsOfType<CoinEffect>()) labels.push_back(label->Label());
  s["coinLabels"] = labels;
}

}  // namespace game
