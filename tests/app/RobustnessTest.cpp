// The real binary against hostile or unlucky conditions: a read-only data folder, content that cannot
// be played, oversized files, out-of-range runner arguments.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Content.hpp"
#include "support/RunGame.hpp"

using testsupport::RunGame;
namespace fs = std::filesystem;

namespace {

// Runs the binary with `dir` mounted read-only in a mount namespace of its own. Needs the right to
// make one (root in CI); the test is skipped where that is not given.
std::string ReadOnlyWrapper(const std::string& dir) {
  // A remount can only change a mount point, so the folder is first bound onto itself and then
  // that bind is made read-only. The command appended after the wrapper arrives as $0 and $@, and
  // exec puts it in the shell's place, so the exit code the test sees is the game's own. The path
  // goes into the shell text unquoted and must hold no spaces or quotes.
  return "unshare -m sh -c 'mount --bind " + dir + " " + dir + " && mount -o remount,bind,ro " + dir +
         " && exec \"$0\" \"$@\"'";
}

// Tries a harmless bind in a namespace that ends with its shell, so nothing stays mounted. A
// system without unshare also gives a non-zero status and reads as "cannot".
bool CanMakeReadOnlyViews() {
  return std::system("unshare -m sh -c 'mount --bind /tmp /tmp' >/dev/null 2>&1") == 0;
}

// Gives a test its own copy of the authored levels, in which it can replace single files. Only the
// files directly in the folder are copied, and subfolders are skipped.
void CopyLevels(const fs::path& to) {
  fs::create_directories(to);
  for (const auto& e : fs::directory_iterator(eng::Content::Path("levels")))
    if (e.is_regular_file())
      fs::copy_file(e.path(), to / e.path().filename(), fs::copy_options::overwrite_existing);
}

}  // namespace

