/*
 * Turns a sprite in the world into one screen-space draw item and avoids redoing that work while
 * nothing changed. Collect compares a record of its inputs with the last one: if equal, the item
 * in the list is kept, or only shifted when just the draw offset moved; otherwise the full path
 * places it again and refreshes the record. Material settings are cached separately by the
 * material's version. DrawnSize feeds both Collect and WorldBounds.
 */
#include "engine/render/SpriteRenderer.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"

namespace eng {
namespace {
// Turns counter-clockwise with y pointing up: (1, 0) by 90 degrees gives (0, 1).
Vec2 Rotate(Vec2 v, float degrees) {
  float c = std::cos(degrees * kDegToRad), s = std::sin(degrees * kDegToRad);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
}  // namespace

Vec2 SpriteRenderer::DrawnSize() const {
  Vec3 scale = transform().lossyScale();
  Vec2 base = sprite ? sprite->size : Vec2{0, 0};
  if (drawMode == DrawMode::Sliced && (size.x > 0 || size.y > 0)) base = size;
  // A negative scale mirrors the picture but must not make its size negative; Collect turns the
  // sign into a flip.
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
  if (now == drawn_) {
    if (drawOffset == drawnOffset_ && out.Keep(key)) return;
    // Only the offset moved: the item moves where it stands, placed as the full path places it.
    if (!out.redrawingAll())
      if (DrawItem* item = out.Edit(key)) {
        // Starts from the centre without any offset, so repeated moves do not add up: base x 100,
        // offset 0.5 and 50 pixels per unit give 125.
        item->center = drawnBase_ + drawOffset * drawnPpu_;
        drawnOffset_ = drawOffset;
        return;
      }
  }
  // A list that keeps nothing leaves the record alone, so it goes on describing the item in the
  // kept list.
  if (out.keeping()) drawn_ = now;
  const Material& m = material();
  if (look_.version != m.version() || !look_.known) {
    // The material's settings the drawing needs, read once per change of the material.
    look_.known = true;
    look_.version = m.version();
    look_.cutout = m.HasFloat("_CutoutRadius");
    look_.cutoutPos = m.GetVector("_CutoutPos");
    look_.cutoutRadius = m.GetFloat("_CutoutRadius");
    look_.outline = m.IsKeywordEnabled("_OUTLINE_ON");
    look_.outlineColor = Color::Hex(0xffffff);
    if (m.HasVector("_OutlineColor")) {
      Vec4 c = m.GetVector("_OutlineColor");
      look_.outlineColor = {c.x, c.y, c.z, c.w};
    }
  }
  Vec3 scale = t.lossyScale();
  Vec2 worldSize = DrawnSize();
  float rotation = t.rotation();
  Vec2 pivot = sprite->pivot;
  // From the pivot to the picture's centre: pivot (0, 0) and size 2 by 1 give (1, 0.5) before
  // turning.
  Vec2 offset = Rotate({(0.5f - pivot.x) * worldSize.x, (0.5f - pivot.y) * worldSize.y}, rotation);
  float ppu = camera.pixelsPerUnit();

  // The item this renderer added last frame is changed where it stands; every field it sets is set.
  DrawItem* kept = out.Edit(key);
  std::optional<DrawItem> fresh;
  if (!kept) fresh.emplace();
  DrawItem& item = kept ? *kept : *fresh;
  const DrawItem::Kind kind = look_.cutout ? DrawItem::Kind::Fill : DrawItem::Kind::Sprite;
  // A change of kind starts from a blank item, so no field of the former kind stays behind.
  if (item.kind != kind) item = DrawItem{};
  item.kind = kind;
  item.layer = 0;
  item.order = sortingOrder;
  const Vec2 base = camera.WorldToScreenPoint(t.position() + Vec3(offset)).xy();
  item.center = base + drawOffset * ppu;
  if (out.keeping()) {
    drawnBase_ = base;
    drawnPpu_ = ppu;
    drawnOffset_ = drawOffset;
  }
  item.size = worldSize * ppu;
  item.rotation = rotation;
  item.color = color;
  if (look_.cutout) {
    // A dim layer: a coloured area with a round hole.
    float h = float(Screen::height());
    // Position is a fraction of the screen and radius a fraction of its height: on 540 by 960,
    // (0.5, 0.5) and 0.25 give centre (270, 480) and radius 240.
    item.cutout =
        Cutout{{look_.cutoutPos.x * float(Screen::width()), look_.cutoutPos.y * h}, look_.cutoutRadius * h};
  } else {
    if (item.sprite != sprite) item.sprite = sprite;
    // A flip and a negative scale cancel each other out.
    item.flipX = flipX != (scale.x < 0);
    item.flipY = flipY != (scale.y < 0);
    item.sliced = drawMode == DrawMode::Sliced;
    item.sliceScale = item.sliced ? ppu * std::fabs(scale.x) : 1.f;
    item.outline = look_.outline;
    item.outlineColor = look_.outline ? look_.outlineColor : Color::Hex(0xffffff);
  }
  if (!kept) out.Add(std::move(*fresh), key);
}

}  // namespace eng
