#pragma once
// The wish rules of play over plain indices: whether one wish holds with everyone where they sit. The
// level container judges every drop with this, and the level solver judges every seating it finds with
// it, so play and the solver can never disagree about what clears a level.
#include <vector>

#include "game/data/Enums.hpp"

namespace game::wishes {

// An index that refers to nothing: an unseated character, a seat without an area, a target that is gone.
inline constexpr int kNone = -1;

struct SeatSpot {
  int area = kNone;  // index into Board::areaSeats, or kNone
  int row = 0;
  int col = 0;
};

struct Board {
  std::vector<SeatSpot> seats;
  std::vector<std::vector<int>> areaSeats;  // every area's seat list, as its area holds it
};

// One wish; its target lists keep their length even when an entry is kNone (a list with only gone
// entries is still a list in force that nothing satisfies).
struct Wish {
  int character = kNone;
  WishType type = WishType::Special;
  std::vector<int> targetCharacters;
  std::vector<int> targetSeats;
  std::vector<int> targetAreas;
};

// Who sits where, seen from both sides (they agree whenever seats are taken through the rules of play).
struct Seating {
  std::vector<int> seatOf;      // per character: its seat, or kNone
  std::vector<int> occupantOf;  // per seat: its occupant, or kNone
};

// Same area, one grid step apart along a row or a column.
bool AreSeatsAdjacent(const Board& board, int seatA, int seatB);

// Unseated characters fail every wish. In-seats, in-areas and near-one (a target seated beside, same
// area) combine per wish type; NextToAll is content with one target beside; Alone wants nobody else in
// the area; a wish type outside the five holds.
bool IsWishSatisfied(const Board& board, const Wish& wish, const Seating& seating);

}  // namespace game::wishes
