#pragma once
// The wish rules: whether one wish holds with everyone where they sit. This is the one place the rules
// are written. The level container judges every drop with them, the level solver and the level check
// judge their seatings with them, and the hint judges the board as it stands and every seat it might
// offer with them, so no two parts of the game can disagree about what a wish asks.
//
// The rules read a board through a view (SeatingView below): the indices of Board and Seating for play,
// the solver and the level check; the live board, with one passenger supposed on a seat, for the hint.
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

// The two points where the hint reads a wish more strictly than play does: it offers a seat only where
// a NextToAll wish holds whole, and it never counts a wish it does not know as held.
struct Reading {
  bool everyTargetBeside;  // NextToAll: every target character must sit beside (play: one is enough)
  bool unknownHolds;       // a wish type outside the five holds (play) or never does (the hint)
};
inline constexpr Reading kPlay{false, true};
inline constexpr Reading kHint{true, false};

// One grid step apart along a row or a column (a seat is not a step from itself).
constexpr bool IsGridStep(int rowA, int colA, int rowB, int colB) {
  const int dr = rowA - rowB;
  const int dc = colA - colB;
  if (dr == 0) return dc == 1 || dc == -1;
  if (dc == 0) return dr == 1 || dr == -1;
  return false;
}

// What the rules ask of a view. A view names characters, seats and areas by ids of its own (indices,
// object pointers); ids compare with ==. Target lists and an area's seat list hold entries that the
// view turns into ids.
//   CharacterId        the type of a character's id (the wisher is given as one)
//   SeatOf(character)  its seat, or a seat id for which IsSeat is false (unseated, unknown)
//   AreaOf(seat), Row(seat), Col(seat), OccupantOf(seat)   asked only of a seat that IsSeat
//   IsArea(area)       a known area (one SeatsOf may be asked about)
//   IsCharacter(character)   someone, not nobody
//   SeatsOf(area)      a range of seat entries
//   Character(entry), Seat(entry), Area(entry)   a list entry as an id
//
// Unseated characters fail every wish. In-seats, in-areas and beside (a target seated one grid step away
// in the same area) combine per wish type; Alone wants nobody else in the area (true on a seat with no
// known area); Special holds; an empty target list imposes nothing.
template <class View, class Characters, class Seats, class Areas>
bool Holds(const View& v, WishType type, const typename View::CharacterId& wisher,
           const Characters& targetCharacters, const Seats& targetSeats, const Areas& targetAreas,
           Reading reading = kPlay);

// The view over Board and Seating: indices, range-checked.
class IndexView {
 public:
  using CharacterId = int;

  IndexView(const Board& board, const Seating& seating) : board_(board), seating_(seating) {}

  int SeatOf(int character) const {
    return character >= 0 && character < static_cast<int>(seating_.seatOf.size()) ? seating_.seatOf[character]
                                                                                  : kNone;
  }
  bool IsSeat(int seat) const { return seat >= 0 && seat < static_cast<int>(board_.seats.size()); }
  int AreaOf(int seat) const { return board_.seats[seat].area; }
  int Row(int seat) const { return board_.seats[seat].row; }
  int Col(int seat) const { return board_.seats[seat].col; }
  int OccupantOf(int seat) const {
    return seat >= 0 && seat < static_cast<int>(seating_.occupantOf.size()) ? seating_.occupantOf[seat]
                                                                            : kNone;
  }
  bool IsArea(int area) const { return area >= 0 && area < static_cast<int>(board_.areaSeats.size()); }
  static bool IsCharacter(int character) { return character != kNone; }
  const std::vector<int>& SeatsOf(int area) const { return board_.areaSeats[area]; }
  static int Character(int entry) { return entry; }
  static int Seat(int entry) { return entry; }
  static int Area(int entry) { return entry; }

 private:
  const Board& board_;
  const Seating& seating_;
};

// Same area, one grid step apart along a row or a column.
bool AreSeatsAdjacent(const Board& board, int seatA, int seatB);

// The rules as play reads them (kPlay: NextToAll is content with one target beside, a wish type outside
// the five holds), or as `reading` says.
bool IsWishSatisfied(const Board& board, const Wish& wish, const Seating& seating, Reading reading = kPlay);

// ---- the rules

template <class View, class Characters, class Seats, class Areas>
bool Holds(const View& v, WishType type, const typename View::CharacterId& wisher,
           const Characters& targetCharacters, const Seats& targetSeats, const Areas& targetAreas,
           Reading reading) {
  const auto s = v.SeatOf(wisher);
  if (!v.IsSeat(s)) return false;
  const auto a = v.AreaOf(s);
  const bool knownArea = v.IsArea(a);

  const auto inSeats = [&] {
    for (const auto& entry : targetSeats)
      if (v.Seat(entry) == s) return true;
    return false;
  };
  const auto inAreas = [&] {
    if (!knownArea) return false;
    for (const auto& entry : targetAreas)
      if (v.Area(entry) == a) return true;
    return false;
  };
  const auto beside = [&](const auto& entry) {
    const auto ts = v.SeatOf(v.Character(entry));
    return v.IsSeat(ts) && v.AreaOf(ts) == a && IsGridStep(v.Row(s), v.Col(s), v.Row(ts), v.Col(ts));
  };
  const auto besideOne = [&] {
    for (const auto& entry : targetCharacters)
      if (beside(entry)) return true;
    return false;
  };
  const auto besideEvery = [&] {
    for (const auto& entry : targetCharacters)
      if (!beside(entry)) return false;
    return true;
  };

  switch (type) {
    case WishType::Alone:
      if (!knownArea) return true;
      for (const auto& entry : v.SeatsOf(a)) {
        const auto seat = v.Seat(entry);
        if (!v.IsSeat(seat)) continue;
        const auto occupant = v.OccupantOf(seat);
        if (v.IsCharacter(occupant) && !(occupant == wisher)) return false;
      }
      return true;
    case WishType::NextTo:
      return inSeats() || inAreas() || besideOne();
    case WishType::NotNextTo:
      return !inSeats() && !inAreas() && !besideOne();
    case WishType::Special:
      return true;
    case WishType::NextToAll:
      return (targetSeats.empty() || inSeats()) && (targetAreas.empty() || inAreas()) &&
             (targetCharacters.empty() || (reading.everyTargetBeside ? besideEvery() : besideOne()));
  }
  return reading.unknownHolds;
}

}  // namespace game::wishes
