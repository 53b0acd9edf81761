// The hint booster, the time booster and the hint board as a player meets them, through the runner: a
// small board of our own (a 2 x 2 taxi and a two-bench park) with the wishes each case needs.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Content.hpp"
#include "support/RunGame.hpp"

using nlohmann::json;
using testsupport::RunGame;

namespace {

// A level folder with the same board twice in the play order (level 1 is untimed and guided, so the
// cases play level 2), the given wishes and the park left out when `park` is false.
std::string BoardDir(const std::string& tag, const json& requirements, bool park = true,
                     double timeLimit = 120) {
  // Seat ids read as row then column, so t10 is row 1, column 0. With seats in a square, t00 and
  // t11 lie across from each other and do not count as neighbours, while t01 and t10 are each next
  // to both of them. Several cases below rest on this.
  json taxi = {{"id", "taxi"},
               {"name", "Taxi"},
               {"look", "taxi"},
               {"position", {-2, 2}},
               {"seats",
                {{{"id", "t00"}, {"row", 0}, {"col", 0}, {"position", {-0.55, 0.05}}},
                 {{"id", "t01"}, {"row", 0}, {"col", 1}, {"position", {0.55, 0.05}}},
                 {{"id", "t10"}, {"row", 1}, {"col", 0}, {"position", {-0.55, -1.05}}},
                 {{"id", "t11"}, {"row", 1}, {"col", 1}, {"position", {0.55, -1.05}}}}}};
  // The park is an area of its own: whoever sits on p00 shares an area with p01 but with nobody in
  // the taxi. The wishes to be alone depend on that split.
  json parkArea = {{"id", "park"},
                   {"name", "Park"},
                   {"look", "zone"},
                   {"position", {2.5, 2}},
                   {"seats",
                    {{{"id", "p00"}, {"row", 0}, {"col", 0}, {"position", {-0.5, 0}}},
                     {{"id", "p01"}, {"row", 0}, {"col", 1}, {"position", {0.5, 0}}}}}};
  json areas = json::array({taxi});
  // Without the park there are four seats for three passengers, so two drops leave exactly two
  // free seats and the expected hint can be listed in full.
  if (park) areas.push_back(parkArea);
  json characters = json::array();
  // The three wait in a row 2.5 apart: ana at -2.5, leo at 0, mei at 2.5. The name tag case
  // presses the screen where ana stands, so moving her here means changing its pixels too.
  double x = -2.5;
  for (const char* who : {"ana", "leo", "mei"}) {
    characters.push_back({{"id", who},
                          {"person", who},
                          {"position", {x, -5}},
                          {"initialEmotion", "Neutral"},
                          {"textSatisfaction", "Lovely!"},
                          {"textUnsatisfied", "Not here!"},
                          {"active", true}});
    x += 2.5;
  }
  json level = {{"format", 1},
                {"levelId", "hints"},
                {"music", ""},
                {"timeLimit", timeLimit},
                {"areas", areas},
                {"characters", characters},
                {"requirements", requirements}};
  std::string dir = testsupport::TempDir(tag);
  // The stream is a temporary, so it is flushed and closed at the end of the statement. The files
  // are therefore complete on disk before a run reads them.
  std::ofstream(dir + "/board1.json") << level.dump(2);
  std::ofstream(dir + "/board2.json") << level.dump(2);
  // The play order is what turns a file into a level number: level 2 is the second entry,
  // board2.json.
  std::ofstream(dir + "/order.json") << json::array({"board1.json", "board2.json"}).dump();
  return dir;
}

// Builds one entry of the level's requirements. The keys of `targets`, such as targetCharacters or
// targetSeats, are copied beside the fixed ones, and an empty object adds nothing. The description
// is made from the arguments, so Wish("ana", "NextTo") gives "ana wishes NextTo", the text a
// bubble is later compared with.
json Wish(const std::string& who, const std::string& type, json targets = json::object()) {
  json r = {{"character", who}, {"wishType", type}, {"description", who + " wishes " + type}};
  for (auto& [k, v] : targets.items()) r[k] = v;
  return r;
}

// Starts level 2 of the board and touches it once (the booster buttons come alive with the countdown).
std::string Start(const std::string& firstTap = "mei") {
  // The tap also opens the bubble of the passenger it touches, which matters to cases that look at
  // bubbles or name tags; they choose who is tapped. The script ends with a newline so that
  // further commands can be appended directly.
  return "wait 2\nnav 2\nwait 0.5\ntap " + firstTap + "\n";
}

std::string Flags(const std::string& dir, const std::string& data) {
  return "--levels " + dir + " --data-dir " + data + " --seed 7";
}

// Gives a null value when the run printed no frame. Callers keep it in a non-const json, where
// looking up a key in null yields null again, so a missing state shows up as a failed expectation
// and not as a crash.
json LastState(const testsupport::GameRun& run) {
  auto all = run.All("frame");
  return all.empty() ? json() : all.back();
}

}  // namespace

