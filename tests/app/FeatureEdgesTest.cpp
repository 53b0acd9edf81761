// Where one feature's state meets another's, as a player meets it through the runner: the level-2 and
// level-3 tutorials against touches, boosters and the end of a level; full-screen advertisements against
// the game's time and the touch that closes them; the end of a level against the last drops and the
// boosters; the hints against passengers that have left or not come yet; popups pressed while they open.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/Prefs.hpp"
#include "support/RunGame.hpp"

using nlohmann::json;
using testsupport::RunGame;

namespace {

struct Played {
  testsupport::GameRun run;
  std::vector<json> states;
  std::vector<json> errors;
};

Played Play(const std::string& script, const std::string& data = "", const std::string& flags = "") {
  Played r;
  const std::string dir = data.empty() ? testsupport::TempDir("edges") : data;
  r.run = RunGame(script, "--data-dir " + dir + " --seed 7 " + flags);
  EXPECT_EQ(r.run.exitCode, 0) << r.run.errors;
  r.states = r.run.All("frame");
  r.errors = r.run.All("error");
  return r;
}

// A data folder whose saved record starts the game on `level` (its layout by the play order), with the
// starting boosters already granted and the given stock and coins.
std::string SavedAt(int level, int timeStock = 3, int hintStock = 3, int coins = 0) {
  const std::string dir = testsupport::TempDir("edges-data");
  EXPECT_TRUE(eng::Prefs::Open(dir));
  eng::Prefs::SetInt("SaveVersion", 1);
  eng::Prefs::SetInt("CurrentLevel", level);
  eng::Prefs::SetInt("LastLevelToLoad", level);
  eng::Prefs::SetInt("InitialBoostersGiven", 1);
  eng::Prefs::SetInt("BoosterTimeCount", timeStock);
  eng::Prefs::SetInt("BoosterHintCount", hintStock);
  eng::Prefs::SetInt("Coin", coins);
  eng::Prefs::Save();
  eng::Prefs::Close();
  return dir;
}

std::vector<std::string> PopupNames(const json& state) {
  std::vector<std::string> names;
  for (const auto& p : state["popups"]) names.push_back(p["name"]);
  return names;
}

using Names = std::vector<std::string>;

json Character(const json& state, const std::string& id) {
  for (const auto& c : state["characters"])
    if (c["id"] == id) return c;
  return nullptr;
}

// Level 2 as authored, cleared by its solution.
const char* kClearLevel2 =
    "drop minh bench_r0c0\ndrop lan bench_r1c1\ndrop huy bench_r2c1\ndrop sofia bench_r0c1\n";

// Two copies of a one-bench level with one passenger who sits anywhere: a drop clears it.
std::string OneDropLevels() {
  json level = {{"format", 1},
                {"levelId", "onedrop"},
                {"music", ""},
                {"timeLimit", 60},
                {"areas",
                 {{{"id", "bench"},
                   {"name", "Park"},
                   {"look", "zone"},
                   {"position", {0, 1}},
                   {"seats", {{{"id", "b0"}, {"row", 0}, {"col", 0}, {"position", {0, 0}}}}}}}},
                {"characters",
                 {{{"id", "ana"},
                   {"person", "ana"},
                   {"position", {0, -5}},
                   {"initialEmotion", "Neutral"},
                   {"textSatisfaction", "Lovely!"},
                   {"textUnsatisfied", "Not here!"},
                   {"active", true}}}},
                {"requirements",
                 {{{"character", "ana"}, {"wishType", "Special"}, {"description", "Anywhere is fine."}}}}};
  const std::string dir = testsupport::TempDir("edges-levels");
  std::ofstream(dir + "/one1.json") << level.dump(2);
  std::ofstream(dir + "/one2.json") << level.dump(2);
  std::ofstream(dir + "/order.json") << json::array({"one1.json", "one2.json"}).dump();
  return dir;
}

}  // namespace

// ---- the level-2 tutorial (it comes 5 s into the scene, once the countdown runs)

