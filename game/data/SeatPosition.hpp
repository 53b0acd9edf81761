#pragma once
// A seat's cell on its area's grid. Only differences between two seats of the same area matter.
namespace game {

struct SeatPosition {
  int row = 0;
  int col = 0;
  constexpr bool operator==(const SeatPosition&) const = default;
};

}  // namespace game
