#include "game/data/WishRules.hpp"

#include <cstdlib>

namespace game::wishes {

namespace {

bool ValidSeat(const Board& board, int seat) {
  return seat >= 0 && seat < static_cast<int>(board.seats.size());
}

}  // namespace

bool AreSeatsAdjacent(const Board& board, int seatA, int seatB) {
  if (!ValidSeat(board, seatA) || !ValidSeat(board, seatB)) return false;
  const SeatSpot& a = board.seats[seatA];
  const SeatSpot& b = board.seats[seatB];
  if (a.area != b.area) return false;
  const int dr = a.row - b.row;
  const int dc = a.col - b.col;
  if (dr == 0) return dc == 1 || dc == -1;
  if (dc == 0) return dr == 1 || dr == -1;
  return false;
}

bool IsWishSatisfied(const Board& board, const Wish& wish, const Seating& seating) {
  const int c = wish.character;
  if (c < 0 || c >= static_cast<int>(seating.seatOf.size())) return false;
  const int s = seating.seatOf[c];
  if (!ValidSeat(board, s)) return false;
  const int a = board.seats[s].area;

  bool inSeats = false;
  for (int seat : wish.targetSeats)
    if (seat != kNone && seat == s) inSeats = true;
  bool inAreas = false;
  for (int area : wish.targetAreas)
    if (area != kNone && area == a) inAreas = true;
  bool nearOne = false;
  for (int target : wish.targetCharacters) {
    if (target < 0 || target >= static_cast<int>(seating.seatOf.size())) continue;
    const int ts = seating.seatOf[target];
    if (ValidSeat(board, ts) && board.seats[ts].area == a && AreSeatsAdjacent(board, s, ts)) nearOne = true;
  }

  switch (wish.type) {
    case WishType::Alone:
      if (a < 0 || a >= static_cast<int>(board.areaSeats.size())) return true;
      for (int seat : board.areaSeats[a]) {
        if (seat < 0 || seat >= static_cast<int>(seating.occupantOf.size())) continue;
        const int occupant = seating.occupantOf[seat];
        if (occupant != kNone && occupant != c) return false;
      }
      return true;
    case WishType::NextTo:
      return inSeats || inAreas || nearOne;
    case WishType::NotNextTo:
      return !inSeats && !inAreas && !nearOne;
    case WishType::Special:
      return true;
    case WishType::NextToAll:
      return (wish.targetSeats.empty() || inSeats) && (wish.targetAreas.empty() || inAreas) &&
             (wish.targetCharacters.empty() || nearOne);
  }
  return true;  // a wish type outside the five counts as satisfied
}

}  // namespace game::wishes