// A drag that is under way when the tutorial is due finishes first, wherever in the wait it began: the
// passenger lands on its seat, and the dim comes once the finger is off the screen.
TEST(TutorialEdges, TheDimNeverComesUnderAFingerThatIsDown) {
  for (const char* startAt : {"4.2", "6", "9"}) {
    SCOPED_TRACE(startAt);
    Played r =
        Play(std::string("ads offline\nwait ") + startAt + "\ndrop minh bench_r0c0\nstate\nframes 2\nstate\n",
             SavedAt(2));
    ASSERT_EQ(r.states.size(), 2u);
    const json minh = Character(r.states[0], "minh");
    EXPECT_EQ(minh["seat"], "bench_r0c0") << "the drag went through";
    EXPECT_EQ(minh["state"], "Seat");
    ASSERT_FALSE(r.states[1]["tutorial"].is_null()) << "the tutorial came after the finger lifted";
    EXPECT_EQ(r.states[1]["tutorial"]["target"], "timeBoosterButton");
    EXPECT_TRUE(r.states[1]["timerPaused"]);
  }
}

// The snowflake pressed a moment before the step is due: its freeze runs and the snowflake cannot be
// pressed, so the step does not show, and the countdown runs on once the freeze is over.
TEST(TutorialEdges, AStepWhoseButtonCannotBePressedDoesNotShow) {
  Played r = Play(
      "ads offline\nwait 3\ntap minh\nwait 0.5\nclick timeBoosterButton\nwait 3\nstate\nwait 30\nstate\n",
      SavedAt(2));
  ASSERT_EQ(r.states.size(), 2u);
  EXPECT_TRUE(r.errors.empty()) << r.errors.front().dump();
  EXPECT_TRUE(r.states[0]["tutorial"].is_null()) << r.states[0]["tutorial"].dump();
  EXPECT_GT(r.states[0]["freezeLeft"].get<double>(), 20);
  EXPECT_EQ(r.states[0]["boosters"]["time"], 2) << "one booster, and no second one to get out";
  EXPECT_TRUE(r.states[1]["tutorial"].is_null());
  EXPECT_FALSE(r.states[1]["timerPaused"]);
  EXPECT_LT(r.states[1]["timeLeft"].get<double>(), r.states[0]["timeLeft"].get<double>())
      << "the countdown runs after the freeze";
}

// With an empty stock the step's button opens the booster offer; the step ends, and the countdown still
// waits for the offer.
TEST(TutorialEdges, TheCountdownStaysPausedUnderTheBoosterOfferTheStepOpened) {
  Played r = Play(
      "ads fill\nwait 3\ntap minh\nwait 3\nstate\nclick timeBoosterButton\nwait 1\nstate\nwait 3\n"
      "state\nclick Close\nwait 1\nstate\n",
      SavedAt(2, 0, 0));
  ASSERT_EQ(r.states.size(), 4u);
  ASSERT_FALSE(r.states[0]["tutorial"].is_null());
  EXPECT_TRUE(r.states[1]["tutorial"].is_null()) << "the press ended the step";
  EXPECT_EQ(PopupNames(r.states[1]), Names{"BoosterPopupController"});
  EXPECT_TRUE(r.states[1]["timerPaused"]);
  EXPECT_EQ(r.states[2]["timeLeft"], r.states[0]["timeLeft"]) << "no time went by under the offer";
  EXPECT_FALSE(r.states[3]["timerPaused"]) << "closing the offer lets the countdown run";
  EXPECT_LT(r.states[3]["timeLeft"].get<double>(), r.states[0]["timeLeft"].get<double>());
}

// A level cleared just before the tutorial is due: no dim over the win screen, and the claim answers.
TEST(TutorialEdges, NoTutorialOpensOverAWonLevel) {
  Played r = Play(
      "ads offline\nwait 3.6\ndrop ana b0\nwait 3\nstate\nwait 2.5\nclick buttonClaim\nwait 0.5\nstate\n",
      SavedAt(2), "--levels " + OneDropLevels());
  ASSERT_EQ(r.states.size(), 2u);
  EXPECT_TRUE(r.states[0]["isLevelComplete"]);
  EXPECT_EQ(PopupNames(r.states[0]), Names{"GameClear"});
  EXPECT_TRUE(r.states[0]["tutorial"].is_null()) << r.states[0]["tutorial"].dump();
  EXPECT_TRUE(r.errors.empty()) << r.errors.front().dump();
  EXPECT_EQ(r.states[1]["coins"], 75) << "the claim took the press";
}

