// Every authored level, played through the runner by its stored solution, clears; the next level
// follows with its countdown; progress survives a restart.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Content.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "support/RunGame.hpp"

using testsupport::RunGame;

namespace {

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

std::string SolutionScript(const game::LevelFile& level) {
  std::string s;
  for (auto& [character, seat] : level.solution) s += "drop " + character + " " + seat + "\n";
  return s;
}

}  // namespace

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
      solution = "wait 2\n" + solution.substr(0, firstDrop) + "wait 0.5\nclick timeBoosterButton\n" +
                 solution.substr(firstDrop);
    }
    script += solution + "wait 0.2\nstate\nwait 4\nclick buttonClaim\nwait 3.5\n";
  }
  script += "wait 2.5\nstate\n";
  auto run = RunGame(script, "--data-dir " + testsupport::TempDir("levels"));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto states = run.All("levelId");
  ASSERT_EQ(states.size(), levels.size() * 2 + 1);
  for (size_t i = 0; i < levels.size(); ++i) {
    const auto& before = states[2 * i];
    const auto& after = states[2 * i + 1];
    SCOPED_TRACE(levels[i].levelId);
    EXPECT_EQ(before["levelId"], levels[i].levelId);
    EXPECT_EQ(before["level"], int(i) + 1);
    EXPECT_FALSE(before["isLevelStart"]) << "the countdown waits for the first touch";
    EXPECT_EQ(after["isLevelComplete"], true) << after.dump();
    for (auto& c : after["characters"]) EXPECT_EQ(c["emotion"], "Happy") << c.dump();
    EXPECT_TRUE(after["log"].empty()) << after["log"].dump();
  }
  // Level 1 is untimed; the next ones count down from their own limit.
  EXPECT_TRUE(states[0]["timeLeft"].is_null());
  EXPECT_FLOAT_EQ(states[2]["timeLeft"].get<float>(), levels[1].timeLimit);
  // After the last authored layout the replay order starts.
  EXPECT_EQ(states.back()["level"], int(levels.size()) + 1);
}

TEST(AuthoredLevels, ProgressSurvivesARestart) {
  auto levels = AuthoredLevels();
  std::string flags = "--data-dir " + testsupport::TempDir("restart");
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
