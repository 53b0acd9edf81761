/*
 * Scrolls a content rectangle by editing its anchoredPosition.y; no separate scroll position is
 * stored. Measure reads both screen rectangles afresh, and ScrollBy and the setter turn the wanted
 * pixel offset back into a move. Drag moves the content at once and sums the distance, which
 * LateUpdate turns into a velocity and spends as coasting after EndDrag.
 */
#include "engine/ui/ScrollRect.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/Canvas.hpp"

namespace eng {

RectTransform* ScrollRect::Viewport() const {
  if (RectTransform* v = viewport.Get()) return v;
  return gameObject().GetComponent<RectTransform>();
}

bool ScrollRect::Measure(float& offset, float& range, float& unitsPerPixel) const {
  RectTransform* c = content.Get();
  RectTransform* v = Viewport();
  if (!c || !v) return false;
  Rect cr = c->ScreenRect(), vr = v->ScreenRect();
  offset = (cr.y + cr.h) - (vr.y + vr.h);
  // Zero when the content fits. Content 1000 high in a viewport of 400 gives 600, and an offset of
  // 150 then reads as position 0.75.
  range = std::max(0.f, cr.h - vr.h);
  float pixelsPerUnit = c->ParentFrame().toScreen.AxisScale().y;
  // anchoredPosition is in the parent's units, so at 2 pixels per unit a 10 pixel move adds 5.
  unitsPerPixel = pixelsPerUnit > 0 ? 1 / pixelsPerUnit : 1;
  return true;
}

float ScrollRect::verticalNormalizedPosition() const {
  float offset, range, upp;
  if (!Measure(offset, range, upp) || range <= 0) return 1;
  return std::clamp(1 - offset / range, 0.f, 1.f);
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
  float offset, range, upp;
  if (!Measure(offset, range, upp)) return;
  float want = (1 - std::clamp(value, 0.f, 1.f)) * range;
  content->anchoredPosition.y += (want - offset) * upp;
}

void ScrollRect::ScrollBy(float pixels) {
  float offset, range, upp;
  if (!Measure(offset, range, upp)) return;
  float want = std::clamp(offset + pixels, 0.f, range);
  content->anchoredPosition.y += (want - offset) * upp;
}

void ScrollRect::BeginDrag() {
  dragging_ = true;
  velocity_ = 0;
  dragAccum_ = 0;
}

void ScrollRect::Drag(Vec2 deltaPixels) {
  if (!vertical) return;
  ScrollBy(deltaPixels.y);
  dragAccum_ += deltaPixels.y;
}

void ScrollRect::EndDrag() { dragging_ = false; }

void ScrollRect::Wheel(float notches) {
  if (!vertical || dragging_) return;
  velocity_ = 0;
  ScrollBy(-notches * pixelsPerNotch);
}

void ScrollRect::LateUpdate() {
  if (RectTransform* v = Viewport(); v && !v->gameObject().GetComponent<RectMask2D>())
    v->gameObject().AddComponent<RectMask2D>();
  float dt = world().time().unscaledDeltaTime;
  if (dragging_) {
    // The drag's speed, smoothed, becomes the coasting speed on release.
    if (dt > 0) velocity_ = Lerp(velocity_, dragAccum_ / dt, 0.5f);
    // Several Drag calls may land in one frame; clearing the sum keeps their pixels out of the
    // next frame's speed.
    dragAccum_ = 0;
    return;
  }
  if (inertia && std::fabs(velocity_) > 1 && dt > 0) {
    ScrollBy(velocity_ * dt);
    // The power of dt makes the slowdown independent of frame rate: at the default 0.135, half a
    // second keeps about 0.37 of the speed.
    velocity_ *= std::pow(decelerationRate, dt);
  } else {
    velocity_ = 0;
  }
  ScrollBy(0);  // keep within range when the content changed size
}

}  // namespace eng
