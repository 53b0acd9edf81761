#include "engine/render/SpriteRenderer.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"

namespace eng {
namespace {
Vec2 Rotate(Vec2 v, float degrees) {
  float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

Vec2 SpriteRenderer::DrawnSize() const {
  Vec3 scale = transform().lossyScale();
  Vec2 base = sprite ? sprite->size : Vec2{0, 0};
  if (drawMode == DrawMode::Sliced && (size.x > 0 || size.y > 0)) base = size;
  return {base.x * std::fabs(scale.x), base.y * std::fabs(scale.y)};
}

Rect SpriteRenderer::WorldBounds() const {
  Vec2 s = DrawnSize();
  Vec2 pivot = sprite ? sprite->pivot : Vec2{0.5f, 0.5f};
  Vec3 p = transform().position();
  return {p.x - s.x * pivot.x, p.y - s.y * pivot.y, s.x, s.y};
}

void SpriteRenderer::Collect(const Camera& camera, DrawList& out) {
  if (!sprite || color.a <= 0) return;
  const Transform& t = transform();
  const uint64_t key = DrawKey(Id().slot, Id().gen);
  const Drawn now{out.serial(),     sprite.get(),        color, flipX, flipY, drawMode, size, sortingOrder,
                  t.worldVersion(), material().version()};
  if (now == drawn_ && out.Keep(key)) return;
  if (out.keeping()) drawn_ = now;
  Vec3 scale = t.lossyScale();
  Vec2 worldSize = DrawnSize();
  float rotation = t.rotation();
  Vec2 pivot = sprite->pivot;
  Vec2 offset = Rotate({(0.5f - pivot.x) * worldSize.x, (0.5f - pivot.y) * worldSize.y}, rotation);
  float ppu = camera.pixelsPerUnit();

  DrawItem item;
  item.layer = 0;
  item.order = sortingOrder;
  item.center = camera.WorldToScreenPoint(t.position() + Vec3(offset)).xy();
  item.size = worldSize * ppu;
  item.rotation = rotation;
  item.color = color;
  const Material& m = material();
  if (m.HasFloat("_CutoutRadius")) {
    // A dim layer: a coloured area with a round hole.
    item.kind = DrawItem::Kind::Fill;
    Vec4 pos = m.GetVector("_CutoutPos");
    float h = float(Screen::height());
    item.cutout = Cutout{{pos.x * float(Screen::width()), pos.y * h}, m.GetFloat("_CutoutRadius") * h};
    out.Add(std::move(item), key);
    return;
  }
  item.kind = DrawItem::Kind::Sprite;
  item.sprite = sprite;
  item.flipX = flipX != (scale.x < 0);
  item.flipY = flipY != (scale.y < 0);
  if (drawMode == DrawMode::Sliced) {
    item.sliced = true;
    item.sliceScale = ppu * std::fabs(scale.x);
  }
  if (m.IsKeywordEnabled("_OUTLINE_ON")) {
    item.outline = true;
    if (m.HasVector("_OutlineColor")) {
      Vec4 c = m.GetVector("_OutlineColor");
      item.outlineColor = {c.x, c.y, c.z, c.w};
    }
  }
  out.Add(std::move(item), key);
}

}  // namespace eng
