#pragma once
// Vertical scroll view: the content rectangle moves inside the viewport by dragging (through the
// EventSystem) or through verticalNormalizedPosition; what lies outside the viewport is clipped.
#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng {

class ScrollRect : public Component {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // empty: this object's own rectangle
  bool vertical = true;
  bool inertia = true;
  float decelerationRate = 0.135f;  // fraction of the velocity kept after one second

  // 1 = content's top at the viewport's top, 0 = content's bottom at the viewport's bottom.
  float verticalNormalizedPosition() const;
  void SetVerticalNormalizedPosition(float value);

  // Adds a RectMask2D to the viewport when missing; keeps the content within its range; inertia.
  void LateUpdate() override;

  // Pointer drag, in pixels (called by the EventSystem).
  void BeginDrag();
  void Drag(Vec2 deltaPixels);
  void EndDrag();
  bool dragging() const { return dragging_; }
  // The mouse wheel: `notches` away from the user show what lies above (pixelsPerNotch each).
  void Wheel(float notches);
  float pixelsPerNotch = 90;

 private:
  RectTransform* Viewport() const;
  // Pixels the content's top lies above the viewport's top, and the most it can be.
  bool Measure(float& offset, float& range, float& unitsPerPixel) const;
  void ScrollBy(float pixels);
  bool dragging_ = false;
  float velocity_ = 0;  // pixels per second
  float dragAccum_ = 0;
};

}  // namespace eng
