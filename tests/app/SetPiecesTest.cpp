// Set pieces played through the runner on small levels of their own: each reacts to complete areas as
// it should (once, once per area, or at every report), moves in the right clock, and a taxi or train
// that leaves takes its seats and passengers out of play.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/RunGame.hpp"

using nlohmann::json;
using testsupport::RunGame;

namespace {

json Seat(const std::string& area, int row, int col) {
  return {{"id", area + "_" + std::to_string(row) + std::to_string(col)},
          {"row", row},
          {"col", col},
          {"position", {-0.55 + 1.1 * col, 0.6 - 1.1 * row}}};
}

// A zone with the given cells, centred at (x, 2).
json Zone(const std::string& id, float x, std::vector<std::pair<int, int>> cells) {
  json seats = json::array();
  for (auto [r, c] : cells) seats.push_back(Seat(id, r, c));
  return {{"id", id}, {"name", id}, {"look", "zone"}, {"position", {x, 2.0}}, {"seats", seats}};
}

json Person(const std::string& id, float x, float y = -6.2f, bool active = true) {
  return {{"id", id},
          {"person", id},
          {"position", {x, y}},
          {"initialEmotion", "Neutral"},
          {"active", active},
          {"textSatisfaction", "Yes"},
          {"textUnsatisfied", "No"}};
}

json Anywhere(const std::string& character) {
  return {{"character", character}, {"wishType", "Special"}, {"description", "Anywhere is fine."}};
}

json Level(json areas, json characters, json requirements, json setPieces, json props = json::array()) {
  return {{"format", 1},
          {"levelId", "fixture"},
          {"music", ""},
          {"timeLimit", -1},
          {"areas", areas},
          {"characters", characters},
          {"requirements", requirements},
          {"setPieces", setPieces},
          {"props", props}};
}

// Plays `script` on `level` as the only level of a fresh game.
testsupport::GameRun Play(const json& level, const std::string& script) {
  std::string dir = testsupport::TempDir("setpieces");
  std::ofstream(dir + "/fixture.json") << level.dump(2);
  std::ofstream(dir + "/order.json") << R"(["fixture.json"])";
  return RunGame("wait 2.5\n" + script, "--levels " + dir + " --data-dir " + testsupport::TempDir("data"));
}

json Piece(const json& state, const std::string& id) {
  for (const json& p : state["setPieces"])
    if (p["id"] == id) return p;
  ADD_FAILURE() << "no set piece " << id << " in " << state["setPieces"].dump();
  return json::object();
}

json Character(const json& state, const std::string& id) {
  for (const json& c : state["characters"])
    if (c["id"] == id) return c;
  ADD_FAILURE() << "no character " << id;
  return json::object();
}

std::vector<json> States(const testsupport::GameRun& run) {
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  return run.All("setPieces");
}

}  // namespace

TEST(SetPieces, ATaxiLeavesOnceWithItsPassengersThoughItsAreaIsReportedAgain) {
  json level = Level({Zone("taxi", -2, {{0, 0}, {0, 1}}), Zone("stop", 2, {{0, 0}, {0, 1}})},
                     {Person("ana", -3.3f), Person("leo", -2.f), Person("kai", 0.7f), Person("thu", 2.f),
                      Person("mei", 3.3f)},
                     {Anywhere("ana"), Anywhere("leo"), Anywhere("kai"), Anywhere("thu"), Anywhere("mei")},
                     {{{"kind", "TaxiMoveOut"}, {"id", "cab"}, {"on", "taxi"}, {"triggerArea", "taxi"}}});
  auto run = Play(level,
                  "drop ana taxi_00\ndrop leo taxi_01\nstate\n"  // complete: boards, waits 0.5 s
                  "wait 2\nstate\n"                              // gone forwards, off the screen
                  "drop kai stop_00\ndrop thu stop_01\nwait 2\nstate\n");
  auto states = States(run);
  ASSERT_EQ(states.size(), 3u);

  json boarded = Piece(states[0], "cab");
  EXPECT_EQ(boarded["left"], true);
  EXPECT_EQ(boarded["passengers"], json({"ana", "leo"}));
  EXPECT_NEAR(boarded["position"][0].get<double>(), -2.0, 0.05) << "waits half a second before driving";

  // Forwards is up (a vehicle's front is its picture's top): the whole zone (4.6 tall) is above the
  // screen's top edge (y 8) once the drive is over.
  json gone = Piece(states[1], "cab");
  EXPECT_NEAR(gone["position"][0].get<double>(), -2.0, 1e-3) << "it drives along its heading, not sideways";
  EXPECT_GT(gone["position"][1].get<double>() - 2.3, 8.0);
  EXPECT_EQ(Character(states[1], "ana")["seat"], "taxi_00") << "passengers ride along on their seats";

  // The taxi's area is still reported complete after every drop, but the taxi left only once.
  json last = states[2];
  int reports = 0;
  for (const json& e : last["events"])
    if (e["event"] == "LevelContainer.OnAreaCompleted" && e["arg"] == "taxi") ++reports;
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(Piece(last, "cab")["position"], gone["position"]);
  EXPECT_EQ(Piece(last, "cab")["passengers"], json({"ana", "leo"}));
  EXPECT_EQ(Character(last, "kai")["seat"], "stop_00");
  EXPECT_EQ(Character(last, "ana")["emotion"], "Happy");
}

