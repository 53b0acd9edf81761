/*
 * Builds a root with paper pieces scattered around it, then throws them: the component on the root
 * gives each child a flight up, a fall, a spin and a late fade in one go, and afterwards only
 * counts its age until it destroys the root. The pieces must hang under the root before Start
 * runs, because the child list is read once.
 */
#include "game/flow/Confetti.hpp"

#include <string>

#include "engine/core/GameObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/RenderTweens.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/tween/Tween.hpp"

namespace game {

namespace {
constexpr int kConfettiOrder = 200;  // above the board, the lifted character and the bubbles
const eng::Color kTints[] = {eng::Color::Hex(0xffffff), eng::Color::Hex(0xfff2a8), eng::Color::Hex(0xc8f0ff),
                             eng::Color::Hex(0xffd0e8)};
}  // namespace

// A piece at the origin with angle 90 and reach 4 peaks at (0, 4) and lands between y -5 and y -2.
void ConfettiBurst::Start() {
  eng::Random& random = world().random();
  for (eng::Transform* piece : transform().children()) {
    eng::Transform& t = *piece;
    float angle = random.Range(20.f, 160.f) * eng::kDegToRad;
    float reach = random.Range(2.5f, 5.5f);
    eng::Vec3 start = t.localPosition();
    eng::Vec3 peak{start.x + std::cos(angle) * reach, start.y + std::sin(angle) * reach, 0};
    eng::Vec3 land{peak.x + random.Range(-1.f, 1.f), peak.y - random.Range(6.f, 9.f), 0};
    // The longest flight is 0.55 + 2.6 = 3.15 s, inside the default lifetime of 3.5 s; longer
    // ranges need a longer lifetime.
    float rise = random.Range(0.35f, 0.55f);
    float fall = random.Range(1.8f, 2.6f);
    float spin = random.Range(-720.f, 720.f);
    eng::GameObject* go = &t.gameObject();
    eng::Tweens::NewSequence(go)
        .Append(eng::Tweens::MoveLocal(t, peak, rise).SetEase(eng::Ease::OutQuad))
        .Append(eng::Tweens::MoveLocal(t, land, fall).SetEase(eng::Ease::InQuad))
        .SetUpdate(true);
    eng::Tweens::Value(
        0, spin, rise + fall,
        [go, base = t.localRotation()](float v) { go->transform().SetLocalRotation(base + v); }, go)
        .SetEase(eng::Ease::Linear)
        .SetUpdate(true);
    if (auto* sprite = go->GetComponent<eng::SpriteRenderer>()) {
      // The fade ends with the fall. The shortest flight, 0.35 + 1.8 = 2.15 s, keeps the delay
      // positive.
      eng::Fade(*sprite, 0.f, 0.6f).SetDelay(rise + fall - 0.6f).SetUpdate(true);
    }
  }
}

void ConfettiBurst::Update() {
  age_ += world().time().unscaledDeltaTime;
  if (age_ >= lifetime) world().Destroy(&gameObject());
}

eng::Template MakeConfettiTemplate(int pieces) {
  return [pieces](eng::World& world, eng::GameObject* parent) {
    eng::GameObject* root = world.CreateObject("Confetti", parent);
    root->transform().SetLocalPosition({0, 0.5f, 0});
    eng::Random& random = world.random();
    for (int i = 0; i < pieces; ++i) {
      eng::GameObject* piece = world.CreateObject("ConfettiPiece", root);
      // The four pictures take turns: piece 0 gets confetti_1, piece 5 gets confetti_2.
      std::string art = "art/ui/confetti_" + std::to_string(1 + i % 4) + ".svg";
      auto* sprite = piece->AddComponent<eng::SpriteRenderer>(eng::Sprites::Load(art));
      sprite->sortingOrder = kConfettiOrder;
      sprite->color = kTints[random.Range(0, 4)];
      piece->transform().SetLocalPosition({random.Range(-0.6f, 0.6f), random.Range(-0.3f, 0.3f), 0});
      piece->transform().SetLocalRotation(random.Range(0.f, 360.f));
      piece->transform().SetLocalScale(random.Range(1.6f, 2.4f));
    }
    root->AddComponent<ConfettiBurst>();
    return root;
  };
}

}  // namespace game