// Mei on t00 and Leo on t11 leave t01 and t10 free, and both touch t00, so Ana's wish holds on
// either. Leo has no wish, which leaves Ana as the one passenger a hint can be about.
TEST(HintBooster, MarksTheUnplacedPassengerTheSeatsWhereItsWishHoldsAndTheOnesItNames) {
  json wishes = {Wish("ana", "NextTo", {{"targetCharacters", {"mei"}}}), Wish("mei", "Special")};
  std::string dir = BoardDir("hint-marks", wishes, false);
  auto run =
      RunGame(Start() + "drop mei t00\ndrop leo t11\nwait 0.5\nclick hintBoosterButton\nframes 3\nstate\n",
              Flags(dir, testsupport::TempDir("hint-marks-data")));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  json s = LastState(run);
  ASSERT_FALSE(s["hint"].is_null()) << s.dump();
  EXPECT_EQ(s["hint"]["character"], "ana") << "the only passenger still waiting";
  // JSON arrays compare element by element in order, so this also fixes the order in which the
  // hint lists its seats: row 0 before row 1.
  EXPECT_EQ(s["hint"]["seats"], json({"t01", "t10"})) << "the free seats next to Mei";
  EXPECT_EQ(s["hint"]["green"], json({"mei"}));
  EXPECT_EQ(s["hint"]["red"], json::array());
  // The stock starts at three and one hint takes one from it.
  EXPECT_EQ(s["boosters"]["hint"], 2);
  for (auto& c : s["characters"]) {
    if (c["id"] == "ana") {
      EXPECT_EQ(c["bubble"], "ana wishes NextTo");
      EXPECT_TRUE(c["highlighted"]);
      EXPECT_FALSE(c["nameTag"]) << "its open bubble hides its name tag";
    }
    // Mei is lit although she is already seated, because Ana's wish names her.
    if (c["id"] == "mei") {
      EXPECT_TRUE(c["highlighted"]);
    }
  }
  // Comparing each seat with its expected value checks both directions: the two suitable seats are
  // lit and the two taken ones are not.
  for (auto& seat : s["seats"])
    EXPECT_EQ(seat["highlighted"], seat["id"] == "t01" || seat["id"] == "t10") << seat.dump();
}

