/*
 * Shows coin changes as floating labels. The manager instantiates its label template under the UI
 * parent at a screen position, and the resulting CoinEffect picks sign and colour before handing
 * the text to FloatingLabel::Float, which moves the label and destroys it. BuildCoinEffects must
 * have set the manager's template and parent before ShowCoinEffect can spawn anything; it also
 * registers the coin burst template and ensures the coin animation service.
 */
#include "game/popups/CoinEffect.hpp"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/popups/CoinFlight.hpp"

namespace game {

eng::Ref<CoinEffectManager> CoinEffectManager::Instance;

void CoinEffect::Show(int amount) {
  eng::Text* label = text.Get();
  if (!label || !icon) return;
  label->color = amount >= 0 ? eng::Color{0, 1, 0, 1} : eng::Color{1, 0, 0, 1};
  // to_string already writes the minus of a negative number, so only the plus is added by hand: 75
  // gives "+75", -300 gives "-300" and 0 gives "+0", in green.
  Float(amount >= 0 ? "+" + std::to_string(amount) : std::to_string(amount));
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
  // The spawner returns the base type, so the cast is needed to reach Show; a failed spawn comes
  // back null and stays null through it.
  if (auto* effect =
          dynamic_cast<CoinEffect*>(SpawnFloatingLabel(world(), labelTemplate, *parent, startPosition)))
    effect->Show(amount);
}

eng::Template MakeCoinLabelTemplate() {
  FloatingLabelLook look;
  look.name = "CoinEffect";
  look.size = {300, 90};
  look.iconName = "CoinIcon";
  look.iconSprite = eng::Sprites::Load("art/ui/coin.svg");
  look.iconAt = {-90, 0};
  look.iconSize = {72, 72};
  look.textName = "Amount";
  look.fontSize = 64;
  look.textAt = {50, 0};
  look.textSize = {200, 90};
  return [look](eng::World&, eng::GameObject* parent) -> eng::GameObject* {
    eng::GameObject* go = MakeFloatingLabelObjects(parent, look);
    // Added last, once the icon and text objects exist, because FloatingLabel::Awake searches the
    // children for them.
    if (go) go->AddComponent<CoinEffect>();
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
