#include "game/puzzle/BoardSpace.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "engine/core/Transform.hpp"
#include "engine/render/Camera.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "game/puzzle/LevelContainer.hpp"

namespace game {

namespace {
// Shares of the screen's height the HUD (its buttons and labels hanging below the bar) and the banner
// take; the board keeps clear of them.
constexpr float kHudShare = 0.15f;
constexpr float kBannerShare = 0.085f;
constexpr float kSideMargin = 0.1f;  // world units kept free at the screen's left and right edges
}  // namespace

float BoardBox::Overlap(const BoardBox& o) const {
  if (Empty() || o.Empty()) return 0;
  float w = std::min(max.x, o.max.x) - std::max(min.x, o.min.x);
  float h = std::min(max.y, o.max.y) - std::max(min.y, o.min.y);
  return w > 0 && h > 0 ? w * h : 0;
}

bool BoardBox::Inside(const BoardBox& outer) const {
  return min.x >= outer.min.x - 1e-4f && min.y >= outer.min.y - 1e-4f && max.x <= outer.max.x + 1e-4f &&
         max.y <= outer.max.y + 1e-4f;
}

BoardBox BoardBox::Union(const BoardBox& o) const {
  if (Empty()) return o;
  if (o.Empty()) return *this;
  return {{std::min(min.x, o.min.x), std::min(min.y, o.min.y)},
          {std::max(max.x, o.max.x), std::max(max.y, o.max.y)}};
}

namespace board_space {

BoardBox ReadablePart(const CharacterController& character) {
  const eng::Transform& t = character.transform();
  BoardBox box{{1e9f, 1e9f}, {-1e9f, -1e9f}};
  for (eng::Vec3 corner : {eng::Vec3{-0.55f, 0.15f, 0}, eng::Vec3{0.55f, 0.15f, 0},
                           eng::Vec3{-0.55f, 1.3f, 0}, eng::Vec3{0.55f, 1.3f, 0}}) {
    eng::Vec3 p = t.TransformPoint(corner);
    box.min = {std::min(box.min.x, p.x), std::min(box.min.y, p.y)};
    box.max = {std::max(box.max.x, p.x), std::max(box.max.y, p.y)};
  }
  return box;
}

std::vector<BoardBox> KeepClear(const CharacterController* skipBubbleOf) {
  std::vector<BoardBox> out;
  LevelContainer* level = LevelContainer::Current();
  if (!level) return out;
  for (const auto& ref : level->activeCharacters) {
    CharacterController* c = ref.Get();
    if (!c || !c->gameObject().activeInHierarchy()) continue;
    if (c->transform().lossyScale().x < 0.05f) continue;  // not grown in yet
    CharacterMessage* bubble = c->characterMessage.Get();
    if (bubble && bubble->isShown && c != skipBubbleOf) out.push_back(bubble->WorldBox());
    out.push_back(ReadablePart(*c));
  }
  return out;
}

BoardBox Playfield() {
  float top = 8, bottom = -8, halfWidth = 4.5f;
  if (const eng::Camera* camera = eng::Camera::main()) {
    eng::Vec3 c = camera->transform().position();
    float half = camera->orthographicSize;
    top = c.y + half;
    bottom = c.y - half;
    halfWidth = half * camera->aspect();
    top -= 2 * half * kHudShare;
    bottom += 2 * half * kBannerShare;
    return {{c.x - halfWidth + kSideMargin, bottom}, {c.x + halfWidth - kSideMargin, top}};
  }
  return {{-halfWidth + kSideMargin, bottom + 16 * kBannerShare},
          {halfWidth - kSideMargin, top - 16 * kHudShare}};
}

float Covered(const BoardBox& box, const std::vector<BoardBox>& keepClear) {
  float sum = 0;
  for (const BoardBox& k : keepClear) sum += box.Overlap(k);
  return sum;
}

}  // namespace board_space

}  // namespace game
