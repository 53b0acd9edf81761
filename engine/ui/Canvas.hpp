#pragma once
// Screen UI roots and group modifiers.
//
// A Canvas on a root UI object fills the screen. UI units are pixels of a 1080 x 1920 reference screen
// scaled to match the screen's height: one UI unit is Screen::height() / 1920 pixels. Canvases draw in
// the order of their sortingOrder (layer 1000 + sortingOrder); a Canvas below another one draws with
// its parent unless overrideSorting is set, in which case it draws at its own sortingOrder. Inside a
// canvas, objects draw in hierarchy order, parents before children.
#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"

namespace eng {

class Canvas : public Component {
 public:
  static constexpr float kReferenceWidth = 1080;
  static constexpr float kReferenceHeight = 1920;

  int sortingOrder = 0;
  bool overrideSorting = false;  // only for canvases below another canvas

  // Adds the RectTransform when missing and hooks the canvases into drawing.
  void Awake() override;
  // Pixels per UI unit.
  static float scaleFactor();
  // The draw layer of this canvas's items.
  int layer() const { return 1000 + sortingOrder; }
  // Root canvases and override canvases start their own draw run.
  bool IsSortingRoot() const;
};

// Multiplies the alpha of everything below it and can switch off its controls.
class CanvasGroup : public Component {
 public:
  float alpha = 1;
  bool interactable = true;    // false: buttons below it do not react
  bool blocksRaycasts = true;  // false: everything below it is invisible to the pointer
  bool ignoreParentGroups = false;
};

// Clips everything below this object (not the object itself) to its rectangle. Scroll views use it on
// their viewport.
class RectMask2D : public Component {};

// Registers the canvases' draw collector with the render system; idempotent.
void EnsureUiCollector();

}  // namespace eng