TEST(ReadOnlyStore, PlaysFromTheSavedProgressAndSaysItCannotSave) {
  if (!CanMakeReadOnlyViews()) GTEST_SKIP() << "no right to make a read-only mount here";
  const std::string dir = testsupport::TempDir("readonly");
  const std::string flags = "--data-dir " + dir;
  // This writable run creates the store at level 7, which the read-only run then starts from.
  auto first = RunGame("wait 2\nnav 7\nwait 2\nquit\n", flags);
  ASSERT_EQ(first.exitCode, 0) << first.errors;

  auto ro = RunGame("wait 2\nstate\nnav 8\nwait 3\napp pause\nstate\n", flags, ReadOnlyWrapper(dir));
  ASSERT_EQ(ro.exitCode, 0) << ro.errors;
  auto states = ro.All("level");
  ASSERT_EQ(states.size(), 2u) << ro.errors;
  EXPECT_EQ(states[0]["level"], 7) << "the stored progress is played from";
  EXPECT_EQ(states[0]["layout"], 7);
  EXPECT_EQ(states[1]["level"], 8) << "play goes on in memory";
  EXPECT_NE(ro.errors.find("cannot be written"), std::string::npos) << ro.errors;
  EXPECT_NE(ro.errors.find("nothing of this session can be saved"), std::string::npos) << ro.errors;
  // Every save of the session fails; the log says so once, not at every save.
  auto count = [&](const std::string& part) {
    int n = 0;
    // Stepping on by one character from each match counts every occurrence, so a message repeated
    // at a later save would give 2 and fail.
    for (size_t at = ro.errors.find(part); at != std::string::npos; at = ro.errors.find(part, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Failed to save user data"), 1) << ro.errors;
  EXPECT_EQ(count("is read-only: progress"), 1) << ro.errors;

  // Nothing of the read-only session reached the file, and the file is still whole.
  auto after = RunGame("wait 2\nstate\n", flags);
  auto s = after.First("level");
  ASSERT_FALSE(s.is_null()) << after.errors;
  EXPECT_EQ(s["level"], 7);
  EXPECT_EQ(after.errors.find("broken"), std::string::npos) << after.errors;
}

TEST(StartUp, ARunThatCannotStartExitsNonZeroAndSaysWhy) {
  const fs::path root = testsupport::TempDir("nostart");
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* named;  // what the message must name
  };
  // Three ways to have no playable level: no folder at all, an order that lists nothing, and an
  // order whose only file is JSON cut off in the middle. One good level would be enough to start,
  // so each case must leave none.
  const Case cases[] = {
      {"missing", [](const fs::path&) {}, "order.json"},
      {"empty", [](const fs::path& d) { std::ofstream(d / "order.json") << "[]"; },
       "the level order is empty"},
      {"broken",
       [](const fs::path& d) {
         std::ofstream(d / "order.json") << R"(["only.json"])";
         std::ofstream(d / "only.json") << R"({"format": 1, "levelId": )";
       },
       "only.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = root / c.name;
    // For "missing" the folder itself stays absent, and its make step does nothing.
    if (std::string(c.name) != "missing") fs::create_directories(dir);
    c.make(dir);
    const std::string flags = "--levels " + dir.string() + " --data-dir " + (root / "data").string();
    for (const char* mode : {"--script -", "--autoplay"}) {
      SCOPED_TRACE(mode);
      // The mode string serves mainly as a trace label: "--script -" adds nothing to the flags,
      // and only "--autoplay" is passed on.
      auto run = RunGame("state\n", flags + (std::string(mode) == "--autoplay" ? " --autoplay" : ""));
      EXPECT_EQ(run.exitCode, 1) << run.errors;
      EXPECT_NE(run.errors.find("The game cannot start"), std::string::npos) << run.errors;
      EXPECT_NE(run.errors.find(c.named), std::string::npos) << run.errors;
      EXPECT_TRUE(run.lines.empty()) << "no script line runs in a game that did not start";
    }
  }
}

TEST(ContentLimits, AnOversizedLevelFileIsRefusedNamingTheFileAndTheLimit) {
  const fs::path dir = fs::path(testsupport::TempDir("big")) / "levels";
  CopyLevels(dir);
  {
    // Valid JSON, far past the limit: a level whose description is 5 MB long.
    std::ofstream big(dir / "level02.json");
    // 5 << 20 is 5,242,880 characters of padding. The stream lives in a block of its own so that
    // the file is flushed and closed before the game reads it.
    big << R"({"format": 1, "levelId": "huge", "pad": ")" << std::string(5 << 20, 'x') << "\"}";
  }
  // The level files past the first are checked once the first level is in play (the cover gone).
  auto run = RunGame("wait 3\nstate\n", "--levels " + dir.string() + " --data-dir " + dir.string() + "/data");
  ASSERT_EQ(run.exitCode, 0) << "the other levels still play";
  auto s = run.First("log");
  ASSERT_FALSE(s.is_null()) << run.errors;
  EXPECT_EQ(s["levelId"], "level01");
  const std::string message = (dir / "level02.json").string() + " is too large";
  EXPECT_NE(run.errors.find(message), std::string::npos) << run.errors.substr(0, 2000);
  EXPECT_NE(run.errors.find(std::to_string(eng::Content::kMaxFileBytes)), std::string::npos);
}

TEST(RunnerArguments, OutOfRangeValuesAreRefusedWithTheirRange) {
  const std::string flags = "--data-dir " + testsupport::TempDir("args");
  struct Case {
    const char* line;
    const char* says;
  };
  // Each line is paired with a part of the message it must get. The nan rows matter because every
  // ordered comparison with NaN is false, so a test for "below the minimum or above the maximum"
  // would let it through. 2147483647 is the largest 32-bit int, and one more no longer reads as a
  // level number, so nav answers with its usage instead of its range.
  const Case cases[] = {
      {"wait 1e30", "from 0 to 3600"},
      {"wait nan", "from 0 to 3600"},
      {"frames 2147483647", "from 0 to 216000"},
      {"frames 99999999999", "from 0 to 216000"},
      {"clock +1e30", "at most"},
      {"clock +inf", "expected +SECONDS"},
      {"press 1e30 5", "pixels"},
      {"move 5 -1e9", "pixels"},
      {"drop ana 1e30 0", "world units"},
      {"drop ana 0 -2e6", "world units"},
      {"nav 0", "from 1 to 2147483647"},
      {"nav -5", "from 1 to 2147483647"},
      {"nav 2147483648", "usage: nav N"},
      {"timescale 1e20", "from 0 to 100"},
      {"timescale 100.5", "from 0 to 100"},
      {"timescale -1", "from 0 to 100"},
      {"timescale nan", "from 0 to 100"},
  };
  std::string script = "wait 2\n";
  for (const Case& c : cases) script += std::string(c.line) + "\n";
  script += "state\n";
  auto run = RunGame(script, flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto errors = run.All("error");
  ASSERT_EQ(errors.size(), std::size(cases)) << run.errors;
  for (size_t i = 0; i < errors.size(); ++i) {
    SCOPED_TRACE(cases[i].line);
    EXPECT_EQ(errors[i]["line"], int(i) + 2);
    EXPECT_NE(errors[i]["error"].get<std::string>().find(cases[i].says), std::string::npos)
        << errors[i].dump();
  }
  auto s = run.First("frame");
  ASSERT_FALSE(s.is_null());
  // The opening 2 s wait is the only accepted line that runs time, so a higher count would mean
  // that a refused wait or frames line had been carried out.
  EXPECT_LT(s["frame"].get<int>(), 200) << "no refused line ran frames";
}

TEST(RunnerArguments, AFarDropAndHugeClockMovesStayBounded) {
  const std::string flags = "--data-dir " + testsupport::TempDir("far");
  // Unlike the values in the test above, these are large but accepted, so no error line may
  // appear. The clock is moved twice to see that the moves stay bounded when they add up, and nav
  // gets the largest level it takes.
  auto run = RunGame(
      "wait 2\nstate\ndrop ana 999999 -999999\nstate\ndrop leo -1e6 1e6\nclock +3e10\nclock +3e10\n"
      "nav 2147483647\nwait 2\nstate\n",
      flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_TRUE(run.All("error").empty()) << run.lines.back();
  auto states = run.All("frame");
  ASSERT_EQ(states.size(), 3u);
  // The only line between the two states is the drop, so the difference in frame numbers is the
  // length of its glide.
  const int dropFrames = states[1]["frame"].get<int>() - states[0]["frame"].get<int>();
  EXPECT_LT(dropFrames, 200) << "a drop aimed a million units away glides at most across the screen";
  for (const auto& c : states[1]["characters"])
    if (c["id"] == "ana") {
      EXPECT_TRUE(c["seat"].is_null()) << "dropped off every seat, it returns";
    }
  EXPECT_EQ(states[2]["level"], 2147483647);
}

TEST(RunnerArguments, AnOverlongScriptLineIsRefusedNamingTheLimit) {
  const std::string flags = "--data-dir " + testsupport::TempDir("long");
  // The line has 100,006 characters, far beyond the 4096 allowed. It begins with a valid command,
  // so if it were cut short and run instead of refused, a second state would appear and the count
  // below would fail.
  const std::string longLine = "state " + std::string(100000, 'x') + "\n";
  auto run = RunGame("frames 1\n" + longLine + "frames 1\nstate\n", flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto e = run.First("error");
  ASSERT_FALSE(e.is_null());
  EXPECT_EQ(e["line"], 2);
  EXPECT_NE(e["error"].get<std::string>().find("longer than 4096 characters"), std::string::npos) << e.dump();
  EXPECT_EQ(run.All("frame").size(), 1u) << "the run goes on after the refused line";

  // The same refused line ends in exit code 2 under --strict, where the run above still returned
  // 0.
  auto strict = RunGame("frames 1\n" + longLine + "state\n", flags + " --strict");
  EXPECT_EQ(strict.exitCode, 2);
}

TEST(ContentLimits, ADeeplyNestedLevelIsRefusedWithoutGrowingWithItsDepth) {
  const fs::path dir = fs::path(testsupport::TempDir("deep")) / "levels";
  CopyLevels(dir);
  // This is 1,048,576 opening brackets and as many closing ones, about 2 MB. The file must stay
  // under the size limit, or it would be refused for its size before its depth was looked at.
  std::ofstream(dir / "level02.json") << std::string(1 << 20, '[') << std::string(1 << 20, ']');
  {
    std::ofstream deep(dir / "level03.json");
    // One hundred nested objects around the number 1 are valid JSON just past the 64 levels, so
    // objects are covered as well as arrays, and a modest excess as well as a huge one.
    for (int i = 0; i < 100; ++i) deep << "{\"a\":";
    deep << 1 << std::string(100, '}');
  }
  // The level files past the first are checked once the first level is in play (the cover gone).
  auto run = RunGame("wait 3\nstate\n", "--levels " + dir.string() + " --data-dir " + dir.string() + "/data");
  ASSERT_EQ(run.exitCode, 0) << run.errors.substr(0, 2000);
  for (const char* file : {"level02.json", "level03.json"})
    EXPECT_NE(
        run.errors.find((dir / file).string() + ": $: invalid JSON: arrays and objects are nested deeper "
                                                "than 64 levels"),
        std::string::npos)
        << file << "\n"
        << run.errors.substr(0, 2000);
}

// A store another build wrote (or a tool edited): rows of a kind this build does not know and values
// out of range are skipped or mended with one warning each, the rest of the progress is played, and
// the rows it could not read are still in the file afterwards.
TEST(StoreFromAnotherBuild, IsPlayedWithWhatItCanReadAndKeepsTheRest) {
  const std::string dir = testsupport::TempDir("otherbuild");
  const std::string flags = "--data-dir " + dir;
  ASSERT_EQ(RunGame("wait 2\nnav 7\nwait 2\nquit\n", flags).exitCode, 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/prefs.sqlite").c_str(), &db), SQLITE_OK);
  // The UPDATE statements change only rows that the first run has stored, while INSERT OR REPLACE
  // works whether or not its row exists. Together they leave an unknown kind, a number held as
  // text, a level below 1, and an integer above 2,147,483,647.
  ASSERT_EQ(
      sqlite3_exec(db,
                   "INSERT INTO prefs VALUES('FutureFloat', 'float', NULL, '1.5');"
                   "UPDATE prefs SET kind = 'string', int_value = NULL, string_value = '450' WHERE key = "
                   "'Coin';"
                   "UPDATE prefs SET int_value = 0 WHERE key = 'CurrentLevel';"
                   "INSERT OR REPLACE INTO prefs VALUES('TotalLevelsCompleted', 'int', 6, NULL);"
                   "UPDATE prefs SET int_value = 99999999999 WHERE key = 'BoosterHintCount';",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);

  auto run = RunGame("wait 2\nstate\nquit\n", flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto s = run.First("level");
  ASSERT_FALSE(s.is_null()) << run.errors;
  // The stored level 0 is unusable, so the level is rebuilt from the wins: 6 completed gives 7.
  EXPECT_EQ(s["level"], 7) << "a level below 1 follows the 6 levels won";
  EXPECT_EQ(s["layout"], 7);
  EXPECT_EQ(s["coins"], 450) << "coins stored as text are read as the number";
  EXPECT_EQ(s["boosters"]["hint"], 3) << "an integer beyond 32 bits is skipped";
  EXPECT_EQ(run.errors.find("broken"), std::string::npos) << "nothing is set aside";
  for (const char* key : {"\"FutureFloat\"", "\"BoosterHintCount\"", "Stored level 0"}) {
    SCOPED_TRACE(key);
    size_t n = 0;
    // Each problem must be named exactly once: none would mean it was passed over in silence, two
    // that the warning repeats.
    for (size_t at = run.errors.find(key); at != std::string::npos; at = run.errors.find(key, at + 1)) ++n;
    EXPECT_EQ(n, 1u) << run.errors;
  }
  for (const auto& e : fs::directory_iterator(dir))
    EXPECT_EQ(e.path().filename().string().find("broken"), std::string::npos);

  ASSERT_EQ(sqlite3_open((dir + "/prefs.sqlite").c_str(), &db), SQLITE_OK);
  std::string future;
  // The callback runs once per row found, so a deleted row leaves the string empty and the
  // comparison below fails. In SQL, joining with NULL gives NULL, which reaches the callback as a
  // null pointer and must not be assigned to a std::string.
  sqlite3_exec(
      db, "SELECT kind || '|' || string_value FROM prefs WHERE key = 'FutureFloat'",
      [](void* out, int, char** v, char**) {
        *static_cast<std::string*>(out) = v[0] ? v[0] : "";
        // Any other value would make sqlite3_exec stop with an abort error.
        return 0;
      },
      &future, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(future, "float|1.5") << "the unknown row is left as it was";
}