TEST(SetPieces, ASpawnerReleasesItsCharactersOnceOneAfterAnotherInRealTime) {
  json level = Level({Zone("first", -2, {{0, 0}}), Zone("later", 2, {{0, 0}, {0, 1}, {1, 0}})},
                     {Person("ana", -3.3f), Person("leo", -2.f, -6.2f, false),
                      Person("kai", 0.7f, -6.2f, false), Person("thu", 2.f, -6.2f, false)},
                     {Anywhere("ana"), Anywhere("leo"), Anywhere("kai"), Anywhere("thu")},
                     {{{"kind", "CharacterSpawner"},
                       {"id", "guests"},
                       {"triggerArea", "first"},
                       {"charactersToSpawn", {"leo", "kai", "thu"}},
                       {"spawnDelay", 0.5}}});
  // Slow motion does not slow the arrivals: they follow the real clock.
  auto run = Play(level,
                  "state\ndrop ana first_00\nstate\ntimescale 0.25\nwait 0.25\nstate\nwait 0.35\nstate\n"
                  "timescale 1\nwait 1\nstate\ndrop leo later_00\ndrop ana later_01\ndrop ana first_00\n"
                  "wait 1\nstate\n");
  auto states = States(run);
  ASSERT_EQ(states.size(), 6u);
  EXPECT_EQ(Piece(states[0], "guests")["released"], json::array());
  EXPECT_EQ(Character(states[0], "leo")["active"], false);
  EXPECT_EQ(Piece(states[1], "guests")["released"], json({"leo"})) << "the first one at once";
  EXPECT_EQ(Piece(states[2], "guests")["released"], json({"leo"}));
  EXPECT_EQ(Piece(states[3], "guests")["released"], json({"leo", "kai"}));
  EXPECT_EQ(Piece(states[4], "guests")["released"], json({"leo", "kai", "thu"}));
  // Completing the area again releases nobody twice; the released ones play like any other.
  EXPECT_EQ(Piece(states[5], "guests")["released"], json({"leo", "kai", "thu"}));
  EXPECT_EQ(Character(states[5], "leo")["seat"], "later_00");
}

