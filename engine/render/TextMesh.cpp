#include "engine/render/TextMesh.hpp"

#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Font.hpp"

namespace eng {
namespace {
// Text is measured at this many pixels per world unit and scaled, so sizes do not depend on the screen.
constexpr float kMeasurePixelsPerUnit = 100.f;
}  // namespace

void TextMesh::Refresh() {
  if (measuredText_ == text && measuredSize_ == fontSize && measuredWrap_ == wrapWidth &&
      measuredBold_ == bold)
    return;
  ForceUpdate();
}

// What a text of these fields measures to: the unwrapped width and the laid-out block (world units),
// and its lines joined by '\n' when it wraps.
struct TextMesh::Measured {
  float unwrappedWidth = 0;
  Vec2 bounds;
  std::string laidText;
};

TextMesh::Measured TextMesh::MeasureFields(const std::string& text, float fontSize, float wrapWidth,
                                           bool bold) {
  Measured out;
  float px = fontSize * kMeasurePixelsPerUnit;
  TextMetrics one = Fonts::Measure(text, px, 0, bold);
  out.unwrappedWidth = one.width / kMeasurePixelsPerUnit;
  TextMetrics laid = wrapWidth > 0 ? Fonts::Measure(text, px, wrapWidth * kMeasurePixelsPerUnit, bold) : one;
  out.bounds = Vec2(laid.width, laid.height) / kMeasurePixelsPerUnit;
  if (wrapWidth > 0) {
    for (const std::string& line : Fonts::Layout(text, px, wrapWidth * kMeasurePixelsPerUnit, bold)) {
      if (!out.laidText.empty()) out.laidText += '\n';
      out.laidText += line;
    }
  }
  return out;
}

void TextMesh::ForceUpdate() {
  measuredText_ = text;
  measuredSize_ = fontSize;
  measuredWrap_ = wrapWidth;
  measuredBold_ = bold;
  Measured m = MeasureFields(text, fontSize, wrapWidth, bold);
  unwrappedWidth_ = m.unwrappedWidth;
  bounds_ = m.bounds;
  laidText_ = std::move(m.laidText);
}

void TextMesh::Premeasure(const std::string& text, float fontSize, float wrapWidth, bool bold,
                          float pixelsPerUnit) {
  if (text.empty()) return;
  Measured m = MeasureFields(text, fontSize, wrapWidth, bold);
  const float fontPx = fontSize * pixelsPerUnit;
  if (pixelsPerUnit > 0 && fontPx >= 1) Fonts::Measure(wrapWidth > 0 ? m.laidText : text, fontPx, 0, bold);
}

bool TextMesh::PrepareShown(const Camera& camera, float shownScale) {
  if (text.empty()) return true;
  const float fontPx = fontSize * camera.pixelsPerUnit() * std::fabs(shownScale);
  if (fontPx < 1) return true;
  Refresh();
  // As Collect hands it to the painter: the measured breaks in the text, no wrapping of its own.
  const std::string& drawn = wrapWidth > 0 ? laidText_ : text;
  Fonts::Prepare(drawn, fontPx, 0, bold);
  return Fonts::Prepared(drawn, fontPx, 0, bold);
}

float TextMesh::PreferredWidth() {
  Refresh();
  return unwrappedWidth_;
}

float TextMesh::PreferredHeight() {
  Refresh();
  return bounds_.y;
}

Vec2 TextMesh::Bounds() {
  Refresh();
  return bounds_;
}

void TextMesh::Collect(const Camera& camera, DrawList& out) {
  if (text.empty() || color.a <= 0) return;
  const Transform& t = transform();
  const uint64_t key = DrawKey(Id().slot, Id().gen);
  const Drawn now{out.serial(), fontSize, color, alignment, bold, wrapWidth, sortingOrder, t.worldVersion()};
  if (now == drawn_ && drawnText_ == text && out.Keep(key)) return;
  const bool textSame = drawnText_ == text;
  Vec3 scale = t.lossyScale();
  float ppu = camera.pixelsPerUnit();
  float fontPx = fontSize * ppu * std::fabs(scale.y);
  if (fontPx < 1) return;
  if (out.keeping()) {
    drawn_ = now;
    if (!textSame) drawnText_ = text;
  }
  // Wrapped text is drawn with the line breaks it was measured with: laid out again at the drawn pixel
  // size, hinting and rounding could break it elsewhere and disagree with PreferredHeight.
  Refresh();
  const std::string& drawn = wrapWidth > 0 ? laidText_ : text;
  // A centred text's box only says how large it shows (the painter places each line by its own
  // raster): its measured layout scaled to the drawn size, so a text growing in asks the fonts for no
  // size on its way. A text set on its left or right edge is placed by its width at the drawn size
  // (hinting makes it no exact scale of another size): measured again only when the text, its wrapping,
  // boldness or drawn size changed.
  TextMetrics scaled;
  if (alignment == TextAlign::Center) {
    const float toPx = fontPx / fontSize;
    scaled.width = bounds_.x * toPx;
    scaled.height = bounds_.y * toPx;
  } else if (drawnPx_ != fontPx || drawnBold_ != bold || drawnLine_ != drawn) {
    drawnMetrics_ = Fonts::Measure(drawn, fontPx, 0, bold);
    drawnPx_ = fontPx;
    drawnBold_ = bold;
    drawnLine_ = drawn;
  }
  const TextMetrics& m = alignment == TextAlign::Center ? scaled : drawnMetrics_;
  float rotation = t.rotation();
  float shift = 0;  // from the anchor to the block's centre along the text's right direction, pixels
  if (alignment == TextAlign::Left) shift = m.width * 0.5f;
  if (alignment == TextAlign::Right) shift = -m.width * 0.5f;
  float c = std::cos(rotation * kDegToRad), s = std::sin(rotation * kDegToRad);

  // The item this text added last frame is changed where it stands; every field it sets is set.
  DrawItem* kept = out.Edit(key);
  std::optional<DrawItem> fresh;
  if (!kept) fresh.emplace();
  DrawItem& item = kept ? *kept : *fresh;
  item.kind = DrawItem::Kind::Text;
  item.layer = 0;
  item.order = sortingOrder;
  item.center = camera.WorldToScreenPoint(t.position()).xy() + Vec2(shift * c, shift * s);
  item.size = {m.width, m.height};
  item.rotation = rotation;
  item.color = color;
  if (item.text != drawn) item.text = drawn;
  item.fontPx = fontPx;
  item.bold = bold;
  item.source = key;
  item.align = alignment;
  item.wrapWidth = 0;  // the breaks are in the text
  if (!kept) out.Add(std::move(*fresh), key);
}

}  // namespace eng
