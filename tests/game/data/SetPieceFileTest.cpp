// The set pieces and props of a level file: every kind reads its fields with the defaults of its
// component, broken references are refused with their JSON path, and the solution check knows that a
// spawned passenger appears only when its area completes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/solver/LevelCheck.hpp"
#include "tests/support/TestPeople.hpp"

namespace {

using game::LevelFile;
using game::LevelProblem;
using nlohmann::json;

using testsupport::TestPeople;

// A two-seat taxi that drives off and releases Mei, a bench that is also a train on a timer, a sign
// counting areas and lights that a link switches on.
json SceneryLevel() {
  // The cases below address the set pieces by index: 0 cab, 1 guests, 2 count, 3 links, 4 spin, 5
  // train. Timings and distances are left out so that the defaults show. Mei is inactive and needs
  // the spawner to release her, so the solution first fills the taxi with Ana and Leo, which
  // completes it, and only then seats Mei on b1.
  return json::parse(R"({
    "format": 1, "levelId": "scenery", "music": "", "timeLimit": -1,
    "areas": [
      {"id": "taxi", "name": "Taxi", "look": "taxi", "position": [0, 3.3],
       "seats": [{"id": "t1", "row": 0, "col": 0, "position": [-0.55, 0.05]},
                 {"id": "t2", "row": 0, "col": 1, "position": [0.55, 0.05]}]},
      {"id": "bench", "name": "Bench", "look": "zone", "position": [0, -1.3],
       "seats": [{"id": "b1", "row": 0, "col": 0, "position": [-0.55, 0.6]},
                 {"id": "b2", "row": 0, "col": 1, "position": [0.55, 0.6]}]}
    ],
    "characters": [
      {"id": "ana", "person": "ana", "position": [-2, -5.8], "initialEmotion": "Neutral",
       "textSatisfaction": "Yes", "textUnsatisfied": "No", "active": true},
      {"id": "leo", "person": "leo", "position": [0, -5.8], "initialEmotion": "Neutral",
       "textSatisfaction": "Yes", "textUnsatisfied": "No", "active": true},
      {"id": "mei", "person": "mei", "position": [2, -5.8], "initialEmotion": "Neutral",
       "textSatisfaction": "Yes", "textUnsatisfied": "No", "active": false}
    ],
    "props": [
      {"id": "sign", "art": "sign", "position": [3, 0], "text": "?"},
      {"id": "lights", "art": "lights", "position": [0, 5.2], "active": false}
    ],
    "requirements": [
      {"character": "ana", "wishType": "Special", "description": "Anywhere."},
      {"character": "leo", "wishType": "Special", "description": "Anywhere."},
      {"character": "mei", "wishType": "NextTo", "targetAreas": ["bench"], "description": "The bench."}
    ],
    "setPieces": [
      {"kind": "TaxiMoveOut", "id": "cab", "on": "taxi", "triggerArea": "taxi"},
      {"kind": "CharacterSpawner", "id": "guests", "triggerArea": "taxi", "charactersToSpawn": ["mei"]},
      {"kind": "AreaCompletionTracker3D", "id": "count", "displayText": "sign"},
      {"kind": "AreaDependencyManager", "id": "links", "areaLinks": [
        {"triggerArea": "bench", "targetObjectToActivate": "lights",
         "onActivate": [{"object": "lights", "action": "Pulse"}, {"object": "count", "action": "ResetTracker"}]}]},
      {"kind": "LevelCompletionAnimator", "id": "spin", "objectToRotate": "lights"},
      {"kind": "TrainMoveOnlySeated", "id": "train", "on": "bench", "seatControllers": ["b1", "b2"]}
    ],
    "solution": [["ana", "t1"], ["leo", "t2"], ["mei", "b1"]]
  })");
}

// Goes through text on purpose, so a changed document takes the same way through the parser as a
// file would.
bool Load(const json& doc, LevelFile& out, std::vector<LevelProblem>& problems) {
  return game::ParseLevelText(doc.dump(2), "levels/scenery.json", TestPeople(), out, problems);
}

