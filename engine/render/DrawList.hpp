#pragma once
// What one frame draws, already placed in screen pixels (origin bottom-left), in drawing order.
// The world's sprites and texts and every canvas add items; a backend paints them (or records them).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.hpp"

namespace eng {

// A picture: an SVG (or PNG) file under content/, with its natural size in world units.
struct SpriteAsset {
  std::string path;        // relative to the content folder, e.g. "art/people/ana_head.svg"
  Vec2 size{1, 1};         // world units at scale 1 (UI images use it only for their native size)
  Vec2 pivot{0.5f, 0.5f};  // 0..1 from the bottom-left corner
  // Nine-slice borders (left, bottom, right, top) in the picture's own fraction 0..0.5; all 0 = not sliced.
  float border[4] = {0, 0, 0, 0};
};
using Sprite = std::shared_ptr<const SpriteAsset>;

enum class TextAlign { Left, Center, Right };

struct Cutout {
  Vec2 center;   // pixels
  float radius;  // pixels
};

struct DrawItem {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // g++ 12 takes the scoped enumerator for the alias `Sprite`
  enum class Kind { Sprite, Text, Fill };
#pragma GCC diagnostic pop
  Kind kind = Kind::Sprite;
  // Items sort by (layer, order, sequence). World items use layer 0; a canvas uses 1000 + its sorting order.
  int layer = 0;
  int order = 0;
  uint64_t sequence = 0;
  // Placement: the centre of the drawn rectangle, its size and its rotation (degrees, counter-clockwise).
  Vec2 center;
  Vec2 size;
  float rotation = 0;
  Color color = Color::White();  // tint times alpha
  Sprite sprite;                 // Sprite items
  bool flipX = false;            // mirror the picture left to right (and top to bottom with flipY)
  bool flipY = false;
  bool sliced = false;  // nine-slice the sprite to `size`, borders scaled by `sliceScale`
  // Pixels per world unit of the sprite's natural size: a border drawn on screen is
  // border fraction x sprite size x sliceScale pixels wide.
  float sliceScale = 1;
  bool outline = false;  // draw the sprite's outline (the outline keyword is on)
  Color outlineColor = Color::Hex(0xffffff);
  std::optional<Cutout> cutout;  // Fill items: a transparent hole (the tutorial's dim)
  // Text items
  std::string text;  // UTF-8
  float fontPx = 24;
  bool bold = false;
  TextAlign align = TextAlign::Center;
  float wrapWidth = 0;  // pixels; 0 = one line
  // Who draws the text (a component's id), so a painter still rasterising a changed text keeps showing
  // the one it had; 0 = no one in particular.
  uint64_t source = 0;
  std::optional<Rect> clip;  // pixels; items are cut to it (scroll views)
};

class DrawList {
 public:
  void Clear() {
    items_.clear();
    next_ = 0;
    background_ = Color::Black();
  }
  void Add(DrawItem item) {
    item.sequence = next_++;
    items_.push_back(std::move(item));
  }
  // Stable order: layer, then order, then insertion.
  void Sort();
  const std::vector<DrawItem>& items() const { return items_; }
  // The colour the screen is cleared to before the items (the main camera's background).
  Color background() const { return background_; }
  void SetBackground(Color c) { background_ = c; }

 private:
  Color background_ = Color::Black();
  std::vector<DrawItem> items_;
  uint64_t next_ = 0;
};

}  // namespace eng
