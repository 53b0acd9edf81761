#pragma once
// What the level checker and the content tests build on the solver: the designers' difficulty
// tolerance along the play order, warnings about a solved level, and storing a found solution in a
// level file.
#include <string>
#include <utility>
#include <vector>

#include "game/data/ContentProblem.hpp"
#include "game/data/LevelFile.hpp"
#include "game/solver/LevelSolver.hpp"

namespace game::solver {

// Beside order.json: {"tolerance": 0.4} lets a level's difficulty fall below the previous level's by at
// most that fraction of it (a breather); without the file nothing may fall.
inline constexpr const char* kDifficultyFile = "difficulty.json";

struct DifficultyRules {
  double tolerance = 0.0;
  bool Allows(long previous, long next) const {
    return static_cast<double>(next) >= static_cast<double>(previous) * (1.0 - tolerance);
  }
  std::string Describe() const;
};

// Reads DIR/difficulty.json when it exists; a broken one is reported and leaves the defaults.
void LoadDifficultyRules(const std::string& dir, DifficultyRules& rules, std::vector<LevelProblem>& problems);

// About two seconds per drop for a quick player.
inline constexpr float kSecondsPerDrop = 2.f;
// A puzzle whose binding passengers have more clearing seatings than this is loose.
inline constexpr int kLooseSeatings = 12;

// Things a designer should look at in a level that can be cleared: a stored solution longer than needed,
// a time limit under twice a quick player's time, a loose puzzle.
std::vector<std::string> LevelWarnings(const LevelFile& level, const PuzzleModel& model,
                                       const SolveResult& solved);

// Writes `drops` as the `solution` of the level file at `path`, keeping the rest of the text as it is.
// Only for a file without a solution (or with an empty one). False with `error` set otherwise.
bool WriteSolution(const std::string& path, const PuzzleModel& model,
                   const std::vector<std::pair<int, int>>& drops, std::string& error);

}  // namespace game::solver
