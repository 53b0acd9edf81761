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

// Two ways to fill it. Fresh: Clear, Add every item, Sort. Kept (the render system's, frame after
// frame): BeginFrame, then for every item in collection order either Keep(key) (this source's item is
// unchanged since the last frame) or Add(item, key), then EndFrame. A kept list moves only the items
// that changed and sorts again only when an item's place in the order changed; the result is the same
// list a fresh collection of the same items gives.
// A drawing source's key for a kept list: its component id.
inline uint64_t DrawKey(uint32_t slot, uint32_t gen) { return (uint64_t(slot) << 32) | gen; }

class DrawList {
 public:
  void Clear() {
    items_.clear();
    keys_.clear();
    pos_.clear();
    next_ = 0;
    framing_ = false;
    editing_ = nullptr;
    background_ = Color::Black();
  }
  void Add(DrawItem item) { Add(std::move(item), 0); }
  // Stable order: layer, then order, then insertion.
  void Sort();

  // Starts a kept frame; with `redrawAll` nothing is kept (the camera or the screen changed).
  void BeginFrame(bool redrawAll = false);
  // True when the next item is `key`'s item of the last frame, unchanged, at the same place in the
  // collection: it stays as it is. False: the caller adds it. `key` 0 is never kept.
  bool Keep(uint64_t key);
  // The next item, from the source `key` (a component's id, with a sub-item number where one source
  // adds several); 0 = no source that can keep it.
  void Add(DrawItem item, uint64_t key);
  // The kept item of `key` at the next place, for the source to change where it stands (cheaper than
  // making it again: its texts and pictures stay); null when there is none and the caller adds one.
  DrawItem* Edit(uint64_t key);
  // Puts the items that changed in their places and sorts what moved.
  void EndFrame();
  // Between BeginFrame and EndFrame: a source notes what it adds (a fresh list keeps nothing, and a
  // source drawn into one keeps its notes for the kept list).
  bool keeping() const { return framing_; }
  // Between BeginFrame(true) and EndFrame: the view changed, so no source may reuse what it placed.
  bool redrawingAll() const { return framing_ && redrawAll_; }

  const std::vector<DrawItem>& items() const { return items_; }
  // Unique to this list (a copy gets its own): a source that keeps what it last added notes which
  // list it added it to.
  uint64_t serial() const { return serial_.value; }
  // The colour the screen is cleared to before the items (the main camera's background).
  Color background() const { return background_; }
  void SetBackground(Color c) { background_ = c; }

 private:
  struct Serial {
    static uint64_t Next() {
      static uint64_t n = 0;
      return ++n;
    }
    uint64_t value = Next();
    Serial() = default;
    Serial(const Serial&) : value(Next()) {}
    Serial& operator=(const Serial&) {
      value = Next();
      return *this;
    }
  };
  Serial serial_;
  void SortAll();
  Color background_ = Color::Black();
  std::vector<DrawItem> items_;  // in drawing order once sorted
  // By collection position: the source that added the item and where it is in items_.
  std::vector<uint64_t> keys_;
  std::vector<size_t> pos_;
  uint64_t next_ = 0;  // collection position of the next item
  bool framing_ = false;
  bool redrawAll_ = false;
  bool rebuilt_ = false;  // an item came or went: positions from rebuildFrom_ on are new
  bool moved_ = false;    // an item kept its place in the collection but changed layer or order
  size_t rebuildFrom_ = 0;
  // The item handed out by Edit and its place in the order then: a change there means a sort.
  DrawItem* editing_ = nullptr;
  int editLayer_ = 0, editOrder_ = 0;
  void FinishEdit() {
    if (!editing_) return;
    if (editing_->layer != editLayer_ || editing_->order != editOrder_) moved_ = true;
    editing_ = nullptr;
  }
  std::vector<DrawItem> fresh_;  // the new items from rebuildFrom_ on
  std::vector<uint64_t> freshKeys_;
};

}  // namespace eng
