// levelcheck as a designer uses it: a level that cannot be cleared is named with a non-zero exit, a
// level without a stored solution is solved (and --write stores the solution, which then checks), and a
// folder whose difficulty falls by more than its tolerance is refused.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/Content.hpp"
#include "support/RunGame.hpp"

namespace {

using nlohmann::json;

// The tool's exit code with stdout and stderr as one text. An exitCode of -1 means the command
// could not be started or did not exit normally, which also counts as non-zero, so the tests that
// expect a refusal look for its message in out as well.
struct ToolRun {
  int exitCode = -1;
  std::string out;
};

// The arguments go to the shell unquoted. That lets one string such as "--write --levels " plus a
// folder carry several arguments, and it means a folder path must hold no spaces or shell
// characters. popen captures stdout alone, so 2>&1 is needed for messages on stderr to reach out.
ToolRun RunLevelCheck(const std::string& args) {
  ToolRun run;
  const std::string people = " --people " + eng::Content::Path("people.json") + " ";
  FILE* p = popen((std::string(LEVELCHECK_BIN) + people + args + " 2>&1").c_str(), "r");
  if (!p) return run;
  // The loop ends when fread returns 0 at end of output. The buffer has no terminating zero, so
  // append takes the count. Reading to the end before pclose matters, since pclose closes the pipe
  // and then waits for the command.
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) run.out.append(buffer, n);
  int status = pclose(p);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A one-area level (a taxi of four) with the given passengers and wishes, laid out by the board rules.
json Level(const std::string& id, const json& wishes, int passengers) {
  json level = {
      {"format", 1}, {"levelId", id}, {"music", ""}, {"timeLimit", -1}, {"setPieces", json::array()}};
  json seats = json::array();
  // Seat ids are row then column, counted from 0: t01 sits at (0.55, 0.05) and t10 at (-0.55,
  // -1.05). A higher row lies further down.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 2; ++c)
      seats.push_back({{"id", "t" + std::to_string(r) + std::to_string(c)},
                       {"row", r},
                       {"col", c},
                       {"position", {-0.55 + 1.1 * c, 0.05 - 1.1 * r}}});
  level["areas"] = {
      {{"id", "taxi"}, {"name", "Taxi"}, {"look", "taxi"}, {"position", {0, 2}}, {"seats", seats}}};
  // Passengers are taken from the front of this list, so the count may be at most four and a wish
  // may name only those included: with 2, ana and leo exist but mei and bao do not.
  const char* people[] = {"ana", "leo", "mei", "bao"};
  json characters = json::array();
  for (int i = 0; i < passengers; ++i)
    characters.push_back({{"id", people[i]},
                          {"person", people[i]},
                          {"position", {-2.4 + 1.6 * i, -6.2}},
                          {"initialEmotion", "Neutral"},
                          {"textSatisfaction", "Lovely."},
                          {"textUnsatisfied", "Not here."},
                          {"active", true}});
  level["characters"] = characters;
  level["requirements"] = wishes;
  return level;
}

// A null default marks a wish without targets, and the key is then left out altogether. An empty
// array is not null and would be written as an empty targetCharacters.
json Wish(const std::string& who, const std::string& type, const json& characters = json()) {
  json w = {{"character", who}, {"wishType", type}, {"description", "A wish."}};
  if (!characters.is_null()) w["targetCharacters"] = characters;
  return w;
}

// Levels come as a vector of pairs because their sequence becomes order.json, and the difficulty
// check compares a level with the one before it.
std::string Folder(const std::string& tag, const std::vector<std::pair<std::string, json>>& levels,
                   const std::string& difficulty = "") {
  std::string dir = testsupport::TempDir(tag);
  json order = json::array();
  for (const auto& [name, level] : levels) {
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before the tool starts.
    std::ofstream(dir + "/" + name) << level.dump(2);
    order.push_back(name);
  }
  std::ofstream(dir + "/order.json") << order.dump();
  // The text is written as given, which lets a test store a tolerance the tool must refuse.
  if (!difficulty.empty()) std::ofstream(dir + "/difficulty.json") << difficulty;
  return dir;
}

TEST(LevelCheckTool, ALevelThatCannotBeClearedIsNamedAndFailsTheRun) {
  // Two passengers who must each have the one taxi to themselves.
  json level = Level("lonely", {Wish("ana", "Alone"), Wish("leo", "Alone")}, 2);
  std::string dir = Folder("lc_unsolvable", {{"lonely.json", level}});
  ToolRun run = RunLevelCheck("--levels " + dir);
  EXPECT_NE(run.exitCode, 0);
  // The failure is expected twice: as a message located in the file at $, and as a FAIL line that
  // also gives the levelId.
  EXPECT_NE(run.out.find(dir + "/lonely.json: $: the level cannot be cleared"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("FAIL " + dir + "/lonely.json (lonely) cannot be cleared"), std::string::npos)
      << run.out;
}

TEST(LevelCheckTool, ASuspiciousWishIsPrintedAsAWarningAndTheLevelStillPasses) {
  // Leo's Special wish names Ana, which the rules ignore; Ana wants to sit by herself among others.
  json level = Level(
      "odd",
      {Wish("ana", "NextTo", json::array({"leo", "ana"})), Wish("leo", "Special", json::array({"ana"}))}, 2);
  std::string dir = Folder("lc_warning", {{"odd.json", level}});
  ToolRun run = RunLevelCheck("--levels " + dir);
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("OK " + dir + "/odd.json"), std::string::npos) << run.out;
  // The index counts from 0 in the order the wishes were passed to Level, so Leo's is
  // requirements[1] and Ana's requirements[0]. Swapping them would break both expected texts.
  EXPECT_NE(run.out.find("warning: " + dir + "/odd.json: $.requirements[1]: Special takes no targets"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("$.requirements[0].targetCharacters: a character is its own target"),
            std::string::npos)
      << run.out;
}

// Three runs share one folder and depend on their order: the first only solves, the second stores
// the solution, the third finds it stored.
TEST(LevelCheckTool, ALevelWithoutASolutionIsSolvedAndWriteStoresIt) {
  // Mei wants Ana beside her, Ana wants Leo away from her, Leo does not mind.
  json level = Level("pair",
                     {Wish("mei", "NextToAll", json::array({"ana"})),
                      Wish("ana", "NotNextTo", json::array({"leo"})), Wish("leo", "Special")},
                     3);
  std::string dir = Folder("lc_write", {{"pair.json", level}});
  ToolRun first = RunLevelCheck("--levels " + dir);
  EXPECT_EQ(first.exitCode, 0) << first.out;
  EXPECT_NE(first.out.find("OK " + dir + "/pair.json (pair:"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("solvable;"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("shortest 3 drop(s)"), std::string::npos) << first.out;

  ToolRun write = RunLevelCheck("--write --levels " + dir);
  EXPECT_EQ(write.exitCode, 0) << write.out;
  EXPECT_NE(write.out.find("solution written"), std::string::npos) << write.out;
  std::ifstream in(dir + "/pair.json");
  json written = json::parse(in);
  // This has to be an ASSERT: reading a missing key with [] on a non-const json inserts a null,
  // and the checks below would then report a misleading size of 0.
  ASSERT_TRUE(written.contains("solution"));
  EXPECT_EQ(written["solution"].size(), 3u);
  // The comparison is by JSON value, so a change of layout or indentation in the rewritten file
  // does not matter.
  EXPECT_EQ(written["requirements"], level["requirements"]) << "the rest of the file is kept";

  // The stored solution is now played too, and a second --write leaves it alone.
  ToolRun again = RunLevelCheck("--write --levels " + dir);
  EXPECT_EQ(again.exitCode, 0) << again.out;
  EXPECT_EQ(again.out.find("solution written"), std::string::npos) << again.out;
}

TEST(LevelCheckTool, DifficultyMayFallOnlyByTheFoldersTolerance) {
  // A tight four-passenger level, then a loose one that any seating of two clears.
  json hard =
      Level("hard",
            {Wish("ana", "NextTo", json::array({"leo"})), Wish("leo", "NotNextTo", json::array({"mei"})),
             Wish("mei", "NextTo", json::array({"bao"})), Wish("bao", "NotNextTo", json::array({"ana"}))},
            4);
  json easy = Level("easy", {Wish("ana", "Special"), Wish("leo", "Special")}, 2);
  // The strict and lenient folders hold the same two levels and differ only in tolerance. The fall
  // from hard to easy must therefore be too much for 0.1 yet acceptable for 0.95, which is to be
  // kept in mind when changing either level.
  std::string strict = Folder("lc_strict", {{"a.json", hard}, {"b.json", easy}}, R"({"tolerance": 0.1})");
  ToolRun refused = RunLevelCheck("--levels " + strict);
  EXPECT_NE(refused.exitCode, 0) << refused.out;
  // The refusal is reported against the later level, b.json, and names a.json as the one it is
  // measured from.
  EXPECT_NE(refused.out.find(strict + "/b.json: $: difficulty"), std::string::npos) << refused.out;
  EXPECT_NE(refused.out.find("falls below the previous level's (a.json,"), std::string::npos) << refused.out;

  std::string lenient = Folder("lc_lenient", {{"a.json", hard}, {"b.json", easy}}, R"({"tolerance": 0.95})");
  ToolRun passed = RunLevelCheck("--levels " + lenient);
  EXPECT_EQ(passed.exitCode, 0) << passed.out;

  // With a single level there is no previous one to fall below, so the refusal comes from the
  // tolerance itself: 2 lies outside the range from 0 up to, but not including, 1.
  std::string broken = Folder("lc_broken", {{"a.json", hard}}, R"({"tolerance": 2})");
  ToolRun bad = RunLevelCheck("--levels " + broken);
  EXPECT_NE(bad.exitCode, 0);
  EXPECT_NE(bad.out.find(broken + "/difficulty.json: $.tolerance: must be at least 0 and below 1"),
            std::string::npos)
      << bad.out;
}

}  // namespace

namespace {

// Unlike ToolRun, status is the raw value from pclose, so a test has to decode it with WIFEXITED
// and WEXITSTATUS before comparing exit codes.
struct AutoplayRun {
  int status = 0;
  std::string out;
};

// The headless autoplay over a folder of levels, with a fresh data folder.
AutoplayRun Autoplay(const std::string& dir, const std::string& dataName) {
  const std::string data = testsupport::TempDir(dataName);
  // The variables set in front of the command apply to this one process. SDL's dummy drivers let
  // it run without a display or sound device, and with leak detection off a leak report cannot
  // change the exit status the tests check.
  const std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 '" +
                          std::string(SEATMATES_BIN) + "' --headless --autoplay --levels " + dir +
                          " --data-dir " + data + " 2>&1";
  AutoplayRun run;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return run;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) run.out.append(buffer, n);
  run.status = pclose(p);
  return run;
}

TEST(SolverAutoplay, AFolderOfLevelsWithoutSolutionsPlaysThroughByTheSolversSequences) {
  std::string dir = testsupport::TempDir("autoplay_unsolved");
  json order = json::array();
  for (const char* name : {"level01.json", "level02.json", "level03.json"}) {
    std::ifstream in(eng::Content::Path(std::string("levels/") + name));
    json level = json::parse(in);
    // The solution is removed from a parsed copy that goes to the temporary folder, so the game's
    // own level files stay as they are.
    level.erase("solution");
    std::ofstream(dir + "/" + name) << level.dump(2);
    order.push_back(name);
  }
  std::ofstream(dir + "/order.json") << order.dump();
  AutoplayRun run = Autoplay(dir, "autoplay_unsolved_data");
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.out;
  // The text must match the game's compact JSON exactly, without a space after the colon. The 3 is
  // the number of levels listed above.
  EXPECT_NE(run.out.find(R"("levelsCleared":3)"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("autoplay did not clear every level"), std::string::npos) << run.out;
}

// A stored solution that does not clear its level: the countdown runs out, and that is no clear. (The
// player's first level is untimed, so the wrong one comes second.)
TEST(SolverAutoplay, ALevelLostOnTimeIsReportedNotCounted) {
  std::string dir = testsupport::TempDir("autoplay_wrong");
  std::ifstream first(eng::Content::Path("levels/level01.json"));
  // The first level is copied byte for byte and keeps its stored solution, so it can be cleared
  // and counted.
  std::ofstream(dir + "/level01.json") << first.rdbuf();
  std::ifstream in(eng::Content::Path("levels/level04.json"));
  json level = json::parse(in);
  // Only the first step of the stored solution is kept. json::array makes certain the result is
  // still a list, here with one entry, and not the bare step.
  json wrong = json::array({level["solution"][0]});
  level["solution"] = wrong;
  level["timeLimit"] = 5;
  std::ofstream(dir + "/level04.json") << level.dump(2);
  std::ofstream(dir + "/order.json") << R"(["level01.json", "level04.json"])";
  AutoplayRun run = Autoplay(dir, "autoplay_wrong_data");
  // An exit code of exactly 1 tells a reported loss apart from a crash or another failure.
  EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 1) << run.out;
  EXPECT_NE(run.out.find("level04 ran out of time"), std::string::npos) << run.out;
  // The count of 1 is level01: losing the second level fails the run but does not take back the
  // earlier clear.
  EXPECT_NE(run.out.find(R"("error":"autoplay did not clear every level","levelsCleared":1)"),
            std::string::npos)
      << run.out;
  EXPECT_EQ(run.out.find(R"("cleared":"level04")"), std::string::npos) << run.out;
}

}  // namespace
