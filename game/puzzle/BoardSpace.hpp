#pragma once
// Where things may go on the board without covering what a player must read: every passenger's face and
// name tag, the open bubbles, and the screen's own furniture (the HUD at the top, the banner at the
// bottom). Bubbles and hint arrows ask it for a clear spot near what they point at.
#include <vector>

#include "engine/core/Math.hpp"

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

namespace board_space {

// The part of a character that must stay readable, its face, status badge and name tag: x -0.55..0.55,
// y 0.15..1.3 above the feet (the head of a passenger one row in front reaches 0.14), turned with it.
BoardBox ReadablePart(const CharacterController& character);
// The readable parts of every shown character of the current level and the boxes of every open bubble
// but the one of `skipBubbleOf` (may be null).
std::vector<BoardBox> KeepClear(const CharacterController* skipBubbleOf);
// The part of the screen the board owns: the camera's view without the HUD and the banner.
BoardBox Playfield();
// The summed overlap of `box` with `keepClear`.
float Covered(const BoardBox& box, const std::vector<BoardBox>& keepClear);

}  // namespace board_space

}  // namespace game
