// Every authored level, played through the runner by its stored solution, clears with its set pieces at
// work; the next level follows with its countdown; progress survives a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Content.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "support/RunGame.hpp"

using testsupport::RunGame;

namespace {

// Levels come back in play order, and the tests rely on it: index i is played as level i + 1. A
// file that does not load is left out and its problem kept, so the check at the end fails the test
// while the caller still gets the levels that did load.
std::vector<game::LevelFile> AuthoredLevels() {
  std::vector<game::LevelProblem> problems;
  auto people = game::LoadPeople(eng::Content::Path("people.json"), problems);
  std::vector<std::string> files;
  game::LoadLevelOrder(eng::Content::Path("levels"), files, problems);
  std::vector<game::LevelFile> levels;
  for (auto& f : files) {
    game::LevelFile level;
    if (game::LoadLevelFile(f, people, level, problems)) levels.push_back(level);
  }
  EXPECT_TRUE(problems.empty()) << game::FormatProblems(problems);
  return levels;
}

// What a set piece shows once its level has been cleared by the solution and the scenery has settled.
void ExpectSetPieceWorked(const game::SetPieceDef& def, const nlohmann::json& state) {
  SCOPED_TRACE(def.kind + " " + def.id);
  const nlohmann::json* piece = nullptr;
  for (const auto& p : state["setPieces"])
    if (p["id"] == def.id) piece = &p;
  // A failed ASSERT returns from this helper alone, so the caller still checks the level's other
  // set pieces.
  ASSERT_NE(piece, nullptr) << state["setPieces"].dump();
  const nlohmann::json& p = *piece;
  EXPECT_EQ(p["kind"], def.kind);
  if (def.kind == "TaxiMoveOut") {
    EXPECT_EQ(p["left"], true) << "the taxi drives off once its area completes";
    EXPECT_FALSE(p["passengers"].empty()) << "and takes its passengers along";
  } else if (def.kind == "CharacterSpawner") {
    EXPECT_EQ(p["fired"], true);
    EXPECT_EQ(p["released"], nlohmann::json(def.charactersToSpawn));
  } else if (def.kind == "TrainMoveOnlySeated") {
    // The solution seats every rider happy well before the train's time: it leaves full at once.
    EXPECT_EQ(p["left"], true);
    EXPECT_EQ(p["passengers"].size(), def.seatControllers.size());
  } else if (def.kind == "LevelCompletionAnimator") {
    EXPECT_GE(p["steps"].get<int>(), 1) << "the turntable turns once per completed area";
    EXPECT_NE(p["angle"].get<double>(), 0.0);
  } else if (def.kind == "AreaDependencyManager") {
    for (const auto& link : p["links"]) {
      EXPECT_GE(link["fired"].get<int>(), 1) << link.dump();
      // A link with a null target only has to have fired; active is compared just where there is a
      // target.
      if (!link["target"].is_null()) {
        EXPECT_EQ(link["active"], true) << link.dump();
      }
    }
  } else if (def.kind == "AreaCompletionTracker3D") {
    std::string expected = def.textFormat;
    const std::string remaining = std::to_string(def.totalAreasInLevel - int(p["counted"].size()));
    // With 3 areas in the level and 2 counted, each placeholder becomes 1. The 11 is the length of
    // "{remaining}", and the loop ends because the number put in cannot contain the placeholder
    // again.
    for (size_t at = expected.find("{remaining}"); at != std::string::npos; at = expected.find("{remaining}"))
      expected.replace(at, 11, remaining);
    EXPECT_FALSE(p["counted"].empty());
    if (!def.displayText.empty()) {
      EXPECT_EQ(p["text"], expected);
    }
  }
}

std::string SolutionScript(const game::LevelFile& level) {
  std::string s;
  // Each drop ends in a newline, which the test below needs to split the script after its first
  // line.
  for (auto& [character, seat] : level.solution) s += "drop " + character + " " + seat + "\n";
  return s;
}

}  // namespace

