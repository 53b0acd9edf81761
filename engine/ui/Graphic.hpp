#pragma once
// Drawn UI elements. Each needs a RectTransform on its object (or fills its parent's rectangle).
#include <string>

#include "engine/core/Component.hpp"
#include "engine/render/DrawList.hpp"
#include "engine/render/Font.hpp"
#include "engine/render/Material.hpp"
#include "engine/ui/RectTransform.hpp"

namespace eng {

// Per-element values gathered while walking a canvas.
struct UiDrawContext {
  UiFrame frame;
  float alpha = 1;  // product of the CanvasGroups above
  int layer = 1000;
  std::optional<Rect> clip;
  bool operator==(const UiDrawContext&) const = default;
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

 private:
  // What the item in a kept list was made from: the same again keeps it as it is.
  struct Drawn {
    uint64_t list = 0;
    UiDrawContext ctx;
    Color color, stateTint;
    const SpriteAsset* sprite = nullptr;
    Type type = Type::Simple;
    bool preserveAspect = false;
    float pixelsPerUnit = 0;
    uint64_t material = 0;
    bool operator==(const Drawn&) const = default;
  };
  mutable Drawn drawn_;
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

 private:
  struct Drawn {
    uint64_t list = 0;
    UiDrawContext ctx;
    Color color, stateTint;
    float fontSize = 0;
    TextAlign alignment = TextAlign::Center;
    bool bold = false, wrap = false;
    bool operator==(const Drawn&) const = default;
  };
  mutable Drawn drawn_;
  mutable std::string drawnText_;
  // The text's measure, kept on the text: worked out again when the string, size, boldness or width
  // to wrap at changes.
  struct Measured {
    std::string text;
    float fontSize = -1, wrapWidth = -1;
    bool bold = false;
    TextMetrics metrics;
  };
  const TextMetrics& MeasureAt(float wrapWidth) const;
  mutable Measured unwrapped_, wrapped_;
};

}  // namespace eng
