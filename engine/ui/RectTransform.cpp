/*
 * Lays out UI rectangles, turning anchors, pivot, offsets and the Transform's scale and rotation
 * into a UiFrame: a rectangle in its own units plus a map to pixels. Frame climbs through the
 * parents to a root canvas or the screen and applies FrameIn on the way back, while the canvas
 * walk calls FrameIn with the parent frame it already holds. No frame is cached, so a changed
 * field shows in the next call.
 */
#include "engine/ui/RectTransform.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/Canvas.hpp"

namespace eng {

// The right-hand map applies first: Translate({10, 0}) * Scale({2, 2}) takes x = 3 to 16.
UiMatrix UiMatrix::operator*(const UiMatrix& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

UiMatrix UiMatrix::Inverse() const {
  float det = a * d - b * c;
  // A map that flattens everything has no inverse. The all-zero result sends each point to (0, 0),
  // which may lie inside a rectangle, so Contains rules this case out beforehand.
  if (std::fabs(det) < 1e-12f) return {0, 0, 0, 0, 0, 0};
  float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// Lengths of the mapped axes, so a mirrored axis still gives a positive scale.
Vec2 UiMatrix::AxisScale() const { return {std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)}; }

float UiMatrix::RotationDegrees() const { return std::atan2(b, a) / kDegToRad; }

UiMatrix UiMatrix::Rotate(float degrees) {
  if (degrees == 0) return {1, 0, -0.f, 1, 0, 0};  // what cos and sin of 0 give, without computing them
  float r = degrees * kDegToRad;
  float cs = std::cos(r), sn = std::sin(r);
  return {cs, sn, -sn, cs, 0, 0};
}

void UiFrame::Corners(Vec2 out[4]) const {
  out[0] = ToScreen(min);
  out[1] = ToScreen({min.x, min.y + size.y});
  out[2] = ToScreen(min + size);
  out[3] = ToScreen({min.x + size.x, min.y});
}

Rect UiFrame::Bounds() const {
  Vec2 c[4];
  Corners(c);
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  for (const Vec2& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool UiFrame::Contains(Vec2 screenPoint) const {
  // A rectangle scaled to nothing (a button shrunk away) covers no point at all.
  if (std::fabs(toScreen.a * toScreen.d - toScreen.b * toScreen.c) < 1e-12f) return false;
  // Testing in local units handles rotation without corner geometry; eps keeps points on the edge
  // inside despite rounding.
  Vec2 p = toScreen.Inverse().Apply(screenPoint);
  const float eps = 1e-4f;
  return p.x >= min.x - eps && p.x <= min.x + size.x + eps && p.y >= min.y - eps &&
         p.y <= min.y + size.y + eps;
}

UiFrame UiFrame::Screen() {
  // The height comes to 1920 units and the width varies: 1080 x 960 pixels give a scale of 0.5 and
  // 2160 x 1920 units.
  float s = Canvas::scaleFactor();
  return {
      UiMatrix::Scale({s, s}), {0, 0}, {float(eng::Screen::width()) / s, float(eng::Screen::height()) / s}};
}

RectTransform* ParentRectTransform(const GameObject& go) {
  for (const Transform* t = go.transform().parent(); t; t = t->parent())
    if (auto* rt = t->gameObject().GetComponent<RectTransform>()) return rt;
  return nullptr;
}

bool RectTransform::IsRootCanvas() const {
  if (!gameObject().GetComponent<Canvas>()) return false;
  for (const Transform* t = transform().parent(); t; t = t->parent())
    if (t->gameObject().GetComponent<Canvas>()) return false;
  return true;
}

// With a parent of 1080 x 1920 and min (0, 0), anchors 0 to 1, a centred pivot and sizeDelta (-40,
// -40), the size is 1040 x 1880, the pivot lands at (540, 960) and min is (-520, -940).
UiFrame RectTransform::FrameIn(const UiFrame& parent) const {
  Vec2 aMin{parent.min.x + anchorMin.x * parent.size.x, parent.min.y + anchorMin.y * parent.size.y};
  Vec2 aMax{parent.min.x + anchorMax.x * parent.size.x, parent.min.y + anchorMax.y * parent.size.y};
  Vec2 span = aMax - aMin;
  Vec2 size = span + sizeDelta;
  Vec2 pivotPos{aMin.x + span.x * pivot.x + anchoredPosition.x,
                aMin.y + span.y * pivot.y + anchoredPosition.y};
  Vec3 scale = transform().localScale();
  // Scale, then rotation, then translation act on a point. The origin is the pivot, so the first
  // two leave it in place.
  UiMatrix local = UiMatrix::Translate(pivotPos) * UiMatrix::Rotate(transform().localRotation()) *
                   UiMatrix::Scale({scale.x, scale.y});
  return {parent.toScreen * local, {-pivot.x * size.x, -pivot.y * size.y}, size};
}

UiFrame RectTransform::ParentFrame() const {
  if (RectTransform* p = ParentRectTransform(gameObject())) return p->Frame();
  return UiFrame::Screen();
}

UiFrame RectTransform::Frame() const {
  if (IsRootCanvas()) return UiFrame::Screen();
  return FrameIn(ParentFrame());
}

Rect RectTransform::ScreenRect() const { return Frame().Bounds(); }

void RectTransform::GetScreenCorners(Vec2 out[4]) const { Frame().Corners(out); }

bool RectTransform::ContainsScreenPoint(Vec2 px) const { return Frame().Contains(px); }

Vec2 RectTransform::screenPosition() const { return Frame().ToScreen({0, 0}); }

void RectTransform::SetScreenPosition(Vec2 px) {
  if (IsRootCanvas()) return;
  UiFrame parent = ParentFrame();
  Vec2 inParent = parent.toScreen.Inverse().Apply(px);
  Vec2 current = parent.toScreen.Inverse().Apply(screenPosition());
  // Only the difference in parent units is added, so this works for any anchors: 10 pixels under a
  // parent scale of 0.5 add 20 units. Under a parent scaled to nothing both points map to (0, 0)
  // and nothing moves.
  anchoredPosition = anchoredPosition + (inParent - current);
}

void RectTransform::Stretch(float inset) {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  pivot = {0.5f, 0.5f};
  anchoredPosition = {0, 0};
  // An inset of 20 takes 40 off each dimension, which the centred pivot splits evenly between
  // opposite sides.
  sizeDelta = {-2 * inset, -2 * inset};
}

void RectTransform::Place(Vec2 anchor, Vec2 position, Vec2 size) {
  // Sharing one value lines up matching points: anchor (1, 1) with position (-10, -10) puts the
  // top-right corner 10 units inside the parent's.
  anchorMin = anchorMax = pivot = anchor;
  anchoredPosition = position;
  sizeDelta = size;
}

}  // namespace eng
