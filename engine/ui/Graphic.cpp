/*
 * Turns images and texts into draw items in pixels, using the frame, alpha, layer and clip
 * supplied by the canvas walk. Each AddDrawItems compares a snapshot of its inputs with the one
 * last recorded and, if they match, asks the list to keep the existing item instead of building a
 * new one. A new field that affects the item must therefore join the snapshot, or changes to it
 * may not show.
 */
#include "engine/ui/Graphic.hpp"

#include "engine/render/Screen.hpp"

#include <algorithm>

#include "engine/core/GameObject.hpp"
#include "engine/render/Font.hpp"

namespace eng {
namespace {

Vec2 CenterOf(const UiFrame& f) { return f.ToScreen(f.min + f.size * 0.5f); }

// The size before rotation, which the item carries separately: 200 units at a scale of 0.5 give
// 100 pixels.
Vec2 PixelSize(const UiFrame& f) {
  Vec2 s = f.toScreen.AxisScale();
  return {f.size.x * s.x, f.size.y * s.y};
}

}  // namespace

Color Graphic::EffectiveColor(float groupAlpha) const {
  return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b,
          color.a * stateTint.a * groupAlpha};
}

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

void Image::SetNativeSize() {
  if (!sprite) return;
  // A sprite of 1.28 by 0.64 at 100 units becomes 128 by 64. sizeDelta adds to the anchors' span,
  // so this is the final size only when the anchors coincide.
  if (auto* rt = rectTransform()) rt->sizeDelta = sprite->size * pixelsPerUnit;
}

void Image::AddDrawItems(const UiDrawContext& ctx, DrawList& list) const {
  const uint64_t key = DrawKey(Id().slot, Id().gen);
  const Drawn now{list.serial(),     ctx, color, stateTint, sprite.get(), type, preserveAspect, pixelsPerUnit,
                  material.version()};
  if (now == drawn_ && list.Keep(key)) return;
  if (list.keeping()) drawn_ = now;
  DrawItem item;
  item.kind = sprite ? DrawItem::Kind::Sprite : DrawItem::Kind::Fill;
  item.layer = ctx.layer;
  item.center = CenterOf(ctx.frame);
  item.size = PixelSize(ctx.frame);
  item.rotation = ctx.frame.toScreen.RotationDegrees();
  item.color = EffectiveColor(ctx.alpha);
  item.sprite = sprite;
  item.clip = ctx.clip;
  // A cutout replaces the sprite and skips the aspect and slicing steps. Position is a fraction of
  // the screen, radius a fraction of its height: (0.5, 0.5) and 0.1 on 1080 x 1920 give centre
  // (540, 960) and radius 192.
  if (material.HasFloat("_CutoutRadius")) {
    item.kind = DrawItem::Kind::Fill;
    item.sprite = nullptr;
    Vec4 pos = material.GetVector("_CutoutPos");
    float h = float(Screen::height());
    item.cutout = Cutout{{pos.x * float(Screen::width()), pos.y * h}, material.GetFloat("_CutoutRadius") * h};
    if (item.color.a <= 0) return;
    list.Add(std::move(item), key);
    return;
  }
  if (sprite && preserveAspect && type == Type::Simple && sprite->size.x > 0 && sprite->size.y > 0) {
    float aspect = sprite->size.x / sprite->size.y;
    // Shrinks the side that is too long, about an unchanged centre. A 2:1 sprite in a 300 x 100
    // box becomes 200 x 100, and in a 100 x 100 box 100 x 50.
    if (item.size.x / std::max(item.size.y, 1e-6f) > aspect)
      item.size.x = item.size.y * aspect;
    else
      item.size.y = item.size.x / aspect;
  }
  if (sprite && type == Type::Sliced) {
    Vec2 s = ctx.frame.toScreen.AxisScale();
    item.sliced = true;
    item.sliceScale = pixelsPerUnit * (s.x + s.y) * 0.5f;
  }
  if (item.color.a <= 0) return;
  list.Add(std::move(item), key);
}

const TextMetrics& Text::MeasureAt(float wrapWidth) const {
  // Separate slots keep alternating width and height queries from overwriting each other's result.
  Measured& m = wrapWidth > 0 ? wrapped_ : unwrapped_;
  if (m.text != text || m.fontSize != fontSize || m.wrapWidth != wrapWidth || m.bold != bold) {
    m.text = text;
    m.fontSize = fontSize;
    m.wrapWidth = wrapWidth;
    m.bold = bold;
    m.metrics = Fonts::Measure(text, fontSize, wrapWidth, bold);
  }
  return m.metrics;
}

float Text::preferredWidth() const { return MeasureAt(0).width; }

float Text::preferredHeight() const {
  float wrapWidth = 0;
  // The minimum of 1 matters because a wrap width of 0 means no wrapping. Without a RectTransform
  // the text is measured unwrapped.
  if (wrap)
    if (auto* rt = rectTransform()) wrapWidth = std::max(1.f, rt->rectSize().x);
  return MeasureAt(wrapWidth).height;
}

void Text::AddDrawItems(const UiDrawContext& ctx, DrawList& list) const {
  if (text.empty()) return;
  const uint64_t key = DrawKey(Id().slot, Id().gen);
  const Drawn now{list.serial(), ctx, color, stateTint, fontSize, alignment, bold, wrap};
  // The string is compared outside the snapshot, so building the snapshot does not copy the text
  // on each call.
  const bool textSame = drawnText_ == text;
  if (textSame && now == drawn_ && list.Keep(key)) return;
  if (EffectiveColor(ctx.alpha).a <= 0) return;
  if (list.keeping()) {
    drawn_ = now;
    if (!textSame) drawnText_ = text;
  }
  DrawItem item;
  item.kind = DrawItem::Kind::Text;
  item.layer = ctx.layer;
  item.center = CenterOf(ctx.frame);
  item.size = PixelSize(ctx.frame);
  item.rotation = ctx.frame.toScreen.RotationDegrees();
  item.color = EffectiveColor(ctx.alpha);
  if (item.color.a <= 0) return;
  item.text = text;
  Vec2 s = ctx.frame.toScreen.AxisScale();
  // Font size follows the vertical scale: 40 units at 0.5 give 20 pixels.
  item.fontPx = fontSize * s.y;
  item.bold = bold;
  item.source = (uint64_t(Id().slot) << 32) | Id().gen;
  item.align = alignment;
  item.wrapWidth = wrap ? std::max(1.f, item.size.x) : 0;
  item.clip = ctx.clip;
  list.Add(std::move(item), key);
}

}  // namespace eng