// Settings open when the tutorial is due: its dim would cover the panel's close; it waits for the panel.
TEST(TutorialEdges, TheTutorialWaitsForAnOpenPopupToClose) {
  Played r = Play(
      "ads offline\nwait 3\ntap minh\nwait 0.5\nclick SettingsButton\nwait 3\nstate\nclick buttonClose\n"
      "wait 1\nstate\n",
      SavedAt(2));
  ASSERT_EQ(r.states.size(), 2u);
  EXPECT_TRUE(r.errors.empty()) << r.errors.front().dump();
  EXPECT_TRUE(r.states[0]["tutorial"].is_null());
  EXPECT_EQ(PopupNames(r.states[0]), Names{"Settings"});
  EXPECT_TRUE(r.states[1]["settings"].is_null()) << "the close answered";
  EXPECT_FALSE(r.states[1]["tutorial"].is_null()) << "and the tutorial came after";
}

// ---- full-screen advertisements stop the game's time

// While the advertisement is up neither the countdown nor the freeze moves; after it they run again.
TEST(FullScreenAdTime, TheCountdownAndTheFreezeStandStillUnderAnAdvertisement) {
  struct Case {
    const char* name;
    std::string script;  // ends with the advertisement on screen
    std::string data;
  };
  const std::vector<Case> cases = {
      {"continuing a lost level",
       "wait 2.2\nnav 4\nwait 3\ntap yuki\nwait 81.3\nclick buttonPlayOnAds\nwait 1\n", ""},
      {"a time booster for an advertisement",
       "ads fill\nwait 3\ntap minh\nwait 0.5\nclick timeBoosterButton\nwait 0.5\nclick useOtherOptionButton\n"
       "wait 0.5\n",
       SavedAt(2, 0, 0)},
      {"the daily reward", "wait 2.2\nnav 2\nwait 0.5\ntap minh\nwait 1\nclick rewardAdButton\nwait 0.5\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reward comes 5 s into the advertisement, which stays up until it is closed.
    Played r = Play(c.script + "wait 6\nstate\nwait 8\nstate\nads close\nwait 2\nstate\n", c.data);
    ASSERT_EQ(r.states.size(), 3u);
    EXPECT_EQ(r.states[0]["ad"], "rewarded");
    EXPECT_EQ(r.states[1]["ad"], "rewarded");
    EXPECT_EQ(r.states[1]["timeLeft"], r.states[0]["timeLeft"]) << "8 s under the advertisement cost nothing";
    EXPECT_EQ(r.states[1]["freezeLeft"], r.states[0]["freezeLeft"]);
    EXPECT_EQ(r.states[2]["ad"], nullptr);
    const bool frozen = r.states[1]["freezeLeft"].get<double>() > 0;
    if (frozen)
      EXPECT_LT(r.states[2]["freezeLeft"].get<double>(), r.states[1]["freezeLeft"].get<double>());
    else
      EXPECT_LT(r.states[2]["timeLeft"].get<double>(), r.states[1]["timeLeft"].get<double>());
  }
}

// The tutorial's 5 s are game time too: an advertisement watched meanwhile puts it off by as long, and it
// never comes under the advertisement.
TEST(FullScreenAdTime, TheTutorialsWaitStandsStillUnderAnAdvertisement) {
  Played r = Play(
      "ads fill\nwait 2.5\ntap minh\nwait 0.3\nclick rewardAdButton\nwait 8\nstate\nads close\nwait 1\n"
      "state\nwait 2\nstate\n",
      SavedAt(2));
  ASSERT_EQ(r.states.size(), 3u);
  EXPECT_EQ(r.states[0]["ad"], "rewarded");
  EXPECT_TRUE(r.states[0]["tutorial"].is_null()) << "not under the advertisement";
  EXPECT_TRUE(r.states[1]["tutorial"].is_null()) << "nor at once after it: its wait had not run out";
  EXPECT_FALSE(r.states[2]["tutorial"].is_null());
}

// "+30 s" gives thirty seconds of play, however long the advertisement took.
TEST(FullScreenAdTime, ContinuingGivesThirtySecondsOfPlayAfterTheAdvertisement) {
  Played r = Play(
      "wait 2.2\nnav 4\nwait 3\ntap yuki\nwait 81.3\nclick buttonPlayOnAds\nwait 10\nads close\n"
      "frames 1\nstate\n");
  ASSERT_EQ(r.states.size(), 1u);
  EXPECT_NEAR(r.states[0]["timeLeft"].get<double>(), 30, 0.1);
}

// The cross that closes an advertisement sits over the HUD's settings button: the touch that closed the
// advertisement, press to release, presses nothing under it.
TEST(FullScreenAdTouch, TheTouchThatClosesAnAdvertisementPressesNothingBeneath) {
  Played r = Play(
      "wait 2.2\nnav 2\nwait 0.5\nclick rewardAdButton\nwait 1\nstate\npress 491 911\nframes 2\nstate\n"
      "release 491 911\nwait 1\nstate\nclick SettingsButton\nwait 0.5\nstate\n");
  ASSERT_EQ(r.states.size(), 4u);
  EXPECT_EQ(r.states[0]["ad"], "rewarded");
  EXPECT_EQ(r.states[1]["ad"], nullptr) << "the cross closed it on the press";
  EXPECT_TRUE(r.states[2]["settings"].is_null()) << "and the release pressed nothing";
  EXPECT_EQ(PopupNames(r.states[2]), Names{});
  EXPECT_FALSE(r.states[3]["settings"].is_null()) << "the next touch is the player's again";
}

// No network at start: the advertisements are loaded again, after 5 s, then twice as long each time.
TEST(FullScreenAdRetry, AFailedLoadIsTriedAgainWithAGrowingDelay) {
  Played soon =
      Play("ads offline\nwait 2.2\nnav 2\nwait 1\nads fill\nwait 5\nclick rewardAdButton\nwait 0.5\nstate\n");
  ASSERT_EQ(soon.states.size(), 1u);
  EXPECT_EQ(soon.states[0]["ad"], "rewarded") << "the network came back before the second try";
  // Tries at 0, 5, 15, 35 and 75 s: back at 40 s, the next try is the one at 75.
  Played later = Play(
      "ads offline\nwait 2.2\nnav 2\nwait 38\nads fill\nwait 34\nclick rewardAdButton\nwait 0.5\nstate\n"
      "click Button - OK\nwait 3\nclick rewardAdButton\nwait 0.5\nstate\n");
  ASSERT_EQ(later.states.size(), 2u);
  EXPECT_EQ(later.states[0]["ad"], nullptr);
  EXPECT_EQ(PopupNames(later.states[0]), Names{"ErrorPopup"}) << "not tried again yet";
  EXPECT_EQ(later.states[1]["ad"], "rewarded");
}

// ---- the end of a level

const char* kLevel4AllButMei =
    "wait 2.2\nnav 4\nwait 3\ndrop yuki bus_r3c0\ndrop sam bus_r1c0\ndrop zoe bus_r2c0\ndrop thu bus_r0c0\n";

// The last passenger put down as the countdown ends, its drag under way when it reached zero: the drop
// clears the board, and a cleared board wins.
TEST(LevelEnd, ADropThatClearsTheBoardAsTheTimeRunsOutWins) {
  for (const char* wait : {"69.6", "69.9"}) {
    SCOPED_TRACE(wait);
    Played r = Play(std::string(kLevel4AllButMei) + "wait " + wait + "\ndrop mei bus_r0c1\nwait 3\nstate\n");
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_EQ(Character(r.states[0], "mei")["seat"], "bus_r0c1");
    EXPECT_TRUE(r.states[0]["isLevelComplete"]);
    EXPECT_EQ(PopupNames(r.states[0]), Names{"GameClear"});
  }
}

// A board solved after the time ran out (a drop made before the fail screen came) clears as soon as the
// player continues.
TEST(LevelEnd, ContinuingOnASolvedBoardClearsItAtOnce) {
  Played r = Play(std::string(kLevel4AllButMei) +
                  "wait 70.9\ndrop mei bus_r0c1\nwait 3\nstate\nclick buttonPlayOnAds\nwait 0.5\nads watch\n"
                  "wait 3\nstate\n");
  ASSERT_EQ(r.states.size(), 2u);
  EXPECT_EQ(PopupNames(r.states[0]), Names{"GameFailed"});
  EXPECT_EQ(Character(r.states[0], "mei")["seat"], "bus_r0c1");
  EXPECT_EQ(PopupNames(r.states[1]), Names{"GameClear"}) << "no further drop was needed";
}

// In the 2 s between the winning drop and the win screen nothing is spent: neither booster, nor the offer.
TEST(LevelEnd, NothingIsSpentOnAWonLevel) {
  Played r = Play(std::string("ads fill\nwait 2.2\nnav 2\nwait 0.5\n") + kClearLevel2 +
                      "click hintBoosterButton\nclick timeBoosterButton\nwait 0.3\nstate\nwait 2\nstate\n",
                  SavedAt(1, 0, 0, 600));
  ASSERT_EQ(r.states.size(), 2u);
  ASSERT_EQ(r.errors.size(), 2u) << "both boosters refuse the press";
  EXPECT_EQ(PopupNames(r.states[0]), Names{}) << "no booster offer over a won level";
  EXPECT_EQ(r.states[0]["coins"], 600);
  EXPECT_EQ(r.states[0]["hint"], nullptr);
  EXPECT_EQ(r.states[0]["freezeLeft"], 0);
  EXPECT_EQ(PopupNames(r.states[1]), Names{"GameClear"});
  Played stocked = Play(std::string("ads offline\nwait 2.2\nnav 2\nwait 0.5\n") + kClearLevel2 +
                        "click hintBoosterButton\nclick timeBoosterButton\nwait 0.3\nstate\n");
  ASSERT_EQ(stocked.states.size(), 1u);
  EXPECT_EQ(stocked.states[0]["boosters"], json({{"time", 3}, {"hint", 3}}));
}

// Two quick presses of a booster are one press.
TEST(LevelEnd, TwoQuickPressesOfABoosterSpendOne) {
  struct Case {
    const char* button;
    const char* stock;
  };
  for (const Case& c : {Case{"hintBoosterButton", "hint"}, Case{"timeBoosterButton", "time"}}) {
    SCOPED_TRACE(c.button);
    Played r = Play(std::string("ads offline\nwait 2.2\nnav 2\nwait 0.5\ntap minh\nwait 0.5\nclick ") +
                    c.button + "\nframes 3\nclick " + c.button + "\nwait 0.5\nstate\n");
    ASSERT_EQ(r.states.size(), 1u);
    EXPECT_EQ(r.states[0]["boosters"][c.stock], 2);
  }
}

// The hint board pressed twice as it opens: one free opening, and no advertisement for a board on screen.
TEST(LevelEnd, TwoQuickPressesOfTheHintBoardOpenItOnce) {
  Played r =
      Play("ads fill\nwait 2.5\nclick hintBoardButton\nframes 2\nclick hintBoardButton\nwait 1\nstate\n",
           SavedAt(5));
  ASSERT_EQ(r.states.size(), 1u);
  EXPECT_EQ(r.states[0]["ad"], nullptr);
  EXPECT_EQ(PopupNames(r.states[0]), Names{"CharacterHintBoard"});
}

// ---- hints after set pieces

namespace {

// Every hint field of `state` that names one of `gone` (passengers and seats that left or are not here).
std::vector<std::string> HintedGone(const json& state, const std::set<std::string>& gone) {
  std::vector<std::string> found;
  const json& hint = state["hint"];
  if (!hint.is_object()) return found;
  auto check = [&](const json& v) {
    if (v.is_string() && gone.count(v.get<std::string>())) found.push_back(v.get<std::string>());
  };
  const json none;
  auto field = [&](const json& object, const char* key) -> const json& {
    return object.is_object() && object.contains(key) ? object[key] : none;
  };
  check(field(hint, "character"));
  for (const char* list : {"seats", "outlinedSeats", "green", "red"})
    if (field(hint, list).is_array())
      for (const json& v : hint[list]) check(v);
  check(field(field(hint, "star"), "seat"));
  check(field(field(hint, "star"), "character"));
  return found;
}

// Presses the hint booster `times` times (the stock refilled through the saved record), a state after each.
std::string HintPresses(int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += "click hintBoosterButton\nwait 0.7\nstate\n";
  return s;
}

}  // namespace

TEST(HintsAfterSetPieces, NothingThatLeftOrHasNotComeIsHinted) {
  struct Case {
    const char* name;
    int level;
    std::string play;            // after the level shows
    std::set<std::string> gone;  // passengers and seats not in play when the hints are asked
  };
  const std::vector<Case> cases = {
      // The night train leaves 60 s after the level shows, with six riders (Thu does not want the
      // train); Ana, on the platform she does not want, is the one left to help.
      {"level 9 after the train",
       9,
       "drop minh train_r0c0\ndrop lan train_r0c1\ndrop leo train_r1c0\ndrop kai train_r1c1\n"
       "drop bao train_r2c0\ndrop thu train_r2c1\ndrop ana platform_r0c0\ndrop huy platform_r0c1\nwait 60\n",
       {"minh", "lan", "leo", "kai", "bao", "thu", "train_r0c0", "train_r0c1", "train_r1c0", "train_r1c1",
        "train_r2c0", "train_r2c1"}},
      // The left taxi drives off full; Ana's and Omar's partners went with it.
      {"level 16 after a taxi",
       16,
       "drop minh left_r0c0\ndrop ana left_r0c1\ndrop omar left_r1c0\ndrop leo left_r1c1\nwait 3\n",
       {"minh", "ana", "omar", "leo", "left_r0c0", "left_r0c1", "left_r1c0", "left_r1c1"}},
      // Bao and Huy come only once the taxi is complete.
      {"level 37 before the spawner", 37, "tap ana\n", {"bao", "huy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Played r = Play("ads offline\nwait 2\n" + c.play + HintPresses(9), SavedAt(c.level, 3, 99));
    ASSERT_EQ(r.states.size(), 9u);
    int hinted = 0;
    for (const json& state : r.states) {
      EXPECT_EQ(HintedGone(state, c.gone), std::vector<std::string>{}) << state["hint"].dump();
      if (state["hint"].is_object() && !state["hint"].value("character", json()).is_null()) ++hinted;
    }
    EXPECT_GT(hinted, 0) << "somebody still in play was helped";
  }
}

// A hint shown before the train leaves, on riders and train seats: its marks leave with the train.
TEST(HintsAfterSetPieces, MarksOnWhatLeavesGoWithIt) {
  const std::set<std::string> train = {"minh",       "lan",        "leo",        "kai",
                                       "bao",        "thu",        "train_r0c0", "train_r0c1",
                                       "train_r1c0", "train_r1c1", "train_r2c0", "train_r2c1"};
  Played r = Play(
      "ads offline\nwait 2\ndrop minh train_r0c0\ndrop lan train_r0c1\ndrop leo train_r1c0\n"
      "drop kai train_r1c1\ndrop bao train_r2c0\ndrop thu train_r2c1\ndrop ana platform_r0c0\n"
      "drop huy platform_r0c1\nclick hintBoosterButton\nwait 0.5\nstate\nwait 60\nstate\n",
      SavedAt(9));
  ASSERT_EQ(r.states.size(), 2u);
  EXPECT_NE(HintedGone(r.states[0], train), std::vector<std::string>{}) << "the hint was on the train";
  EXPECT_EQ(HintedGone(r.states[1], train), std::vector<std::string>{}) << r.states[1]["hint"].dump();
  for (const json& c : r.states[1]["characters"])
    if (train.count(c["id"])) {
      EXPECT_FALSE(c["highlighted"]) << c["id"];
    }
}

// ---- popups pressed while they grow in

TEST(PopupOpening, ACloseOrOkPressedWhileAPopupOpensIsHonouredOnceOpen) {
  struct Case {
    const char* name;
    std::string open, close, field;  // field: the state field that is null while it is closed
    int level;
  };
  const std::vector<Case> cases = {
      {"settings", "click SettingsButton", "click buttonClose", "settings", 2},
      {"hint board", "click hintBoardButton", "click hintBoardCloseButton", "hintBoard", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Played r = Play(
        "ads offline\nwait 2.5\n" + c.open + "\nframes 3\n" + c.close + "\nframes 1\nstate\nwait 1\nstate\n",
        SavedAt(c.level));
    ASSERT_EQ(r.states.size(), 2u);
    EXPECT_TRUE(r.errors.empty()) << r.errors.front().dump();
    EXPECT_FALSE(r.states[0][c.field].is_null()) << "still opening when the close was pressed";
    EXPECT_TRUE(r.states[1][c.field].is_null()) << "and closed once it had opened";
    EXPECT_EQ(PopupNames(r.states[1]), Names{});
  }
  // The "Ads Not Ready" message, answered with OK as it grows in.
  Played error = Play(
      "ads offline\nwait 2.2\nnav 2\nwait 0.5\nclick rewardAdButton\nframes 3\nclick Button - OK\n"
      "wait 1\nstate\n");
  ASSERT_EQ(error.states.size(), 1u);
  EXPECT_TRUE(error.errors.empty()) << error.errors.front().dump();
  EXPECT_EQ(PopupNames(error.states[0]), Names{});
}
