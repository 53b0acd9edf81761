#pragma once
// The level solver: from a level's board and wishes alone it decides whether the level can be cleared,
// finds a clearing seating and a sequence of drops that reaches it, counts the clearing seatings up to a
// cap, and rates how much reasoning the level takes.
//
// The wishes become clauses over "character c sits on seat s" (adjacency, exclusion, areas, alone, one
// seat per character and one character per seat) and a clause-learning search decides them. At every
// propagation fixpoint a matching check proves that the passengers still fit the seats left to them
// (and that those who want to be alone still fit the areas), so counting arguments that plain clause
// learning would need exponential time for are settled at once. Every seating the search finds is judged
// again by the wish rules of play (game/data/WishRules), so play and the solver cannot disagree.
//
// Set pieces are part of the model: passengers of a spawner exist only once its trigger area has been
// complete (full, everyone in it happy); a taxi that leaves when its area completes takes that area's
// seats and passengers out of play, so it must leave full of the passengers it finally holds and none of
// them may be one it releases. Trains, turntables and linked objects change nothing of the rules.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/data/WishRules.hpp"
#include "game/solver/Sat.hpp"

namespace game {
struct LevelFile;
}

namespace game::solver {

struct PuzzleModel {
  wishes::Board board;
  std::vector<wishes::Wish> wishes;
  std::vector<std::string> characterIds;  // index -> the level's id (names in messages and solutions)
  std::vector<std::string> seatIds;
  std::vector<std::string> areaIds;
  std::vector<bool> startsActive;  // false: waits for a spawner

  // A spawner: `characters` come into play once `triggerArea` has been complete.
  struct Release {
    int triggerArea = wishes::kNone;
    std::vector<int> characters;
  };
  std::vector<Release> releases;
  std::vector<int> leavingAreas;  // areas driven off when complete (taxis), with everyone in them

  int CharacterCount() const { return static_cast<int>(characterIds.size()); }
  int SeatCount() const { return static_cast<int>(board.seats.size()); }
};

// The board and wishes of a level file that loaded without problems.
PuzzleModel BuildPuzzleModel(const LevelFile& level);

struct SolveOptions {
  // Count clearing seatings exactly up to this many, then report "more" (0: only decide and find one;
  // the search then skips seatings that are mirror images of others, see BreakSymmetries).
  int countCap = 1000;
  // Per character, a seat it must keep (wishes::kNone: free); empty for none. Used by hints, which solve
  // from the current board without moving anyone already seated well.
  std::vector<int> keepSeat;
  // Whether to count the seatings of everyone and rate the difficulty as well (only the binding
  // passengers' seatings are counted without it).
  bool countEveryone = true;
  bool rate = true;
  // Gives up after this many conflicts (<0: never).
  long conflictBudget = -1;
};

struct SolveResult {
  bool solvable = false;
  bool gaveUp = false;                     // the conflict budget ran out before an answer
  std::vector<int> seatOf;                 // the clearing seating found: per character a seat or kNone
  std::vector<std::pair<int, int>> drops;  // (character, seat) in order; reaches seatOf
  // Distinct clearing seatings of everyone, and of the passengers whose wishes bind (Special and wishless
  // passengers set aside); "more" when the cap was reached.
  int seatings = 0;
  bool seatingsMore = false;
  int bindingSeatings = 0;
  bool bindingMore = false;
  // How much a player has to reason out (0 unless counting): the deduction rounds and guesses of a
  // player-like search over each passenger's possible seats that finds a clearing seating and shows the
  // binding passengers have no other. Forced chains of deductions and guesses both raise it.
  long difficulty = 0;
  SatStats stats;  // of the deciding search
  // Seatings the search found that the rules of play reject; always empty unless the encoding is wrong.
  std::vector<std::string> disagreements;
};

SolveResult SolvePuzzle(const PuzzleModel& model, const SolveOptions& options = {});

// SolvePuzzle in bounded pieces, for work that must not hold a frame (the level editor's panel and its
// search for a wish): each Step runs at most `searches` searches of the solver (each finds a seating or
// shows there is none left) or the rating; once Step returns false, Result() is what SolvePuzzle
// answers. `model` must outlive it.
class PuzzleSolve {
 public:
  PuzzleSolve(const PuzzleModel& model, const SolveOptions& options = {});
  ~PuzzleSolve();
  PuzzleSolve(const PuzzleSolve&) = delete;
  PuzzleSolve& operator=(const PuzzleSolve&) = delete;
  // True while more is left.
  bool Step(long searches);
  const SolveResult& Result() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

// The wish rules of play over a whole seating: every wish holds (occupants taken from seatOf).
bool ClearsLevel(const PuzzleModel& model, const std::vector<int>& seatOf);

}  // namespace game::solver
