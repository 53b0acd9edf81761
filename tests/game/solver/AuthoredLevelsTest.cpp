// Every authored level as the solver sees it: it can be cleared from its wishes alone, from level 4 on it
// is a real puzzle (a handful of seatings of the passengers whose wishes bind, at most), its stored
// solution clears it, its time limit leaves a quick player twice the time the shortest sequence needs, and
// every set piece is at work in some level of the order.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Content.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/solver/LevelCheck.hpp"
#include "game/solver/LevelSolver.hpp"
#include "game/solver/LevelTools.hpp"

namespace {

constexpr int kHandful = 4;
constexpr std::size_t kFirstPuzzle = 3;  // index of level 4: levels 1 to 3 teach the game

TEST(AuthoredLevelsSolved, EveryLevelIsAPuzzleWithItsSolutionAndRoomOnTheClock) {
  std::vector<game::LevelProblem> problems;
  auto people = game::LoadPeople(eng::Content::Path("people.json"), problems);
  std::vector<std::string> files;
  game::LoadLevelOrder(eng::Content::Path("levels"), files, problems);
  game::solver::DifficultyRules rules;
  game::solver::LoadDifficultyRules(eng::Content::Path("levels"), rules, problems);
  ASSERT_TRUE(problems.empty()) << game::FormatProblems(problems);
  ASSERT_EQ(files.size(), 41u) << "the level navigation plays 41 layouts";
  long previous = -1;
  std::size_t most = 0;
  std::set<std::string> kinds;
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    game::LevelFile level;
    ASSERT_TRUE(game::LoadLevelFile(files[i], people, level, problems)) << game::FormatProblems(problems);
    game::CheckLevelSolution(level, problems);
    game::CheckLevelWords(level, problems);  // the texts name only colours and areas the board shows
    EXPECT_TRUE(problems.empty()) << game::FormatProblems(problems);
    problems.clear();
    const auto model = game::solver::BuildPuzzleModel(level);
    const auto solved = game::solver::SolvePuzzle(model);
    ASSERT_TRUE(solved.solvable);
    EXPECT_TRUE(solved.disagreements.empty());
    if (i >= kFirstPuzzle) {
      EXPECT_LE(solved.bindingSeatings, kHandful);
      EXPECT_FALSE(solved.bindingMore);
    }
    if (previous >= 0) {
      EXPECT_TRUE(rules.Allows(previous, solved.difficulty)) << previous << " -> " << solved.difficulty;
    }
    previous = solved.difficulty;
    if (level.timeLimit != -1.f) {
      EXPECT_GE(level.timeLimit,
                2.f * game::solver::kSecondsPerDrop * static_cast<float>(solved.drops.size()));
    }
    EXPECT_LE(level.solution.size(), solved.drops.size()) << "the stored solution is a shortest one";
    most = std::max(most, level.characters.size());
    for (const auto& piece : level.setPieces) kinds.insert(piece.kind);
  }
  EXPECT_GE(most, 16u);
  for (const char* kind : game::kSetPieceKinds) EXPECT_TRUE(kinds.count(kind)) << kind << " is in no level";
}

}  // namespace
