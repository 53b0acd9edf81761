#pragma once
// Where things may go on the board without covering what a player must read: every passenger's face and
// name tag, the open bubbles, the props and the marks a hint puts down, and the screen's own furniture
// (the HUD at the top, the banner at the bottom). Bubbles and hint arrows ask it for a clear spot near
// what they point at.
#include <cstdint>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace eng {
class GameObject;
class RectTransform;
class SpriteRenderer;
}  // namespace eng

namespace game {

class CharacterController;

// An axis-aligned box in world units; an empty one (min == max) overlaps nothing.
struct BoardBox {
  eng::Vec2 min, max;
  bool Empty() const { return !(min.x < max.x && min.y < max.y); }
  // The shared area with `o` (0 when apart or touching).
  float Overlap(const BoardBox& o) const;
  bool Inside(const BoardBox& outer) const;
  BoardBox Union(const BoardBox& o) const;
};

// Something else on the board an open bubble keeps clear of: a prop or a sign standing on the board, a
// hint's arrow or star and the seat it points at. It counts while its object is active in the current
// level's world. Features above the puzzle put it on what they draw; the bubble only reads it.
class BoardMark : public eng::Component {
 public:
  std::vector<eng::Ref<eng::SpriteRenderer>> pictures;  // kept clear where they are drawn
  // Screen pictures (a tutorial's pointing hand and what it points at), kept clear where they show
  // over the board (while active in the hierarchy).
  std::vector<eng::Ref<eng::RectTransform>> screenPictures;
  float screenPadding = 0;      // pixels added on every side of each screen picture (its bob, its swing)
  std::vector<BoardBox> boxes;  // world units, upright, relative to the position of `follows`
  eng::Ref<eng::GameObject> follows;  // what `boxes` move with; this mark's own object when empty
  // Appends the boxes of the pictures (those drawn at some size), of the screen pictures and of
  // `boxes`, in the world.
  void AddBoxes(std::vector<BoardBox>& out) const;
  // Open bubbles that cover this mark now (it was just put down or moved) are placed again.
  void MoveBubblesOff() const;
};

namespace board_space {

// The part of a character that must stay readable, its face, status badge and name tag: x -0.55..0.55,
// y 0.15..1.3 above the feet (the head of a passenger one row in front reaches 0.14), turned with it.
BoardBox ReadablePart(const CharacterController& character);
// The readable parts of every shown character of the current level and the boxes of every open bubble
// but the one of `skipBubbleOf` (may be null).
std::vector<BoardBox> KeepClear(const CharacterController* skipBubbleOf);
// What an open bubble of `speaker` keeps clear of: KeepClear(speaker), then every active BoardMark's
// boxes.
std::vector<BoardBox> BubbleKeepClear(const CharacterController* speaker);
// BubbleKeepClear(speaker) without the boxes that share no area with `within`, in the same order.
std::vector<BoardBox> BubbleKeepClear(const CharacterController* speaker, const BoardBox& within);
// Appends every active BoardMark's boxes of the current level's world.
void AddMarks(std::vector<BoardBox>& out);
// KeepClear(skipBubbleOf) without the boxes that share no area with `within`, in the same order, from
// the current level's kept space (what lies near `within` and what moved since, not every passenger).
// Debug builds compare it with the whole list and log an error "the kept space missed a change".
std::vector<BoardBox> KeepClear(const CharacterController* skipBubbleOf, const BoardBox& within);
// The drawn pictures of the current level's free seats in play (those a drop may take) that share area
// with `within`, in the level's seat order: open board a bubble had rather not cover.
std::vector<BoardBox> EmptySeats(const BoardBox& within);
// The part of the screen the board owns: the camera's view without the HUD and the banner.
BoardBox Playfield();
// The summed overlap of `box` with `keepClear`.
float Covered(const BoardBox& box, const std::vector<BoardBox>& keepClear);

// `boxes` bucketed by cell of a uniform grid over `area`, for many Covered questions about boxes inside
// `area`: each visits only the boxes that share a cell with it, and sums them in their order in `boxes`.
// The others overlap nothing of it and add nothing, so every sum is exactly Covered(box, boxes).
class CoverGrid {
 public:
  CoverGrid(const std::vector<BoardBox>& boxes, const BoardBox& area, float cell = 1.f);
  float Covered(const BoardBox& box) const;
  // Covered(box) when that is at most `limit`; otherwise some number above `limit` (the sum is not
  // finished once one box alone covers more). `hint` (may be null) names a box to try first and is set
  // to the one that covered more: neighbouring questions are mostly settled by the same box.
  float CoveredUpTo(const BoardBox& box, float limit, uint32_t* hint = nullptr) const;

 private:
  // Visits the index of every box sharing a cell with `box`, once each, in no particular order, until
  // `visit` answers false.
  template <class F>
  void ForEachNear(const BoardBox& box, F&& visit) const;
  int Column(float x) const;
  int Row(float y) const;
  const std::vector<BoardBox>& boxes_;
  eng::Vec2 origin_;
  float cell_;
  int columns_ = 0, rows_ = 0;
  std::vector<uint32_t> start_;         // cell k's entries are entries_[start_[k] .. start_[k + 1])
  std::vector<uint32_t> entries_;       // box indices, ascending within a cell
  mutable std::vector<uint32_t> seen_;  // per box: the question that last took it
  mutable std::vector<uint32_t> picked_;
  mutable uint32_t question_ = 0;
};

// Plain sums (every box of the list) for every bubble placement instead of the grid: for tests that
// compare the two.
void SetPlainCover(bool plain);
bool PlainCover();

}  // namespace board_space

}  // namespace game
