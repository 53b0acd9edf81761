// The headless runner as scripts see it: the real binary, commands on standard input, JSON lines out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "support/RunGame.hpp"

using testsupport::RunGame;

// Without --strict a bad line costs only an error line of its own: the run carries on to the final
// `state` and still exits with 0.
TEST(Runner, BadLinesAnswerWithTheirLineNumberAndTheRunGoesOn) {
  auto run = RunGame(
      "# a comment line\n"
      "frames two\n"
      "teleport 1 2\n"
      "press 10\n"
      "wait -1\n"
      "app sleep\n"
      "click NoSuchButton\n"
      "clock 60\n"
      "state\n",
      "--scene Demo");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto errors = run.All("error");
  ASSERT_EQ(errors.size(), 7u);
  const int lines[] = {2, 3, 4, 5, 6, 7, 8};
  for (size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(errors[i]["line"], lines[i]) << errors[i].dump();
  EXPECT_NE(errors[1]["error"].get<std::string>().find("teleport"), std::string::npos);
  EXPECT_FALSE(run.First("frame").is_null()) << "the state after the bad lines still printed";
}

TEST(Runner, StrictStopsAtTheFirstBadLineWithExitCodeTwo) {
  auto run = RunGame("frames 1\nnonsense\nstate\n", "--scene Demo --strict");
  EXPECT_EQ(run.exitCode, 2);
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_EQ(run.First("error")["line"], 2);
}

TEST(Runner, StateCountsFramesAndTimeUnderTheFixedStep) {
  auto run = RunGame("frames 30\nwait 0.5\nstate\n", "--scene Demo");
  auto s = run.First("frame");
  ASSERT_FALSE(s.is_null()) << run.errors;
  // `wait` is turned into frames at 60 a second: 30 + 0.5 * 60 = 60 frames, which is 60 / 60 = 1.0
  // s of game time.
  EXPECT_EQ(s["frame"], 60);
  EXPECT_NEAR(s["time"].get<double>(), 1.0, 1e-4);
  EXPECT_EQ(s["scene"], "Demo");
  EXPECT_GT(s["objects"].get<int>(), 0);
}

TEST(Runner, BadCommandLineFlagIsReportedNotRun) {
  auto run = RunGame("state\n", "--no-such-flag");
  EXPECT_NE(run.exitCode, 0);
  // No JSON line at all means the `state` on standard input was not carried out.
  EXPECT_TRUE(run.lines.empty());
  EXPECT_NE(run.errors.find("no-such-flag"), std::string::npos) << run.errors;
}

// Every wrong flag, value or script file exits with 2 and the message that says what is wrong, before
// anything runs; the help still exits 0.
TEST(CommandLine, EveryFlagErrorExitsTwoWithItsMessage) {
  namespace fs = std::filesystem;
  const fs::path dir = testsupport::TempDir("flags");
  const std::string fifo = (dir / "script.fifo").string();
  // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
  // does here, so the runner has to look at the file type before it opens the script. mkfifo also
  // fails if the path already exists.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string args;
    int exitCode;
    const char* says;  // in standard error (or out, for the help)
  };
  // The rows carry the complete argument list, because one of them needs --headless to be absent.
  // `--seed` stands last so that it has no value, and `-3x` starts like a number, so it is refused
  // only if the whole value is checked.
  const Case cases[] = {
      {"--no-such-flag", 2, "no-such-flag"},
      {"--headless --width 50 --script -", 2, "--width"},
      {"--headless --width wide --script -", 2, "--width"},
      {"--headless --seed", 2, "--seed"},
      {"--headless --seed -3x --script -", 2, "--seed"},
      {"--headless --data-dir '' --script -", 2, "--data-dir"},
      {"--headless --script - --data-dir=", 2, "--data-dir"},
      {"--headless --levels '' --script -", 2, "--levels"},
      {"--headless --scene NoSuchScene --script -", 2, "NoSuchScene"},
      {"--headless --script ''", 2, "--script"},
      {"--headless --script /", 2, "is a folder"},
      {"--headless --script '" + dir.string() + "'", 2, "is a folder"},
      {"--headless --script '" + fifo + "'", 2, "not a regular file"},
      {"--headless --script '" + (dir / "missing.txt").string() + "'", 2, "missing.txt"},
      {"--script -", 2, "--script needs --headless"},
      {"--help", 0, "--data-dir"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    auto run = testsupport::RunBinary(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // The help goes to standard output and the errors to standard error, so both are joined and
    // one search serves every row.
    std::string all = run.errors;
    for (const auto& l : run.lines) all += l + "\n";
    EXPECT_NE(all.find(c.says), std::string::npos) << all;
  }
  fs::remove_all(dir);
}

TEST(Demo, ClickCountSurvivesARestart) {
  std::string flags = "--scene Demo --data-dir " + testsupport::TempDir("demo");
  // Three separate processes share one data folder, so each must load the count the last one
  // stored and add one to it. The fourth run below clicks nothing and only reads the stored
  // result.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(RunGame("click DemoButton\nquit\n", flags).exitCode, 0);
  auto prefs = RunGame("prefs\n", flags).First("prefs");
  ASSERT_FALSE(prefs.is_null());
  EXPECT_EQ(prefs["prefs"]["DemoClicks"], 3);
}

TEST(Demo, ADamagedPreferenceFileIsReportedSetAsideAndPlayStartsFresh) {
  std::string dir = testsupport::TempDir("damaged");
  // The temporary stream is closed at the end of this statement, so the words are on disk before
  // the game starts.
  std::ofstream(dir + "/prefs.sqlite") << "this is not a preference store, just words";
  auto run = RunGame("click DemoButton\nprefs\n", "--scene Demo --data-dir " + dir);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find(dir + "/prefs.sqlite"), std::string::npos) << run.errors;
  EXPECT_EQ(run.First("prefs")["prefs"]["DemoClicks"], 1);
  // The damaged file must be kept under a new name, exactly once. The rfind with position 0 is a
  // "starts with" test, which leaves the end of the name free.
  int setAside = 0;
  for (auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("prefs.sqlite.broken-", 0) == 0) ++setAside;
  EXPECT_EQ(setAside, 1);
}

TEST(Runner, GestureDescribesTheDropInPixelsAndPlaysNothingWhileTheDropItselfSeats) {
  const std::string flags = "--data-dir " + testsupport::TempDir("gesture");
  auto run = RunGame(
      "wait 2.5\n"
      "gesture drop ana taxi_r0c0\n"
      "state\n"
      "app pause\n"
      "state\n"
      "app resume\n"
      "drop ana taxi_r0c0\n"
      "state\n"
      "gesture drop ana nowhere\n",
      flags);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto plan = run.First("gesture");
  ASSERT_FALSE(plan.is_null()) << run.errors;
  const auto& events = plan["gesture"];
  // An event is [frame, kind, x, y]. A drag needs a press, at least one event between and a
  // release, hence three.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front()[1], "down");
  EXPECT_EQ(events.back()[1], "up");
  EXPECT_EQ(events.back()[0].get<int>() + 1, plan["frames"].get<int>()) << "the release comes last";
  EXPECT_EQ(plan["screen"], nlohmann::json::array({540, 960}));
  for (const auto& e : events) {
    EXPECT_GE(e[2].get<float>(), 0.f);
    EXPECT_LE(e[3].get<float>(), 960.f);
  }
  auto states = run.All("frame");
  ASSERT_EQ(states.size(), 3u);
  // `wait 2.5` alone makes 2.5 * 60 = 150 frames, so one more would mean that the gesture was
  // played.
  EXPECT_EQ(states[0]["frame"], 150) << "describing a gesture runs no frame";
  EXPECT_FALSE(states[0]["appPaused"].get<bool>());
  EXPECT_TRUE(states[1]["appPaused"].get<bool>());
  EXPECT_FALSE(states[2]["appPaused"].get<bool>());
  // Gives null both for a passenger without a seat and for an id that is not in the list.
  auto seatOf = [](const nlohmann::json& s, const std::string& id) {
    for (const auto& c : s["characters"])
      if (c["id"] == id) return c["seat"];
    return nlohmann::json();
  };
  EXPECT_TRUE(seatOf(states[0], "ana").is_null());
  EXPECT_EQ(seatOf(states[2], "ana"), "taxi_r0c0");
  auto error = run.First("error");
  ASSERT_FALSE(error.is_null());
  EXPECT_NE(error["error"].get<std::string>().find("nowhere"), std::string::npos);
}

// Every feature writes its own part of the state, with empty values where it is not in the scene, so a
// script reads the same keys in the engine's demo as in the game.
TEST(Runner, StatePrintsTheSameKeysInTheDemoAsInTheGame) {
  // nlohmann::json keeps object keys sorted, so the lists compare equal whatever order the
  // features write in. Only top-level keys are compared.
  auto keys = [](const nlohmann::json& state) {
    std::vector<std::string> out;
    for (auto it = state.begin(); it != state.end(); ++it) out.push_back(it.key());
    return out;
  };
  auto game = RunGame("wait 2\nstate\n", "--data-dir " + testsupport::TempDir("keys-game")).First("frame");
  auto demo =
      RunGame("state\n", "--scene Demo --data-dir " + testsupport::TempDir("keys-demo")).First("frame");
  ASSERT_FALSE(game.is_null());
  ASSERT_FALSE(demo.is_null());
  EXPECT_EQ(keys(demo), keys(game));
  // Equal key lists would also match if both scenes lacked a key, so the expected names are pinned
  // here.
  for (const char* key : {"level", "timeLeft", "characters", "hint", "setPieces", "dailyReward", "tutorial",
                          "settings", "popups", "overlay", "sounds", "ad", "events"})
    EXPECT_TRUE(game.contains(key)) << key;
}

// `state` gives world units and `press` takes pixels: on the default 540 x 960 screen the world point
// (X, Y) is the pixel (270 + 55.3125 X, 517.5 + 55.3125 Y), as the README says. A press on a passenger's
// head (0.75 units above its position) found that way taps it.
TEST(Runner, APressAtAPassengersHeadConvertedFromWorldUnitsTapsIt) {
  std::string flags = "--data-dir " + testsupport::TempDir("units");
  auto before = RunGame("wait 3\nstate\n", flags).First("characters")["characters"];
  ASSERT_TRUE(before.is_array() && !before.empty());
  const auto& who = before[0];
  // For example, a passenger at (-2, -6.2) gives x = 270 - 110.625 = 159.375 and y = 517.5 +
  // 55.3125 * -5.45 = 216.05, so the press goes to 159 216. Pixel y grows upwards like world y, so
  // nothing is flipped.
  double x = 270 + 55.3125 * who["position"][0].get<double>();
  double y = 517.5 + 55.3125 * (who["position"][1].get<double>() + 0.75);
  std::string at = std::to_string(int(std::lround(x))) + " " + std::to_string(int(std::lround(y)));
  // A new process repeats the same three seconds, so that the passenger stands where the first run
  // found it. Releasing on the same pixel makes this a tap and not a drag.
  auto run = RunGame("wait 3\npress " + at + "\nrelease " + at + "\nstate\n", flags);
  auto events = run.First("events")["events"];
  bool tapped = false;
  // The id must match too, so a tap that lands on a neighbour does not count.
  for (const auto& e : events)
    tapped |= e["event"] == "CharacterTapHandler.OnCharacterTapped" && e["arg"] == who["id"];
  EXPECT_TRUE(tapped) << "pressed at " << at << ": " << events.dump();
}