TEST(SetPieces, LinksFireAtEveryReportTheTurntableAndTrackerOncePerArea) {
  json level = Level({Zone("a", -2, {{0, 0}}), Zone("b", 2, {{0, 0}, {0, 1}, {1, 0}, {1, 1}})},
                     {Person("ana", -3.3f), Person("leo", -2.f), Person("kai", -0.7f), Person("thu", 0.7f),
                      Person("mei", 2.f)},
                     {Anywhere("ana"), Anywhere("leo"), Anywhere("kai"), Anywhere("thu"), Anywhere("mei")},
                     {{{"kind", "AreaDependencyManager"},
                       {"id", "links"},
                       {"areaLinks",
                        {{{"triggerArea", "a"},
                          {"targetObjectToActivate", "lights"},
                          {"onActivate", {{{"object", "flag"}, {"action", "Pulse"}}}}}}}},
                      {{"kind", "LevelCompletionAnimator"}, {"id", "spin"}, {"objectToRotate", "wheel"}},
                      {{"kind", "AreaCompletionTracker3D"}, {"id", "count"}, {"displayText", "sign"}}},
                     {{{"id", "lights"}, {"art", "lights"}, {"position", {0, 5}}, {"active", false}},
                      {{"id", "flag"}, {"art", "flag"}, {"position", {3.5, -2}}},
                      {{"id", "wheel"}, {"art", "turntable"}, {"position", {-2, 2}}},
                      {{"id", "sign"}, {"art", "sign"}, {"position", {0, -2}}, {"text", "?"}}});
  auto run = Play(level,
                  "state\ndrop ana a_00\nwait 1.1\nstate\n"
                  "drop leo b_00\ndrop kai b_01\ndrop thu b_10\nwait 1.1\nstate\n"
                  "drop mei b_11\nwait 1.1\nstate\n");
  auto states = States(run);
  ASSERT_EQ(states.size(), 4u);

  EXPECT_EQ(Piece(states[0], "count")["text"], "Areas Remaining: 3");
  EXPECT_EQ(Piece(states[0], "links")["links"][0]["active"], false);
  EXPECT_EQ(Piece(states[0], "spin")["steps"], 0);

  EXPECT_EQ(Piece(states[1], "links")["links"][0]["fired"], 1);
  EXPECT_EQ(Piece(states[1], "links")["links"][0]["active"], true);
  EXPECT_EQ(Piece(states[1], "spin")["steps"], 1);
  EXPECT_NEAR(Piece(states[1], "spin")["angle"].get<double>(), 90.0, 1e-3);
  EXPECT_EQ(Piece(states[1], "count")["text"], "Areas Remaining: 2");
  // Ana rides the wheel: a quarter turn about its centre takes her from (-0.55, 0.6) off it to (-0.6, -0.55).
  json ana = Character(states[1], "ana")["position"];
  EXPECT_NEAR(ana[0].get<double>(), -2.0 - 0.6, 0.01);
  EXPECT_NEAR(ana[1].get<double>(), 2.0 - 0.55, 0.01);

  // Area a stays complete through three more drops: its link fires each time, nothing else moves.
  EXPECT_EQ(Piece(states[2], "links")["links"][0]["fired"], 4);
  EXPECT_EQ(Piece(states[2], "spin")["steps"], 1);
  EXPECT_EQ(Piece(states[2], "count")["text"], "Areas Remaining: 2");

  EXPECT_EQ(Piece(states[3], "links")["links"][0]["fired"], 5);
  EXPECT_EQ(Piece(states[3], "spin")["steps"], 2);
  EXPECT_NEAR(Piece(states[3], "spin")["angle"].get<double>(), 180.0, 1e-3);
  EXPECT_EQ(Piece(states[3], "count")["text"], "Areas Remaining: 1");
}

TEST(SetPieces, ATrainLeavesOnItsGameTimeTimerWithOnlyItsSeatedPassengers) {
  json level = Level({Zone("train", -2, {{0, 0}, {0, 1}}), Zone("bench", 2, {{0, 0}, {0, 1}})},
                     {Person("ana", -3.3f), Person("leo", -2.f), Person("kai", 2.f)},
                     {{{"character", "ana"},
                       {"wishType", "NotNextTo"},
                       {"targetAreas", {"train"}},
                       {"description", "Not the train."}},
                      Anywhere("leo"),
                      Anywhere("kai")},
                     {{{"kind", "TrainMoveOnlySeated"},
                       {"id", "express"},
                       {"on", "train"},
                       {"delayInSeconds", 10},
                       {"moveDistance", 0.5},
                       {"moveDuration", 1},
                       {"seatControllers", {"train_00", "train_01"}}}});
  // The level is made 1.5 s into the run; its train waits 10 s of game time, some of it in slow motion.
  // Ana sits on it angry, Kai on the bench, Leo stays off.
  auto run = Play(level,
                  "drop ana train_00\ndrop kai bench_00\nstate\ntimescale 0.5\nwait 8\nstate\n"
                  "timescale 1\nwait 5\nstate\n"
                  "drop leo train_01\ndrop ana bench_01\nstate\n"  // the train is still in reach
                  "drop leo bench_01\nwait 0.2\nstate\n");
  auto states = States(run);
  ASSERT_EQ(states.size(), 5u);
  EXPECT_EQ(Piece(states[0], "express")["left"], false);
  EXPECT_EQ(Piece(states[1], "express")["left"], false) << "the timer counts game time";
  json gone = Piece(states[2], "express");
  EXPECT_EQ(gone["left"], true);
  EXPECT_EQ(gone["passengers"], json({"ana"}));
  // moveDistance is only the least it drives: it goes on forwards until it is off the screen.
  EXPECT_NEAR(gone["position"][0].get<double>(), -2.0, 1e-3);
  EXPECT_GT(gone["position"][1].get<double>() - 2.3, 8.0);
  EXPECT_EQ(Character(states[2], "leo")["position"], json({-2.0, -6.2})) << "who was not on it stays";

  EXPECT_EQ(Character(states[3], "leo")["seat"], nullptr) << "nobody boards a train that has left";
  EXPECT_EQ(Character(states[3], "ana")["seat"], "train_00") << "its passengers cannot be picked up";
  // Ana left angry; the level clears on the ones who stayed.
  EXPECT_EQ(states[4]["isLevelComplete"], true);
  EXPECT_EQ(Character(states[4], "ana")["emotion"], "Angry");
}