// Path exact, message by fragment; the file name is not compared.
bool HasProblem(const std::vector<LevelProblem>& problems, const std::string& path,
                const std::string& fragment) {
  for (const LevelProblem& p : problems)
    if (p.jsonPath == path && p.message.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST(SetPieceFile, EveryKindReadsItsFieldsAndTakesTheDefaultsOfWhatIsLeftOut) {
  LevelFile level;
  std::vector<LevelProblem> problems;
  ASSERT_TRUE(Load(SceneryLevel(), level, problems)) << game::FormatProblems(problems);
  // The exact sizes come first because the lines below index into the props.
  ASSERT_EQ(level.setPieces.size(), 6u);
  ASSERT_EQ(level.props.size(), 2u);
  // The sign has a "text" field, and that is what lets a tracker write on it. The lights have
  // none, which one of the broken cases relies on.
  EXPECT_TRUE(level.props[0].hasText);
  EXPECT_FALSE(level.props[1].active);

  const game::SetPieceDef* guests = level.FindSetPiece("guests");
  ASSERT_NE(guests, nullptr);
  // The level gives none of the values checked from here to textFormat, so they are the defaults
  // of each kind. Changing a default changes how every level that leaves the field out plays.
  EXPECT_FLOAT_EQ(guests->spawnDelay, 0.3f);
  EXPECT_FLOAT_EQ(guests->animationDuration, 0.5f);
  EXPECT_EQ(guests->easeType, eng::Ease::OutBack);
  const game::SetPieceDef* train = level.FindSetPiece("train");
  EXPECT_FLOAT_EQ(train->delayInSeconds, 120.f);
  EXPECT_FLOAT_EQ(train->moveDistance, 20.f);
  EXPECT_FLOAT_EQ(train->moveDuration, 5.f);
  const game::SetPieceDef* spin = level.FindSetPiece("spin");
  EXPECT_FLOAT_EQ(spin->rotationAnglePerStep, 90.f);
  EXPECT_FLOAT_EQ(spin->rotationDuration, 1.f);
  EXPECT_EQ(spin->rotationEase, eng::Ease::OutQuad);
  const game::SetPieceDef* count = level.FindSetPiece("count");
  // The default is a fixed 3 and is not counted from the level, which has two areas.
  EXPECT_EQ(count->totalAreasInLevel, 3);
  EXPECT_EQ(count->textFormat, "Areas Remaining: {remaining}");
  const game::SetPieceDef* links = level.FindSetPiece("links");
  ASSERT_EQ(links->areaLinks.size(), 1u);
  // The two actions have different kinds of target, the prop 'lights' and the set piece 'count',
  // and both are accepted.
  EXPECT_EQ(links->areaLinks[0].onActivate.size(), 2u);

  // Mei is dropped after the taxi's area completes and releases her.
  problems.clear();
  game::CheckLevelSolution(level, problems);
  EXPECT_TRUE(problems.empty()) << game::FormatProblems(problems);
}

TEST(SetPieceFile, BrokenSetPiecesAreRefusedWithTheirPath) {
  // One change to SceneryLevel, with the path and message fragment the refusal must contain.
  struct Case {
    const char* name;
    std::function<void(json&)> breakIt;
    const char* path;
    const char* fragment;
  };
  // A reference can fail in two ways with different messages: the id does not exist, or it exists
  // but belongs to another kind. Numbers are held to a range at both ends, so a turn of -361
  // degrees is refused like one of 3e38. The -1 that means untimed for timeLimit has no such
  // meaning for a delay and is refused there.
  const std::vector<Case> cases = {
      {"unknown kind", [](json& j) { j["setPieces"][0]["kind"] = "Blimp"; }, "$.setPieces[0].kind",
       "unknown set piece kind 'Blimp'"},
      {"unknown trigger area", [](json& j) { j["setPieces"][0]["triggerArea"] = "nowhere"; },
       "$.setPieces[0].triggerArea", "unknown area 'nowhere'"},
      {"taxi on a seat", [](json& j) { j["setPieces"][0]["on"] = "t1"; }, "$.setPieces[0].on",
       "'t1' is a seat, not an area"},
      {"spawner of an active character", [](json& j) { j["setPieces"][1]["charactersToSpawn"] = {"ana"}; },
       "$.setPieces[1].charactersToSpawn[0]", "is active from the start"},
      {"spawner without characters", [](json& j) { j["setPieces"][1]["charactersToSpawn"] = json::array(); },
       "$.setPieces[1].charactersToSpawn", "at least one character"},
      {"spawner naming a character twice",
       [](json& j) {
         // The report points at the second mention, index 1, as the first one is fine.
         j["setPieces"][1]["charactersToSpawn"] = {"mei", "mei"};
       },
       "$.setPieces[1].charactersToSpawn[1]", "'mei' is listed twice"},
      {"spawner of a seat",
       [](json& j) {
         // Mei is a valid entry, so the index shows that checking goes on past her.
         j["setPieces"][1]["charactersToSpawn"] = {"mei", "b1"};
       },
       "$.setPieces[1].charactersToSpawn[1]", "'b1' is a seat, not a character"},
      {"train without seats", [](json& j) { j["setPieces"][5]["seatControllers"] = json::array(); },
       "$.setPieces[5].seatControllers", "a train needs at least one seat"},
      {"train naming a seat twice",
       [](json& j) {
         // Both seats of the bench are present, so the list is complete and the repeat is its only
         // fault.
         j["setPieces"][5]["seatControllers"] = {"b1", "b2", "b1"};
       },
       "$.setPieces[5].seatControllers[2]", "'b1' is listed twice"},
      {"a wish naming its area twice",
       [](json& j) {
         // The rule against repeats holds for the target lists of wishes too, not only for set
         // pieces.
         j["requirements"][2]["targetAreas"] = {"bench", "bench"};
       },
       "$.requirements[2].targetAreas[1]", "'bench' is listed twice"},
      {"train on a passenger",
       [](json& j) {
         // Again the list names every seat of the bench, which leaves the passenger as the only
         // thing to report.
         j["setPieces"][5]["seatControllers"] = {"b1", "b2", "ana"};
       },
       "$.setPieces[5].seatControllers[2]", "'ana' is a character, not a seat"},
      {"inactive character nobody releases", [](json& j) { j["setPieces"].erase(1); },
       "$.characters[2].active", "no CharacterSpawner releases it"},
      {"train on seats of two areas",
       [](json& j) {
         // Here the seats disagree with each other: b1 is on the bench, t1 in the taxi. The next
         // case names t1 alone, which is consistent in itself but does not fit the train's "on"
         // area.
         j["setPieces"][5]["seatControllers"] = {"b1", "t1"};
       },
       "$.setPieces[5].seatControllers[1]", "a train's seats belong to one area"},
      {"train seats of another area", [](json& j) { j["setPieces"][5]["seatControllers"] = {"t1"}; },
       "$.setPieces[5].seatControllers[0]", "not on the train 'bench'"},
      {"negative delay", [](json& j) { j["setPieces"][5]["delayInSeconds"] = -1; },
       "$.setPieces[5].delayInSeconds", "must be 0 to 3600 seconds, not -1"},
      {"train leaving a seat of its area behind",
       [](json& j) { j["setPieces"][5]["seatControllers"] = {"b1"}; }, "$.setPieces[5].seatControllers",
       "list every one ('b2' missing)"},
      // Numbers past any sensible range: a turntable turning 3e38 degrees per step reaches infinity at its
      // second step and puts every rider at NaN.
      {"huge turn per step", [](json& j) { j["setPieces"][4]["rotationAnglePerStep"] = 3e38; },
       "$.setPieces[4].rotationAnglePerStep", "must be -360 to 360 degrees"},
      {"turn past a full circle", [](json& j) { j["setPieces"][4]["rotationAnglePerStep"] = -361; },
       "$.setPieces[4].rotationAnglePerStep", "must be -360 to 360 degrees, not -361"},
      {"huge turn duration", [](json& j) { j["setPieces"][4]["rotationDuration"] = 1e30; },
       "$.setPieces[4].rotationDuration", "must be 0 to 3600 seconds"},
      {"huge train distance", [](json& j) { j["setPieces"][5]["moveDistance"] = 3e38; },
       "$.setPieces[5].moveDistance", "must be -100 to 100 units"},
      {"train delay of days", [](json& j) { j["setPieces"][5]["delayInSeconds"] = 86400; },
       "$.setPieces[5].delayInSeconds", "must be 0 to 3600 seconds, not 86400"},
      {"huge train duration", [](json& j) { j["setPieces"][5]["moveDuration"] = 3e38; },
       "$.setPieces[5].moveDuration", "must be 0 to 3600 seconds"},
      {"huge spawn delay", [](json& j) { j["setPieces"][1]["spawnDelay"] = 1e9; },
       "$.setPieces[1].spawnDelay", "must be 0 to 3600 seconds"},
      {"negative spawn animation", [](json& j) { j["setPieces"][1]["animationDuration"] = -0.5; },
       "$.setPieces[1].animationDuration", "must be 0 to 3600 seconds"},
      {"huge prop rotation", [](json& j) { j["props"][0]["rotation"] = 1e20; }, "$.props[0].rotation",
       "must be -360 to 360 degrees"},
      {"huge prop scale", [](json& j) { j["props"][0]["scale"] = 3e38; }, "$.props[0].scale", "at most 100"},
      {"a countdown of days", [](json& j) { j["timeLimit"] = 86400; }, "$.timeLimit", "at most 3600 seconds"},
      {"a prop far off",
       [](json& j) {
         // Only x is out of range here, and the next case breaks only y, so each coordinate is
         // shown to be checked on its own.
         j["props"][0]["position"] = {1e30, 0};
       },
       "$.props[0].position", "x and y must be -1000 to 1000 units"},
      {"a passenger far off",
       [](json& j) {
         j["characters"][0]["position"] = {0, -5000};
       },
       "$.characters[0].position", "x and y must be -1000 to 1000 units"},
      {"a seat far off",
       [](json& j) {
         // 3e38 still fits into a float, whose largest value is about 3.4e38. A test for infinity
         // would let it through; the range check does not.
         j["areas"][0]["seats"][0]["position"] = {3e38, 0};
       },
       "$.areas[0].seats[0].position", "x and y must be -1000 to 1000 units"},
      {"two departures of one area",
       [](json& j) {
         // Pairs that start with a string make this braced list an object, which replaces the
         // train at index 5. The taxi already leaves with 'cab' at index 0, and an area can drive
         // off only once, so the later set piece is the one reported.
         j["setPieces"][5] = {
             {"kind", "TaxiMoveOut"}, {"id", "again"}, {"on", "taxi"}, {"triggerArea", "taxi"}};
       },
       "$.setPieces[5].on", "already drives off with the set piece at $.setPieces[0]"},
      {"unknown action",
       [](json& j) { j["setPieces"][3]["areaLinks"][0]["onActivate"][0]["action"] = "Explode"; },
       "$.setPieces[3].areaLinks[0].onActivate[0].action", "has no action 'Explode' (Show, Hide, Pulse)"},
      {"action on a character",
       [](json& j) { j["setPieces"][3]["areaLinks"][0]["onActivate"][0]["object"] = "ana"; },
       "$.setPieces[3].areaLinks[0].onActivate[0].object", "'ana' is a character, not a prop or a set piece"},
      {"switching on a character",
       [](json& j) { j["setPieces"][3]["areaLinks"][0]["targetObjectToActivate"] = "mei"; },
       "$.setPieces[3].areaLinks[0].targetObjectToActivate", "'mei' is a character, not a prop"},
      {"turning a character", [](json& j) { j["setPieces"][4]["objectToRotate"] = "ana"; },
       "$.setPieces[4].objectToRotate", "not an area or a prop"},
      {"counting onto a sign without text", [](json& j) { j["setPieces"][2]["displayText"] = "lights"; },
       "$.setPieces[2].displayText", "has no \"text\""},
      {"unknown easing curve", [](json& j) { j["setPieces"][1]["easeType"] = "Wobbly"; },
       "$.setPieces[1].easeType", "unknown easing curve 'Wobbly'"},
      {"a field of another kind", [](json& j) { j["setPieces"][0]["delayInSeconds"] = 3; },
       "$.setPieces[0].delayInSeconds", "unknown field 'delayInSeconds'"},
      {"a set piece id used twice", [](json& j) { j["setPieces"][1]["id"] = "cab"; }, "$.setPieces[1].id",
       "duplicate id 'cab'"},
      {"unknown prop art", [](json& j) { j["props"][0]["art"] = "rocket"; }, "$.props[0].art",
       "unknown prop art 'rocket'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a new document, because some of them erase or replace whole entries
    // and would shift the indexes for those that follow.
    json doc = SceneryLevel();
    c.breakIt(doc);
    LevelFile level;
    std::vector<LevelProblem> problems;
    EXPECT_FALSE(Load(doc, level, problems));
    EXPECT_TRUE(HasProblem(problems, c.path, c.fragment)) << game::FormatProblems(problems);
    EXPECT_TRUE(level.setPieces.empty()) << "a refused level is not handed out half-read";
  }
}

// The same three drops as in the valid level, in another order: what counts is when Mei is
// dropped, not where.
TEST(SetPieceFile, ASolutionCannotDropASpawnedPassengerBeforeItsAreaCompletes) {
  json doc = SceneryLevel();
  // Mei comes first here, while the taxi is still empty. She is released only once both t1 and t2
  // are taken, which happens at the third drop.
  doc["solution"] = json::parse(R"([["mei", "b1"], ["ana", "t1"], ["leo", "t2"]])");
  LevelFile level;
  std::vector<LevelProblem> problems;
  // The order of the drops is no concern of the parser, so the level loads. CheckLevelSolution
  // finds the fault by playing the drops through one after another.
  ASSERT_TRUE(Load(doc, level, problems)) << game::FormatProblems(problems);
  game::CheckLevelSolution(level, problems);
  EXPECT_TRUE(HasProblem(problems, "$.solution[0]",
                         "'mei' is not on the board yet: it appears when area 'taxi' is complete"))
      << game::FormatProblems(problems);
}
