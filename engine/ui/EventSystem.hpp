#pragma once
// Routes the primary pointer to the screen UI once per frame (in its Update): a press goes to the topmost
// raycast-target element under the pointer and the Button or ScrollRect on it or above it; a release
// over the same button clicks it; a drag of more than dragThreshold pixels scrolls a ScrollRect and
// cancels the press. Topmost means: the canvas with the highest sortingOrder, then the last drawn
// element (hierarchy order). Inactive objects, disabled components and elements under a CanvasGroup
// that does not block raycasts are skipped; clipped-away parts of scroll views are not hit.
#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/ui/Graphic.hpp"

namespace eng {

class Button;
class ScrollRect;

class EventSystem : public Component {
 public:
  float dragThreshold = 10;  // pixels

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The latest enabled event system of the current world, or null.
  static EventSystem* Current();
  // The topmost raycast-target graphic under a screen point (pixels) in the current world, or null.
  static Graphic* Raycast(Vec2 screenPos);
  // Whether a screen point is over an on-screen control (any raycast-target element).
  static bool IsPointerOverUI(Vec2 screenPos);
  // Whether the finger with this id (0 = mouse or first finger) is over an on-screen control; a
  // negative id asks about the pointer position. False for a finger that is not on the screen.
  static bool IsPointerOverGameObject(int fingerIndex = -1);

  Button* pressedButton() const;

 private:
  Ref<Button> pressed_;
  Ref<ScrollRect> scroll_;
  bool pressActive_ = false;
  bool scrolling_ = false;
  Vec2 pressStart_;
  Vec2 lastPos_;
};

}  // namespace eng
