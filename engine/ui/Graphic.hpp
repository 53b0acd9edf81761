#pragma once
// Drawn UI elements. Each needs a RectTransform on its object (or fills its parent's rectangle).
#include <string>

#include "engine/core/Component.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/render/Material.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng {

// Per-element values gathered while walking a canvas.
struct UiDrawContext {
  UiFrame frame;
  float alpha = 1;  // product of the CanvasGroups above
  int layer = 1000;
  std::optional<Rect> clip;
};

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;
  // Set by a Button that uses this graphic (pressed or disabled tint); multiplies `color`.
  Color stateTint = Color::White();

  Color EffectiveColor(float groupAlpha) const;
  RectTransform* rectTransform() const;
  virtual void AddDrawItems(const UiDrawContext& ctx, DrawList& list) const = 0;
};

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced };
  Sprite sprite;  // none: a plain rectangle of `color`
  Type type = Type::Simple;
  bool preserveAspect = false;
  // UI units per world unit of the sprite's natural size (sliced borders and SetNativeSize).
  float pixelsPerUnit = 100;
  // Own material; with "_CutoutPos" and "_CutoutRadius" set the image is drawn as a fill of `color` with a
  // round hole (a dim layer), as sprites are.
  Material material;
  // sizeDelta = the sprite's natural size in UI units.
  void SetNativeSize();
  void AddDrawItems(const UiDrawContext& ctx, DrawList& list) const override;
};

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }
  std::string text;     // UTF-8
  float fontSize = 40;  // UI units
  TextAlign alignment = TextAlign::Center;
  bool bold = false;
  bool wrap = true;  // wrap at the rectangle's width

  // Size of the text laid out without a width limit / at the rectangle's width (when wrapping), UI units.
  float preferredWidth() const;
  float preferredHeight() const;
  void AddDrawItems(const UiDrawContext& ctx, DrawList& list) const override;
};

}  // namespace eng