// All levels are played in one run, so each one is reached by winning and claiming the one before
// it. The script asks for three states per level (before the first drop, 0.2 s after the last one,
// and 4 s later) and one more after the last claim.
TEST(AuthoredLevels, EveryLevelClearsWithItsSolutionAndTheNextOneFollows) {
  auto levels = AuthoredLevels();
  ASSERT_GE(levels.size(), 8u);
  // No advertisements: the app-open one after each claim would cover the next level.
  std::string script = "ads nofill\n";
  for (size_t i = 0; i < levels.size(); ++i) {
    script += "wait 2.5\nstate\n";
    std::string solution = SolutionScript(levels[i]);
    if (i == 1) {
      // Level 2 teaches the time booster once the countdown runs: the player follows the step.
      const size_t firstDrop = solution.find('\n') + 1;
      // For a solution of two drops the order becomes: wait 2, first drop, wait 0.5, booster
      // click, second drop. The cut lies just past the first newline, so no script line is split.
      solution = "wait 2\n" + solution.substr(0, firstDrop) + "wait 0.5\nclick timeBoosterButton\n" +
                 solution.substr(firstDrop);
    }
    script += solution + "wait 0.2\nstate\nwait 4\nstate\nclick buttonClaim\nwait 3.5\n";
  }
  script += "wait 2.5\nstate\n";
  auto run = RunGame(script, "--data-dir " + testsupport::TempDir("levels"));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto states = run.All("levelId");
  // Eight levels give 25 states, level i owning 3i to 3i + 2. The check is fatal because the
  // indexing below depends on that layout.
  ASSERT_EQ(states.size(), levels.size() * 3 + 1);
  for (size_t i = 0; i < levels.size(); ++i) {
    const auto& before = states[3 * i];
    const auto& after = states[3 * i + 1];
    const auto& settled = states[3 * i + 2];
    SCOPED_TRACE(levels[i].levelId);
    EXPECT_EQ(before["levelId"], levels[i].levelId);
    EXPECT_EQ(before["level"], int(i) + 1);
    EXPECT_FALSE(before["isLevelStart"]) << "the countdown waits for the first touch";
    EXPECT_EQ(after["isLevelComplete"], true) << after.dump();
    for (auto& c : after["characters"]) EXPECT_EQ(c["emotion"], "Happy") << c.dump();
    EXPECT_TRUE(after["log"].empty()) << after["log"].dump();
    EXPECT_EQ(settled["setPieces"].size(), levels[i].setPieces.size());
    for (const auto& def : levels[i].setPieces) ExpectSetPieceWorked(def, settled);
  }
  // Level 1 is untimed; the next ones count down from their own limit.
  EXPECT_TRUE(states[0]["timeLeft"].is_null());
  // Index 3 is level 2 before its first drop. The whole limit is still there after the 2.5 s wait
  // because the countdown has not started.
  EXPECT_FLOAT_EQ(states[3]["timeLeft"].get<float>(), levels[1].timeLimit);
  // After the last authored layout the replay order starts.
  EXPECT_EQ(states.back()["level"], int(levels.size()) + 1);
}

TEST(AuthoredLevels, ProgressSurvivesARestart) {
  auto levels = AuthoredLevels();
  std::string flags = "--data-dir " + testsupport::TempDir("restart");
  // The shared data folder is all that links the two runs. This one quits without claiming, so the
  // level 2 seen after the restart comes from the win itself.
  auto first = RunGame("wait 2.5\n" + SolutionScript(levels[0]) + "wait 3\nquit\n", flags);
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  auto again = RunGame("wait 2.5\nstate\n", flags);
  auto s = again.First("levelId");
  ASSERT_FALSE(s.is_null()) << again.errors;
  EXPECT_EQ(s["level"], 2);
  EXPECT_EQ(s["levelId"], levels[1].levelId);
}

TEST(AuthoredLevels, ALevelWithAWrongIdIsLeftOutWithAMessageNamingTheFileAndTheField) {
  std::string dir = testsupport::TempDir("broken");
  std::string text;
  ASSERT_TRUE(eng::Content::ReadFile(eng::Content::Path("levels/level02.json"), text));
  auto at = text.find("\"character\": \"");
  ASSERT_NE(at, std::string::npos);
  // The searched text is 14 characters long up to and including the opening quote, so the prefix
  // lands inside the value: "ana" would become "nobody_ana". The message expected below stops
  // after the prefix and so holds for any name.
  text.insert(at + 14, "nobody_");
  std::filesystem::copy_file(eng::Content::Path("levels/level01.json"), dir + "/one.json");
  std::ofstream(dir + "/two.json") << text;
  std::ofstream(dir + "/order.json") << R"(["one.json", "two.json"])";

  auto run = RunGame("wait 2.5\nstate\nclick NoticeOk\nstate\n", "--levels " + dir + " --data-dir " + dir);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find(dir + "/two.json: $.requirements[0].character: unknown character 'nobody_"),
            std::string::npos)
      << run.errors;
  auto states = run.All("levelId");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["levelId"], "level01") << "the good level still plays";
  EXPECT_TRUE(run.First("error").is_null()) << "the notice had its OK button";
}