namespace {

// The board of the two tests below: a two-seat train ("express", on "train") beside a two-seat bench,
// and Ana, Leo and Kai, each happy anywhere. `train` holds the train's timing and sign fields.
json TrainBesideABench(json train) {
  train["kind"] = "TrainMoveOnlySeated";
  train["id"] = "express";
  train["on"] = "train";
  train["seatControllers"] = {"train_00", "train_01"};
  return Level({Zone("train", -2, {{0, 0}, {0, 1}}), Zone("bench", 2, {{0, 0}, {0, 1}})},
               {Person("ana", -3.3f), Person("leo", -2.f), Person("kai", 2.f)},
               {Anywhere("ana"), Anywhere("leo"), Anywhere("kai")}, json::array({train}));
}

}  // namespace

// A train that leaves when full: once its seats are all taken by happy riders it leaves half a second
// later, without waiting for its timer; its sign counts down the wait until then, says that the train is
// leaving while it is still in sight, and that it has gone once it is off the screen.
TEST(SetPieces, AFullHappyTrainLeavesAtOnceAndItsSignFollows) {
  json level = TrainBesideABench({{"delayInSeconds", 90},
                                  {"leaveWhenFull", true},
                                  {"departureSign", "board"},
                                  {"waitingText", "Leaves in {time}"}});
  level["props"] = {{{"id", "board"}, {"art", "sign"}, {"position", {0, -2}}, {"text", "Soon"}}};
  auto run = Play(level,
                  "wait 0.5\nstate\nwait 10\nstate\n"
                  "drop ana train_00\ndrop leo train_01\nwait 0.3\nstate\n"  // full and happy
                  "wait 2\nstate\nwait 4\nstate\n");
  auto states = States(run);
  ASSERT_EQ(states.size(), 5u);
  // The level appeared 1.5 s into the run (the loading overlay), 1.5 s before the first state: 88.5 s left.
  auto sign = [](const json& state) {
    for (const json& p : state["props"])
      if (p["id"] == "board") return p["text"].get<std::string>();
    return std::string();
  };
  EXPECT_EQ(sign(states[0]), "Leaves in 1:29");
  EXPECT_EQ(sign(states[1]), "Leaves in 1:19");
  EXPECT_EQ(Piece(states[2], "express")["left"], true) << "full and happy: nobody left to wait for";
  EXPECT_EQ(Piece(states[2], "express")["passengers"], json({"ana", "leo"}));
  EXPECT_NEAR(Piece(states[2], "express")["position"][1].get<double>(), 2.0, 1e-3) << "after a short beat";
  EXPECT_EQ(sign(states[2]), "The train is leaving") << "still standing there";
  EXPECT_EQ(sign(states[3]), "The train is leaving") << "driving off, still in sight";
  EXPECT_EQ(sign(states[4]), "The train has left");
  EXPECT_GT(Piece(states[4], "express")["position"][1].get<double>() - 2.3, 8.0) << "off the screen";
  EXPECT_EQ(states[4]["isLevelComplete"], false) << "Kai still waits for a seat";
}

// Without leaveWhenFull a train keeps to its timer, however full and happy it is.
TEST(SetPieces, ATrainThatIsNotToldToLeaveWhenFullWaitsOutItsTimer) {
  json level = TrainBesideABench({{"delayInSeconds", 10}});
  auto states = States(Play(level, "drop ana train_00\ndrop leo train_01\nwait 2\nstate\nwait 8\nstate\n"));
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(Piece(states[0], "express")["left"], false) << "full and happy, but its time has not come";
  EXPECT_EQ(Piece(states[1], "express")["left"], true);
  EXPECT_EQ(Piece(states[1], "express")["passengers"], json({"ana", "leo"}));
}
