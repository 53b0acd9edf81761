#pragma once
// Layout rectangle of a screen UI object: anchors, pivot, anchored position and size delta, in UI units
// (pixels of the 1080 x 1920 reference screen). The placement follows the nearest parent RectTransform
// (or the whole screen for a root canvas) plus the object's Transform localScale and localRotation,
// applied about the pivot. The Transform's localPosition is not used by the UI: move UI objects through
// anchoredPosition (or SetScreenPosition).
#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

namespace eng {

// 2D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct UiMatrix {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  UiMatrix operator*(const UiMatrix& o) const;
  UiMatrix Inverse() const;
  // Pixels per local unit along each local axis.
  Vec2 AxisScale() const;
  float RotationDegrees() const;
  static UiMatrix Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static UiMatrix Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static UiMatrix Rotate(float degrees);
  bool operator==(const UiMatrix&) const = default;
};

// A laid-out rectangle: [min, min + size] in its own units (origin at the pivot), mapped to pixels.
struct UiFrame {
  UiMatrix toScreen;
  Vec2 min;
  Vec2 size;
  Vec2 ToScreen(Vec2 local) const { return toScreen.Apply(local); }
  // Corners in pixels: bottom-left, top-left, top-right, bottom-right.
  void Corners(Vec2 out[4]) const;
  // Axis-aligned bounds of the corners, in pixels.
  Rect Bounds() const;
  bool Contains(Vec2 screenPoint) const;
  // The whole screen in UI units (origin bottom-left).
  static UiFrame Screen();
  bool operator==(const UiFrame&) const = default;
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};  // fractions of the parent rectangle
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};    // fraction of this rectangle
  Vec2 anchoredPosition;     // UI units from the anchor reference point to the pivot
  Vec2 sizeDelta{100, 100};  // UI units added to the anchors' span

  // This rectangle laid out in the given parent frame.
  UiFrame FrameIn(const UiFrame& parent) const;
  // This rectangle laid out through its parents (fresh every call).
  UiFrame Frame() const;
  // The parent's frame: the nearest parent RectTransform, or the screen.
  UiFrame ParentFrame() const;
  // Axis-aligned bounds in pixels (origin bottom-left), including scales and rotations.
  Rect ScreenRect() const;
  // Corners in pixels: bottom-left, top-left, top-right, bottom-right.
  void GetScreenCorners(Vec2 out[4]) const;
  bool ContainsScreenPoint(Vec2 px) const;
  // The laid-out size in UI units (Unity's rect.width / rect.height).
  Vec2 rectSize() const { return Frame().size; }
  // The pivot in pixels; setting it moves anchoredPosition.
  Vec2 screenPosition() const;
  void SetScreenPosition(Vec2 px);

  // Conveniences.
  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Fills the parent, inset by `inset` UI units on every side.
  void Stretch(float inset = 0);
  // Fixed size at a single anchor point; pivot and anchor both at `anchor`.
  void Place(Vec2 anchor, Vec2 position, Vec2 size);

  // Whether this object is a root canvas (a Canvas with no Canvas above it): it fills the screen.
  bool IsRootCanvas() const;
};

// The nearest RectTransform on a parent of `go` (not on `go` itself), or null.
RectTransform* ParentRectTransform(const GameObject& go);

}  // namespace eng
