/*
 * Answers wish and adjacency questions about board indices, passing wishes to the shared Holds
 * template through an IndexView.
 */
#include "game/data/WishRules.hpp"

namespace game::wishes {

bool AreSeatsAdjacent(const Board& board, int seatA, int seatB) {
  const IndexView v(board, Seating{});
  // The IsSeat checks must come first, because AreaOf, Row and Col index the board without a range
  // check.
  if (!v.IsSeat(seatA) || !v.IsSeat(seatB) || v.AreaOf(seatA) != v.AreaOf(seatB)) return false;
  return IsGridStep(v.Row(seatA), v.Col(seatA), v.Row(seatB), v.Col(seatB));
}

bool IsWishSatisfied(const Board& board, const Wish& wish, const Seating& seating, Reading reading) {
  return Holds(IndexView(board, seating), wish.type, wish.character, wish.targetCharacters, wish.targetSeats,
               wish.targetAreas, reading);
}

}  // namespace game::wishes
