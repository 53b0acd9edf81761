#pragma once
// The hint booster's star: where the level solver's clearing seating from the current board puts the
// hinted passenger, keeping everyone who already sits well where they are. When the board cannot be
// cleared that way, the star goes on the passenger who must move (the first of them whose move makes the
// board clearable again).
#include "engine/core/Object.hpp"

namespace game {

class CharacterController;
class LevelContainer;
class SeatController;

struct SolverStar {
  eng::Ref<SeatController> seat;           // the seat the hinted passenger belongs on, or empty
  eng::Ref<CharacterController> mustMove;  // or the passenger who has to move first, or empty
};

// Solves the board as it stands now (a few milliseconds at most for the largest levels).
SolverStar FindSolverStar(const LevelContainer& level, const CharacterController* hinted);

}  // namespace game