TEST(HintBooster, FallsBackWhenNoFreeSeatSuitsTheWish) {
  struct Case {
    const char* name;
    json wishes;
    bool park;
    std::string seating;
    // Both lists are compared whole, so "none" has to be written json::array(): a default json is
    // null, and null does not equal an empty array.
    json seats, red;
  };
  // In the first case the free seats are t01, t10 and t11 beside Mei and p01 beside Leo, so none
  // is in an empty area. In the second, t01 and t10 are left and each touches both t00 and t11, so
  // wherever Ana sits she is next to somebody she wants to avoid.
  const Case cases[] = {
      // Alone: every free seat shares an area with someone; the seats of those sitting alone are offered.
      {"alone",
       json::array({Wish("ana", "Alone")}),
       true,
       "drop mei t00\ndrop leo p00\n",
       {"t00", "p00"},
       json::array()},
      // NotNextTo naming only passengers: no seat is offered, the avoided ones are marked red.
      {"not next to",
       json::array({Wish("ana", "NotNextTo", {{"targetCharacters", {"mei", "leo"}}})}),
       false,
       "drop mei t00\ndrop leo t11\n",
       json::array(),
       {"mei", "leo"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = BoardDir("hint-fallback", c.wishes, c.park);
    auto run = RunGame(Start() + c.seating + "wait 0.5\nclick hintBoosterButton\nframes 3\nstate\n",
                       Flags(dir, testsupport::TempDir("hint-fallback-data")));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    json s = LastState(run);
    ASSERT_FALSE(s["hint"].is_null()) << s.dump();
    EXPECT_EQ(s["hint"]["character"], "ana");
    EXPECT_EQ(s["hint"]["seats"], c.seats);
    EXPECT_EQ(s["hint"]["red"], c.red);
  }
}

// All three wishes hold on whatever seat is taken, so the third drop wins. The press comes 0.2 s
// later, before the win screen is up, which makes it a test of the button itself and not of a
// popup covering it.
TEST(HintBooster, OnAWonLevelNobodyNeedsHelpAndTheStockIsKept) {
  json wishes = {Wish("ana", "Special"), Wish("leo", "Special"), Wish("mei", "Special")};
  std::string dir = BoardDir("hint-none", wishes);
  auto run = RunGame(Start() + "drop ana t00\ndrop leo t01\ndrop mei p00\nwait 0.2\n" +
                         "click hintBoosterButton\nframes 3\nstate\n",
                     Flags(dir, testsupport::TempDir("hint-none-data")));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto states = run.All("frame");
  ASSERT_EQ(states.size(), 1u);
  const json& s = states[0];
  EXPECT_TRUE(s["isLevelComplete"]) << "every wish holds: the level is won";
  // A refused press is reported as an error record while the run still exits with 0, so the exit
  // code above cannot stand in for this check.
  ASSERT_EQ(run.All("error").size(), 1u) << "its hint button takes no press";
  EXPECT_EQ(s["boosters"]["hint"], 3);
  EXPECT_TRUE(s["hint"].is_null());
}

TEST(HintBooster, EndsWithADragADropATapOnSomeoneElseOrTheFieldButNotATapOnItself) {
  json wishes = {Wish("ana", "NextTo", {{"targetSeats", {"t00"}}}), Wish("mei", "Special"),
                 Wish("leo", "Special")};
  // Mei and Leo go to the park, which keeps the whole taxi free: t00, the seat Ana wants, is open
  // both for the hint to light and for her to be dropped on.
  std::string dir = BoardDir("hint-ends", wishes);
  // ana is the only one waiting after these drops.
  std::string setup = Start() + "drop mei p00\ndrop leo p01\nwait 0.5\n";
  // The null test has to come first. The state is const here, and looking up a key in a const null
  // value is not allowed, so the second half may run only when there is a hint.
  auto hinted = [](const json& s) { return !s["hint"].is_null() && s["hint"]["character"] == "ana"; };
  struct Case {
    const char* name;
    std::string act;
    bool hintStays;
  };
  // The two field taps differ only in the wait before them and stand on either side of a 0.2 s
  // limit: a tap right after the hint appears leaves it up, one 0.3 s later ends it. The
  // coordinates 0 -1.5 name a spot with no seat, so that drag ends with Ana put back.
  const Case cases[] = {
      {"tap on the hinted passenger", "tap ana\n", true},
      {"tap on another passenger", "tap mei\n", false},
      {"a drag that is put back", "drop ana 0 -1.5\n", false},
      {"a successful drop", "drop ana t00\n", false},
      {"a tap on the field within 0.2 s", "press 270 400\nrelease 270 400\n", true},
      {"a tap on the field later", "wait 0.3\npress 270 400\nrelease 270 400\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One state is taken before the act and one after it. The first proves that there was a hint
    // to end, without which the cases expecting it gone would pass even if none had appeared.
    auto run = RunGame(setup + "click hintBoosterButton\nstate\n" + c.act + "frames 2\nstate\n",
                       Flags(dir, testsupport::TempDir("hint-ends-data")));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    auto states = run.All("frame");
    // The two states are counted from the end of the list, so frames recorded earlier in the run
    // would not shift them.
    ASSERT_GE(states.size(), 2u);
    EXPECT_TRUE(hinted(states[states.size() - 2])) << states[states.size() - 2]["hint"].dump();
    EXPECT_EQ(hinted(states.back()), c.hintStays) << states.back()["hint"].dump();
    // The record of the hint and the light on the seat are separate things to clear. This holds
    // also after the successful drop, when Ana herself is sitting on t00.
    if (!c.hintStays) {
      for (auto& seat : states.back()["seats"])
        if (seat["id"] == "t00") {
          EXPECT_FALSE(seat["highlighted"]);
        }
    }
  }
}

TEST(TimeBooster, AFreezeHoldsTheCountdownForThirtySecondsThenItRunsOn) {
  std::string dir = BoardDir("freeze", json::array({Wish("ana", "Special")}), true, 40);
  // The states fall just after the press, 20 s later and 31 s later. A freeze of 30 s then has 10
  // s left at the second and is over by the third, with 31 - 30 = 1 s of countdown spent. The
  // limit of 40 s leaves enough time for the level not to end meanwhile.
  auto run =
      RunGame(Start() + "wait 5\nclick timeBoosterButton\nframes 1\nstate\nwait 20\nstate\nwait 11\nstate\n",
              Flags(dir, testsupport::TempDir("freeze-data")));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto states = run.All("frame");
  ASSERT_GE(states.size(), 3u);
  json frozen = states[states.size() - 3], still = states[states.size() - 2], after = states.back();
  EXPECT_TRUE(frozen["timeFrozen"]);
  EXPECT_NEAR(frozen["freezeLeft"].get<double>(), 30, 0.1);
  EXPECT_EQ(frozen["boosters"]["time"], 2);
  EXPECT_NEAR(still["timeLeft"].get<double>(), frozen["timeLeft"].get<double>(), 1e-3) << "held while frozen";
  EXPECT_NEAR(still["freezeLeft"].get<double>(), 10, 0.1);
  EXPECT_FALSE(after["timeFrozen"]);
  EXPECT_EQ(after["freezeLeft"], 0);
  EXPECT_NEAR(after["timeLeft"].get<double>(), frozen["timeLeft"].get<double>() - 1, 0.1)
      << "runs on after 30 s";
}

TEST(TimeBooster, AFreezeWithTimeAlmostOutDelaysTheTimeOutByItsThirtySeconds) {
  std::string dir = BoardDir("freeze-out", json::array({Wish("ana", "Special")}), true, 8);
  // Of the 8 s at most 3 are left when the booster is pressed. The freeze adds 30, so the time
  // runs out no later than 33 s after the press. The first state at 29 s is inside the freeze, and
  // the second at 29 + 4 = 33 s is past the end.
  auto run = RunGame(Start() + "wait 5\nclick timeBoosterButton\nwait 29\nstate\nwait 4\nstate\n",
                     Flags(dir, testsupport::TempDir("freeze-out-data")));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto states = run.All("frame");
  ASSERT_GE(states.size(), 2u);
  EXPECT_FALSE(states[states.size() - 2]["isLevelComplete"]) << "still frozen, still playing";
  // The flag is also set when a level is lost: it says that play has ended, not that the board was
  // solved. The timer text below is what tells a time-out from a win.
  EXPECT_TRUE(states.back()["isLevelComplete"]) << "the time ran out after the freeze";
  EXPECT_EQ(states.back()["timerText"], "Time's up!");
}

namespace {

// Reads the button's text as minutes and seconds, so "04:58" gives 4 * 60 + 58 = 298. Other texts,
// such as "Ready!" or "Lvl. 05", have a different length and give -1, which falls below the lower
// bounds the callers check.
int CooldownSeconds(const json& state) {
  std::string text = state["hintBoardButton"]["text"];
  if (text.size() != 5 || text[2] != ':') return -1;
  return std::stoi(text.substr(0, 2)) * 60 + std::stoi(text.substr(3));
}

}  // namespace

// The runs share one data folder, and their order is part of the test: each starts from the level,
// the first use and the cooldown that the one before it saved. No level folder is given, so these
// are the game's own levels.
TEST(HintBoard, FreeOnceThenACooldownThatRunsWhileTheGameIsClosedAndAnAdvertisementSkips) {
  std::string data = "--data-dir " + testsupport::TempDir("board-data");
  // This run only moves the saved record to level 4, so that the next one starts there without
  // navigating.
  ASSERT_EQ(RunGame("wait 2\nnav 4\nquit\n", data).exitCode, 0);
  auto locked = RunGame("wait 2.5\nstate\nclick hintBoardButton\nframes 2\nstate\n", data);
  json l = LastState(locked);
  EXPECT_EQ(l["hintBoardButton"]["text"], "Lvl. 05");
  EXPECT_TRUE(l["hintBoardButton"]["locked"]);
  EXPECT_FALSE(l["hintBoardButton"]["interactable"]);
  EXPECT_TRUE(l["hintBoard"].is_null()) << "a locked board does not open";

  ASSERT_EQ(RunGame("wait 2\nnav 5\nquit\n", data).exitCode, 0);
  // Four states are taken: before the press, with the board open, one frame after its close is
  // pressed, and a second later. The one in the middle of closing shows that the rows are emptied
  // first, while the board itself still exists.
  auto first = RunGame(
      "wait 2.5\nstate\nclick hintBoardButton\nwait 0.5\nstate\nclick hintBoardCloseButton\nframes 1\nstate\n"
      "wait 1\nstate\nprefs\nquit\n",
      data);
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  auto states = first.All("frame");
  ASSERT_EQ(states.size(), 4u);
  EXPECT_EQ(states[0]["hintBoardButton"]["text"], "Ready!");
  EXPECT_FALSE(states[0]["hintBoardButton"]["locked"]);
  const json& rows = states[1]["hintBoard"];
  ASSERT_TRUE(rows.is_array()) << states[1].dump();
  // Level 5 as authored: one row per wish, the first naming its passenger's person.
  std::ifstream levelFile(eng::Content::Path("levels/level05.json"));
  const json level5 = json::parse(levelFile);
  std::ifstream peopleFile(eng::Content::Path("people.json"));
  const json people = json::parse(peopleFile);
  const json& firstWish = level5["requirements"][0];
  // The board shows names, while a wish holds only a character id. Two look-ups join them: the
  // wish's character gives a person in the level file, and that person gives the name in
  // people.json.
  std::string firstPerson;
  for (const json& c : level5["characters"])
    if (c["id"] == firstWish["character"]) firstPerson = c["person"];
  std::string firstName;
  for (const json& p : people)
    if (p["id"] == firstPerson) firstName = p["name"];
  // Copied out as a number because `rows` refers into `states`, which a later run replaces. The
  // count is needed after that point, and `rows` must not be used there.
  const std::size_t wishCount = level5["requirements"].size();
  ASSERT_EQ(rows.size(), wishCount) << "one row per wish of level 5";
  EXPECT_EQ(rows[0]["name"], firstName);
  EXPECT_EQ(rows[0]["text"], firstWish["description"]);
  // Nobody has been seated in this run, so the first wish cannot hold yet.
  EXPECT_FALSE(rows[0]["happy"]);
  EXPECT_EQ(states[2]["hintBoard"], json::array()) << "the rows go before the panel has shrunk";
  EXPECT_TRUE(states[3]["hintBoard"].is_null());
  // The cooldown is 300 s and starts when the board opens, not when it closes. About 1.5 s of
  // waiting has passed since, so roughly 298 is expected, and the bounds leave room for a few
  // seconds more.
  int left = CooldownSeconds(states[3]);
  EXPECT_GE(left, 295);
  EXPECT_LE(left, 300);
  EXPECT_TRUE(states[3]["hintBoardButton"]["adsIcon"]);
  // What is stored is the moment the cooldown ends, not the seconds left. That is why it goes on
  // running while the game is closed.
  json prefs = first.First("prefs")["prefs"];
  EXPECT_EQ(prefs["HintBoardFirstUse"], 1);
  EXPECT_TRUE(prefs["HintBoardCooldownEndTime"].is_string());

  // Two minutes later on the clock, after a restart: still cooling, and an advertisement skips it.
  auto later = RunGame(
      "clock +120\nwait 2.6\nstate\nclick hintBoardButton\nframes 2\nstate\nads watch\nwait 0.5\nstate\n",
      data);
  ASSERT_EQ(later.exitCode, 0) << later.errors;
  states = later.All("frame");
  ASSERT_EQ(states.size(), 3u);
  // At most 300 - 120 = 180 s can be left. The 20 s below that allow for the time the two runs
  // take themselves.
  left = CooldownSeconds(states[0]);
  EXPECT_GE(left, 160) << states[0]["hintBoardButton"].dump();
  EXPECT_LE(left, 180);
  EXPECT_TRUE(states[1]["hintBoard"].is_null()) << "during the cooldown a press offers an advertisement";
  ASSERT_TRUE(states[2]["hintBoard"].is_array()) << "the watched advertisement opens the board";
  EXPECT_EQ(states[2]["hintBoard"].size(), wishCount);
  EXPECT_GE(CooldownSeconds(states[2]), 295) << "and starts the cooldown again";

  // Once the stored end time has passed, the board is ready again after a restart.
  auto ready = RunGame("clock +430\nwait 2.6\nstate\n", data);  // past the restarted cooldown
  // The advertisement restarted the cooldown a few seconds after +120, so it ends a little after
  // +420, and +430 lies beyond it.
  EXPECT_EQ(LastState(ready)["hintBoardButton"]["text"], "Ready!");
}

TEST(BoosterOffer, AWatchedAdvertisementGivesOneUseAndTheCountdownGoesOn) {
  json wishes = {Wish("ana", "NextTo", {{"targetCharacters", {"mei"}}}), Wish("mei", "Special")};
  std::string dir = BoardDir("offer-ad", wishes, false);
  // The three hints of the stock (a press while the last hint still appears is the same press), the last
  // one dismissed by a tap on the field.
  std::string emptyHints =
      "click hintBoosterButton\nwait 0.7\nclick hintBoosterButton\nwait 0.7\nclick hintBoosterButton\n"
      "wait 0.3\npress 270 400\nrelease 270 400\nwait 0.4\n";
  // The fourth press finds the stock at 0 and opens the offer instead of a hint. The 0.3 s before
  // the field tap in `emptyHints` is needed: a tap within 0.2 s of a hint does not end it, and the
  // third hint would still be up in the first state.
  auto run =
      RunGame(Start() + "drop mei t00\ndrop leo t11\nwait 0.3\n" + emptyHints +
                  "click hintBoosterButton\nwait 0.5\nstate\nclick useOtherOptionButton\nwait 0.5\nstate\n"
                  "ads watch\nframes 3\nstate\n",
              Flags(dir, testsupport::TempDir("offer-ad-data")));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto states = run.All("frame");
  ASSERT_EQ(states.size(), 3u);
  ASSERT_EQ(states[0]["popups"].size(), 1u) << states[0]["popups"].dump();
  EXPECT_EQ(states[0]["popups"][0]["name"], "BoosterPopupController");
  EXPECT_TRUE(states[0]["timerPaused"]);
  EXPECT_TRUE(states[0]["boosterBadges"]["hint"]) << "an empty booster wears the advertisement badge";
  EXPECT_TRUE(states[0]["hint"].is_null());
  // The offer is gone before the advertisement shows, so nothing is left to close when the reward
  // arrives.
  EXPECT_EQ(states[1]["popups"], json::array());
  EXPECT_FALSE(states[1]["ad"].is_null()) << "the rewarded advertisement is on screen";
  EXPECT_TRUE(states[2]["ad"].is_null());
  // The reward is used at once: the hint appears without another press of the booster.
  EXPECT_EQ(states[2]["hint"]["character"], "ana") << states[2]["hint"].dump();
  EXPECT_FALSE(states[2]["timerPaused"]);
  EXPECT_EQ(states[2]["boosters"]["hint"], 0) << "nothing is added to the stock";
}

TEST(BoosterOffer, TooFewCoinsOrNoAdvertisementSayWhyAndTheDimLiftsWhenClosed) {
  // One wish needs json::array. With plain braces around a single value, the JSON library may give
  // a copy of that value instead of a list holding it, depending on the compiler.
  json wishes = json::array({Wish("ana", "Special")});
  std::string dir = BoardDir("offer-none", wishes);
  // The booster takes no press while a freeze runs, so each press is followed by 31 s, one more
  // than the freeze lasts. The 93 s of waiting cost the countdown only about 3 s, well within the
  // board's 120.
  std::string emptyTime =
      "click timeBoosterButton\nwait 31\nclick timeBoosterButton\nwait 31\n"
      "click timeBoosterButton\nwait 31\n";
  auto run = RunGame("ads offline\n" + Start() + emptyTime +
                         "click timeBoosterButton\nwait 0.5\nclick useCoinButton\nwait 0.5\nstate\n"
                         "click Button - OK\nwait 0.5\nstate\n"
                         "click timeBoosterButton\nwait 0.5\nclick useOtherOptionButton\nwait 0.5\nstate\n",
                     Flags(dir, testsupport::TempDir("offer-none-data")) + " --strict");
  ASSERT_EQ(run.exitCode, 0) << run.errors << run.lines.back();
  auto states = run.All("frame");
  ASSERT_EQ(states.size(), 3u);
  // Gives the popup when exactly one is open and null otherwise. A look-up in that null gives
  // null, so a missing or second popup fails the comparison with the title instead of reading past
  // the list.
  auto only = [](const json& s) { return s["popups"].size() == 1 ? s["popups"][0] : json(); };
  EXPECT_EQ(only(states[0])["title"], "Not Enough Coin") << states[0]["popups"].dump();
  EXPECT_EQ(only(states[0])["message"], "You don't have enough coin");
  EXPECT_TRUE(states[0]["overlay"]) << "the dim stays behind the message";
  // The pause goes with the offer, which has closed by now. The countdown runs on under the
  // message although the dim is still there.
  EXPECT_FALSE(states[0]["timerPaused"]);
  EXPECT_FALSE(states[0]["timeFrozen"]);
  EXPECT_EQ(states[1]["popups"], json::array());
  EXPECT_FALSE(states[1]["overlay"]) << "closing the message lifts the dim";
  EXPECT_EQ(only(states[2])["title"], "No ads available!") << states[2]["popups"].dump();
  EXPECT_EQ(only(states[2])["message"],
            "Sorry, no ads are available for Time Booster right now. Please try again later.");
  EXPECT_FALSE(states[2]["timeFrozen"]);
}

// The first state comes after the tap on leo with no finger down. The second is taken between the
// last move and the release, so ana is still held. The release has to stay after it, or the drag
// would be over when the state is read.
TEST(NameTags, EveryPassengerShowsItsNameExceptWhileDraggedOrTalking) {
  std::string dir = BoardDir("tags", json::array({Wish("ana", "Special"), Wish("leo", "Special")}));
  // ana waits at (-2.5, -5): pixel (120, 180); a finger just above its feet picks it up.
  auto run = RunGame(Start("leo") +
                         "state\npress 120 215\nmove 125 240\nmove 130 270\nmove 135 300\nstate\n"
                         "release 135 300\n",
                     Flags(dir, testsupport::TempDir("tags-data")));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  auto states = run.All("frame");
  ASSERT_EQ(states.size(), 2u);
  auto tag = [](const json& s, const std::string& id) {
    // An id that is not in the state counts as a hidden tag.
    for (auto& c : s["characters"])
      if (c["id"] == id) return c["nameTag"].get<bool>();
    return false;
  };
  EXPECT_TRUE(tag(states[0], "ana"));
  EXPECT_FALSE(tag(states[0], "leo")) << "leo's bubble is open after the tap";
  EXPECT_TRUE(tag(states[0], "mei"));
  EXPECT_FALSE(tag(states[1], "ana")) << "hidden while dragged";
  EXPECT_TRUE(tag(states[1], "leo")) << "the drag closed leo's bubble";
}

namespace {

// Whether the axis-aligned box [x0, y0, x1, y1] and the rectangle x -0.4..0.4, y 0.5..1.2 above the
// feet of a character at (px, py) turned `turn` degrees (its face) share more than a sliver: the
// separating-axis test over the box's two axes and the face's two.
bool CoversFace(const json& box, double px, double py, double turn) {
  // The corners are turned around the feet, not around the middle of the face, so a turned face
  // moves sideways as well. At 90 degrees the corner (-0.4, 0.5) becomes (-0.5, -0.4), and the
  // whole face lies at x -1.2..-0.5 from the feet.
  const double a = turn * 3.14159265358979 / 180, c = std::cos(a), s = std::sin(a);
  std::vector<std::pair<double, double>> face;
  for (auto [lx, ly] : {std::pair{-0.4, 0.5}, {0.4, 0.5}, {0.4, 1.2}, {-0.4, 1.2}})
    face.push_back({px + c * lx - s * ly, py + s * lx + c * ly});
  const double x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
  const std::vector<std::pair<double, double>> rect = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  // Opposite sides of a rectangle are parallel, so two directions from each shape are enough. All
  // four have length 1, which makes the projections true distances that can be compared with the
  // tolerance.
  for (auto [ax, ay] : {std::pair{1.0, 0.0}, {0.0, 1.0}, {c, s}, {-s, c}}) {
    double fMin = 1e9, fMax = -1e9, rMin = 1e9, rMax = -1e9;
    for (auto [x, y] : face) fMin = std::min(fMin, x * ax + y * ay), fMax = std::max(fMax, x * ax + y * ay);
    for (auto [x, y] : rect) rMin = std::min(rMin, x * ax + y * ay), rMax = std::max(rMax, x * ax + y * ay);
    // One direction with a gap proves the shapes apart. The tolerance makes shapes that merely
    // touch count as apart: a tag whose top is at 0.5 under an upright face that starts at 0.5
    // overlaps it by 0.
    if (std::min(fMax, rMax) - std::max(fMin, rMin) < 1e-3) return false;
  }
  return true;
}

}  // namespace

// No shown name tag lies on a face, its own or a neighbour's, on crowded authored boards with everyone
// seated and on level 33's turntable while the full bus turns and once it has turned a quarter.
TEST(NameTags, LieOnNoFaceOnCrowdedBoardsNorOnTheTurnedTurntable) {
  struct Case {
    int level;
    std::string after;  // after the last drop of the stored solution
  };
  // The three times on level 33 sample the same turn at different angles, since a tag may be clear
  // of the faces at the start and at the end but not halfway.
  const std::vector<Case> cases = {{12, "frames 3"}, {22, "frames 3"}, {36, "frames 3"},
                                   {33, "wait 0.3"}, {33, "wait 0.6"}, {33, "wait 1.5"}};
  for (const Case& k : cases) {
    SCOPED_TRACE("level " + std::to_string(k.level) + ", " + k.after);
    char name[32];
    std::snprintf(name, sizeof name, "levels/level%02d.json", k.level);
    std::ifstream in(eng::Content::Path(name));
    const json file = json::parse(in);
    std::string script = "wait 2.5\nnav " + std::to_string(k.level) + "\nwait 2.5\n";
    // Each step of the stored solution is a pair, passenger then seat, and becomes one drop in the
    // stored order.
    for (const json& d : file["solution"])
      script += "drop " + d[0].get<std::string>() + " " + d[1].get<std::string>() + "\n";
    script += k.after + "\nstate\n";
    auto run = RunGame(script, "--data-dir " + testsupport::TempDir("tag-faces"));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const json state = run.All("characters").back();
    int tags = 0;
    for (const json& c : state["characters"]) {
      if (!c["nameTag"].get<bool>()) continue;
      ++tags;
      ASSERT_TRUE(c["nameTagBox"].is_array()) << c.dump();
      // The tag's owner is not left out of this loop, because its own face must stay uncovered
      // too.
      for (const json& o : state["characters"]) {
        if (!o["active"].get<bool>()) continue;
        EXPECT_FALSE(CoversFace(c["nameTagBox"], o["position"][0], o["position"][1], o["turn"]))
            << c["id"] << "'s tag " << c["nameTagBox"].dump() << " lies on " << o["id"] << "'s face (at "
            << o["position"].dump() << ", turned " << o["turn"] << ")";
      }
    }
    // Without this a board that hid all its tags would pass with nothing compared. It is asked of
    // the upright boards alone, so tags may be hidden while the turntable moves or after it has
    // turned.
    if (k.after == "frames 3") {
      EXPECT_GT(tags, 0) << "the upright boards show their tags";
    }
  }
}

TEST(BoosterButtons, AreHiddenOnTheFirstLevel) {
  std::string data = "--data-dir " + testsupport::TempDir("buttons-data");
  auto first = RunGame("wait 2.5\nstate\n", data);
  json s = LastState(first);
  EXPECT_FALSE(s["boosterBadges"]["time"]);
  EXPECT_FALSE(s["boosterBadges"]["hint"]);
  EXPECT_FALSE(s["hintBoardButton"]["shown"]) << "level 1 shows no booster";
  // The badges could be off while the buttons were still there, so a second run tries a real press
  // and expects it to be refused.
  auto click = RunGame("click hintBoosterButton\nstate\n", data);
  EXPECT_FALSE(click.First("error").is_null()) << "nothing to press on level 1";
}

// The level navigation (a level jumped to in the scene, before any touch) shows the buttons of the level
// it starts: from level 2 both boosters with their badges and the hint board button, on level 1 none.
TEST(BoosterButtons, FollowTheLevelJumpedToBeforeItsFirstTouch) {
  // The order takes the buttons from shown to hidden and back to shown, so a button that kept its
  // state from the previous level would be noticed.
  const std::vector<std::pair<int, bool>> jumps = {{6, true}, {1, false}, {3, true}};
  std::string script = "wait 2.5\n";
  for (auto [level, shown] : jumps) script += "nav " + std::to_string(level) + "\nwait 2.5\nstate\n";
  auto run = RunGame(script, "--data-dir " + testsupport::TempDir("nav-buttons"));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::vector<json> states = run.All("boosterButtons");
  // One state per jump is required because the loop pairs them by index.
  ASSERT_EQ(states.size(), jumps.size());
  for (size_t i = 0; i < jumps.size(); ++i) {
    SCOPED_TRACE("nav " + std::to_string(jumps[i].first));
    EXPECT_EQ(states[i]["level"], jumps[i].first);
    EXPECT_FALSE(states[i]["isLevelStart"]) << "nobody has been touched yet";
    EXPECT_EQ(states[i]["boosterButtons"]["time"], jumps[i].second);
    EXPECT_EQ(states[i]["boosterButtons"]["hint"], jumps[i].second);
    EXPECT_EQ(states[i]["hintBoardButton"]["shown"], jumps[i].second);
  }
}

namespace {

// Both free seats next to Mei clear the board, so either is accepted and the test does not depend
// on which one the solver finds first.
TEST(HintBooster, StarsTheSeatTheSolversClearingSeatingGivesTheHintedPassenger) {
  // Mei sits in the corner and Leo across from her; Ana wants to sit next to Mei: t01 or t10.
  json wishes = {Wish("ana", "NextTo", {{"targetCharacters", {"mei"}}}), Wish("mei", "Special")};
  std::string dir = BoardDir("hint-star", wishes, false);
  auto run =
      RunGame(Start() + "drop mei t00\ndrop leo t11\nwait 0.5\nclick hintBoosterButton\nframes 3\nstate\n",
              Flags(dir, testsupport::TempDir("hint-star-data")));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  json s = LastState(run);
  ASSERT_FALSE(s["hint"].is_null()) << s.dump();
  ASSERT_TRUE(s["hint"]["star"].is_object()) << s["hint"].dump();
  const std::string seat = s["hint"]["star"]["seat"];
  EXPECT_TRUE(seat == "t01" || seat == "t10") << seat;
}

// Moving Leo to p01 beside Mei leaves the taxi empty for Ana, and both stay happy because their
// wishes hold anywhere. With both areas occupied no seat can be starred for Ana, so the star goes
// to a passenger.
TEST(HintBooster, StarsThePassengerWhoMustMoveWhenTheBoardCannotBeClearedAroundThem) {
  // Ana wants an area to herself, but Leo has the taxi and Mei the park, both happy where they are:
  // someone has to move, and the first who can is Leo.
  json wishes = {Wish("ana", "Alone"), Wish("leo", "Special"), Wish("mei", "Special")};
  std::string dir = BoardDir("hint-star-move", wishes);
  auto run =
      RunGame(Start() + "drop leo t00\ndrop mei p00\nwait 0.5\nclick hintBoosterButton\nframes 3\nstate\n",
              Flags(dir, testsupport::TempDir("hint-star-move-data")));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  json s = LastState(run);
  ASSERT_FALSE(s["hint"].is_null()) << s.dump();
  EXPECT_EQ(s["hint"]["character"], "ana");
  // The whole object is compared, so the star must name a passenger and no seat besides.
  EXPECT_EQ(s["hint"]["star"], json({{"character", "leo"}})) << s["hint"].dump();
}

TEST(HintBooster, AStarOnASeatSomeoneStillSitsOnGoesBesideThemNotOnTheirFace) {
  // Ana belongs on t00, where Leo sits for now, unhappy (he wants Mei beside him, and she sits across):
  // the star marks t00, and stands beside Leo instead of on his face.
  json wishes = {Wish("ana", "NextTo", {{"targetSeats", {"t00"}}}),
                 Wish("leo", "NextTo", {{"targetCharacters", {"mei"}}}), Wish("mei", "Special")};
  std::string dir = BoardDir("hint-star-occupied", wishes, false);
  // Mei on t11 is across from t00, which leaves Leo's wish unmet. The board can still be cleared:
  // Leo moves to t01 or t10, both next to Mei, and Ana takes t00. That is why a taken seat can be
  // the right one to star.
  auto run =
      RunGame(Start() + "drop leo t00\ndrop mei t11\nwait 0.5\nclick hintBoosterButton\nframes 3\nstate\n",
              Flags(dir, testsupport::TempDir("hint-star-occupied-data")));
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  json s = LastState(run);
  ASSERT_FALSE(s["hint"].is_null()) << s.dump();
  ASSERT_EQ(s["hint"]["star"], json({{"seat", "t00"}})) << s["hint"].dump();
  json star;  // the star's mark: the one as wide as it is high
  for (const json& m : s["hint"]["marks"])
    if (std::abs((m[2].get<double>() - m[0].get<double>()) - (m[3].get<double>() - m[1].get<double>())) <
        1e-3)
      star = m;
  ASSERT_TRUE(star.is_array()) << s["hint"]["marks"].dump();
  for (const json& c : s["characters"]) {
    const double x = c["position"][0], y = c["position"][1];
    // The overlap of two ranges is the smaller end minus the larger start, and it is negative when
    // they are apart. For a passenger at x = 0 and a star from 0.6 to 1.2 it is 0.55 - 0.6 =
    // -0.05. The star covers somebody only if it overlaps in width and in height.
    const double w = std::min(star[2].get<double>(), x + 0.55) - std::max(star[0].get<double>(), x - 0.55);
    const double h = std::min(star[3].get<double>(), y + 1.3) - std::max(star[1].get<double>(), y + 0.15);
    EXPECT_FALSE(w > 1e-3 && h > 1e-3) << "the star " << star.dump() << " covers " << c["id"];
  }
}

}  // namespace

// The hint's arrows and star cover no passenger's face or name tag (x -0.55..0.55, y 0.15..1.3 above the
// feet) on crowded authored boards: a bus, a train and a bus beside two taxis, most of the way seated.
TEST(HintBooster, ItsMarksCoverNoFaceOrNameTag) {
  for (int level : {6, 12, 22, 36}) {
    SCOPED_TRACE(level);
    char name[32];
    std::snprintf(name, sizeof name, "levels/level%02d.json", level);
    std::ifstream in(eng::Content::Path(name));
    const json file = json::parse(in);
    std::string script = "wait 2.5\nnav " + std::to_string(level) + "\nwait 2.5\n";
    const json& solution = file["solution"];
    // Leaves out the last three steps, so that passengers are still waiting for a hint: of eight
    // steps, five are played. Adding 3 to the index, instead of taking it from the unsigned size,
    // keeps the condition right for a solution shorter than three.
    for (size_t i = 0; i + 3 < solution.size(); ++i)
      script += "drop " + solution[i][0].get<std::string>() + " " + solution[i][1].get<std::string>() + "\n";
    script += "wait 0.5\nclick hintBoosterButton\nwait 0.3\nstate\n";
    auto run = RunGame(script, "--data-dir " + testsupport::TempDir("hint-marks"));
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const json state = run.All("hint").back();
    ASSERT_FALSE(state["hint"].is_null());
    const json& marks = state["hint"]["marks"];
    // With no marks the loops below would compare nothing and the test would pass without having
    // checked a hint.
    ASSERT_FALSE(marks.empty());
    for (const json& m : marks)
      for (const json& c : state["characters"]) {
        if (!c["active"].get<bool>()) continue;
        const double x = c["position"][0], y = c["position"][1];
        const double x0 = m[0], y0 = m[1], x1 = m[2], y1 = m[3];
        const double w = std::min(x1, x + 0.55) - std::max(x0, x - 0.55);
        const double h = std::min(y1, y + 1.3) - std::max(y0, y + 0.15);
        EXPECT_FALSE(w > 1e-3 && h > 1e-3)
            << "a mark " << m.dump() << " covers " << c["id"] << " at " << x << ", " << y;
      }
  }
}
