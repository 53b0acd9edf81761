/*
 * Gives a character a sliced pill with a text child, built by AddNameTag under the character's
 * object so that it moves with it. Start then fits the pill to the measured text, and LateUpdate
 * decides each frame whether the pill is active, from the character's state, bubble and rotation.
 * IsShown and WorldBox only read the outcome.
 */
#include "game/puzzle/NameTag.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextMesh.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "game/puzzle/LevelBuilder.hpp"

namespace game {

namespace {
constexpr int kTagOrder = BoardOrder::kStatus + 1;
}

void NameTag::Start() {
  eng::GameObject* t = tag.Get();
  if (!t) return;
  auto* text = t->GetComponentInChildren<eng::TextMesh>(true);
  auto* pill = t->GetComponent<eng::SpriteRenderer>();
  if (!text || !pill) return;
  // Text 0.6 wide gives 0.6 + 0.18 = 0.78; text 0.95 wide would give 1.13 and is cut to 1.05. The
  // floor on the next line keeps the pill at least as wide as it is high.
  float width = std::min(kMaxWidth, text->PreferredWidth() + 2 * kPadding);
  pill->size = {std::max(width, kHeight), kHeight};
}

void NameTag::LateUpdate() {
  eng::GameObject* t = tag.Get();
  CharacterController* c = character.Get();
  if (!t || !c) return;
  CharacterMessage* bubble = c->characterMessage.Get();
  // The remainder folds full turns into -180 to 180, so 358 degrees counts as -2 and still shows
  // the tag.
  const float turn = std::remainder(c->transform().rotation(), 360.f);
  bool shown = c->State() != CharacterController::ActionState::Drag && !(bubble && bubble->isShown) &&
               std::abs(turn) <= kMaxTurn;
  if (t->activeSelf() != shown) t->SetActive(shown);
  if (shown && t->transform().rotation() != 0.f) t->transform().SetRotation(0.f);
}

bool NameTag::IsShown() const {
  eng::GameObject* t = tag.Get();
  return t && t->activeInHierarchy();
}

// Ignores rotation, which holds because LateUpdate keeps a shown tag upright. The absolute scale
// keeps min below max under a mirrored parent.
void NameTag::WorldBox(eng::Vec2& min, eng::Vec2& max) const {
  min = max = {0, 0};
  eng::GameObject* t = tag.Get();
  if (!t || !IsShown()) return;
  auto* pill = t->GetComponent<eng::SpriteRenderer>();
  if (!pill) return;
  const eng::Vec3 at = t->transform().position();
  const eng::Vec3 scale = t->transform().lossyScale();
  const float halfW = 0.5f * pill->size.x * std::abs(scale.x),
              halfH = 0.5f * pill->size.y * std::abs(scale.y);
  min = {at.x - halfW, at.y - halfH};
  max = {at.x + halfW, at.y + halfH};
}

NameTag* AddNameTag(CharacterController& character) {
  static const float border[4] = {0.22f, 0.45f, 0.22f, 0.45f};
  eng::World& world = character.gameObject().world();
  eng::GameObject* pillObject = world.CreateObject("NameTag", &character.gameObject());
  pillObject->transform().SetLocalPosition({0, NameTag::kCentreY, 0});
  auto* pill =
      pillObject->AddComponent<eng::SpriteRenderer>(eng::Sprites::LoadSliced("art/ui/name_tag.svg", border));
  pill->drawMode = eng::SpriteRenderer::DrawMode::Sliced;
  // This width only stands until Start measures the name.
  pill->size = {0.8f, NameTag::kHeight};
  pill->sortingOrder = kTagOrder;
  eng::GameObject* textObject = world.CreateObject("Name", pillObject);
  auto* text = textObject->AddComponent<eng::TextMesh>();
  text->text =
      character.CharacterData() ? character.CharacterData()->characterName : character.gameObject().name;
  text->fontSize = NameTag::kFontSize;
  text->bold = true;
  text->color = eng::Color::White();
  text->sortingOrder = kTagOrder + 1;
  auto* nameTag = character.gameObject().AddComponent<NameTag>();
  nameTag->character = &character;
  nameTag->tag = pillObject;
  return nameTag;
}

}  // namespace game
