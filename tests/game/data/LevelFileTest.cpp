/*
 * Checks how level JSON becomes a LevelFile, how people.json and order.json are read, and how the
 * wish, layout and wording checks judge a level. Many tests take a fresh valid document from
 * BaseLevel, change it, serialise it and send it through Load, then use HasProblem to look for a
 * problem by JSON path and message fragment. Parsing and checking are separate steps: a level must
 * load before CheckLevel can judge it. Errors arrive in a list owned by the caller, while warnings
 * about a level that still loads arrive inside the level itself. The tests of people.json and
 * order.json write small files into a ScratchDir, which removes them again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Content.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/solver/LevelCheck.hpp"
#include "tests/support/TestPeople.hpp"

namespace {

using game::LevelFile;
using game::LevelProblem;
using nlohmann::json;
namespace fs = std::filesystem;

// SEATMATES_SOURCE_DIR must be defined as a string when this file is compiled; without it nothing
// here builds.
const std::string kContent = std::string(SEATMATES_SOURCE_DIR) + "/content";

using testsupport::TestPeople;

// A small valid level: a taxi (2 x 2) above a park zone with one row of benches, three passengers below.
json BaseLevel() {
  // The order of the entries matters, because the cases below address them by index:
  // requirements[0] is Ana's NextTo, [1] Leo's Special and [2] Mei's Alone. The solution meets all
  // three: t1 and t2 are row 0, columns 0 and 1 of the taxi, so Ana sits beside Leo, and Mei has
  // the bench to herself. Each call parses anew, so a test can change its document without
  // touching another's.
  return json::parse(R"({
    "format": 1, "levelId": "test", "music": "music_city", "timeLimit": 60,
    "areas": [
      {"id": "taxi", "name": "Taxi", "look": "taxi", "position": [0, 3.3],
       "seats": [{"id": "t1", "row": 0, "col": 0, "position": [-0.55, 0.05]},
                 {"id": "t2", "row": 0, "col": 1, "position": [0.55, 0.05]},
                 {"id": "t3", "row": 1, "col": 0, "position": [-0.55, -1.05]},
                 {"id": "t4", "row": 1, "col": 1, "position": [0.55, -1.05]}]},
      {"id": "bench", "name": "Bench", "look": "zone", "position": [0, -1.3],
       "seats": [{"id": "b1", "row": 0, "col": 0, "position": [-0.55, 0.6]},
                 {"id": "b2", "row": 0, "col": 1, "position": [0.55, 0.6]}]}
    ],
    "characters": [
      {"id": "ana", "person": "ana", "position": [-2, -5.8], "initialEmotion": "Neutral",
       "textSatisfaction": "Perfect!", "textUnsatisfied": "Hmm...", "active": true},
      {"id": "leo", "person": "leo", "position": [0, -5.8], "initialEmotion": "Neutral",
       "textSatisfaction": "Yes!", "textUnsatisfied": "No...", "active": true},
      {"id": "mei", "person": "mei", "position": [2, -5.8], "initialEmotion": "Happy",
       "textSatisfaction": "Nice.", "textUnsatisfied": "Ugh.", "active": true}
    ],
    "requirements": [
      {"character": "ana", "wishType": "NextTo", "targetCharacters": ["leo"], "description": "Next to Leo!"},
      {"character": "leo", "wishType": "Special", "description": "Anywhere."},
      {"character": "mei", "wishType": "Alone", "targetCharacters": [], "description": "Bench to myself."}
    ],
    "setPieces": [],
    "solution": [["ana", "t1"], ["leo", "t2"], ["mei", "b1"]]
  })");
}

// The text is parsed directly under a fixed file name. That name ends up in sourcePath and in the
// problems, and HasProblem compares against it, so the two strings must stay the same. The
// characters' "person" ids are looked up in TestPeople.
bool Load(const std::string& text, LevelFile& out, std::vector<LevelProblem>& problems) {
  return game::ParseLevelText(text, "levels/test.json", TestPeople(), out, problems);
}

// The path must match exactly, the fragment may sit anywhere in the message. An empty fragment
// matches every message, which turns the call into "is there any problem at this path". Other
// problems in the list do not matter here; a test that cares about them checks the size of the
// list as well.
bool HasProblem(const std::vector<LevelProblem>& problems, const std::string& path,
                const std::string& fragment) {
  for (const LevelProblem& p : problems) {
    if (p.file == "levels/test.json" && p.jsonPath == path && p.message.find(fragment) != std::string::npos)
      return true;
  }
  return false;
}

// Runs over the real content folder, so a mistake in an authored level fails here with its file
// and path. One list collects the problems of people, order and levels, and the message at the end
// prints them together.
TEST(LevelFile, AuthoredContentLoadsAndEverySolutionClearsItsLevel) {
  std::vector<LevelProblem> problems;
  game::PeopleTable people = game::LoadPeople(kContent + "/people.json", problems);
  EXPECT_FALSE(people.Empty());
  std::vector<std::string> files;
  ASSERT_TRUE(game::LoadLevelOrder(kContent + "/levels", files, problems)) << game::FormatProblems(problems);
  // A lower bound, so that adding levels needs no change here, while an order file that lost its
  // entries cannot pass by giving the loop nothing to do.
  EXPECT_GE(files.size(), 8u);
  for (const std::string& file : files) {
    LevelFile level;
    // A level that was refused is left unfilled, so it is not checked further; its load problems
    // already make the final expectation fail.
    if (game::LoadLevelFile(file, people, level, problems)) game::CheckLevel(level, problems);
  }
  // Warnings from loading go to level.warnings, which this test does not look at, so they do not
  // fail it.
  EXPECT_TRUE(problems.empty()) << game::FormatProblems(problems);
}

TEST(LevelFile, BaseLevelReadsEveryField) {
  LevelFile level;
  std::vector<LevelProblem> problems;
  ASSERT_TRUE(Load(BaseLevel().dump(), level, problems)) << game::FormatProblems(problems);
  // Loading alone does not prove the level playable. This also runs the layout and solution
  // checks, so the other tests can start from a document with no problems of its own.
  EXPECT_TRUE(game::CheckLevel(level, problems)) << game::FormatProblems(problems);
  EXPECT_EQ(level.sourcePath, "levels/test.json");
  EXPECT_EQ(level.timeLimit, 60.f);
  ASSERT_EQ(level.areas.size(), 2u);
  EXPECT_EQ(level.areas[0].seats[3].row, 1);
  EXPECT_EQ(level.areas[0].seats[3].position, (eng::Vec2{0.55f, -1.05f}));
  EXPECT_EQ(level.areas[1].position, (eng::Vec2{0.f, -1.3f}));
  EXPECT_EQ(level.characters[2].initialEmotion, game::EmotionState::Happy);
  EXPECT_EQ(level.requirements[2].wishType, game::WishType::Alone);
  EXPECT_EQ(level.requirements[0].targetCharacters, std::vector<std::string>{"leo"});
  // Leo's requirement leaves out all target lists. A missing list reads as an empty one and is not
  // an error, just like the empty list written out for Mei.
  EXPECT_TRUE(level.requirements[1].targetSeats.empty());
  ASSERT_EQ(level.solution.size(), 3u);
  EXPECT_EQ(level.solution[2], (std::pair<std::string, std::string>{"mei", "b1"}));
}

// One change to BaseLevel and the report it must cause. The same struct serves the refusals and
// the warnings; the test decides in which list it looks for the report.
struct BrokenCase {
  const char* name;
  std::function<void(json&)> breakIt;
  const char* path;
  const char* fragment;
};

TEST(LevelFile, EachBrokenSnippetIsRefusedWithItsPath) {
  // Characters, areas and seats share one set of ids, so a character called 'taxi' clashes with
  // the area. Where two entries collide, the path names the later one: giving t4 column 0 puts it
  // on row 1, col 0, which t3 already holds, and the report lands on seats[3]. A look's variants
  // are its own, so 'red' is good for a taxi and refused for a zone. A time limit of 0 is refused,
  // as untimed is written -1.
  const std::vector<BrokenCase> cases = {
      {"unknown target character", [](json& j) { j["requirements"][0]["targetCharacters"][0] = "bob"; },
       "$.requirements[0].targetCharacters[0]", "unknown character 'bob'"},
      {"target of the wrong kind",
       [](json& j) {
         // The first entry is valid, so the expected index 1 proves that list entries are checked
         // one by one. 't1' does exist, and the message therefore says what it is instead of
         // calling it unknown.
         j["requirements"][0]["targetAreas"] = {"bench", "t1"};
       },
       "$.requirements[0].targetAreas[1]", "'t1' is a seat, not an area"},
      {"unknown requirement character", [](json& j) { j["requirements"][1]["character"] = "zed"; },
       "$.requirements[1].character", "unknown character 'zed'"},
      {"duplicate id across kinds", [](json& j) { j["characters"][1]["id"] = "taxi"; }, "$.characters[1].id",
       "duplicate id 'taxi'"},
      {"seat in two areas", [](json& j) { j["areas"][1]["seats"][1]["id"] = "t2"; }, "$.areas[1].seats[1].id",
       "duplicate id 't2'"},
      {"two seats on one cell", [](json& j) { j["areas"][0]["seats"][3]["col"] = 0; }, "$.areas[0].seats[3]",
       "row 1, col 0 is already taken"},
      {"unknown wish type", [](json& j) { j["requirements"][2]["wishType"] = "Near"; },
       "$.requirements[2].wishType", "unknown wish type 'Near'"},
      {"unknown emotion", [](json& j) { j["characters"][0]["initialEmotion"] = "Sad"; },
       "$.characters[0].initialEmotion", "unknown emotion 'Sad'"},
      {"unknown person", [](json& j) { j["characters"][2]["person"] = "ghost"; }, "$.characters[2].person",
       "unknown person 'ghost'"},
      {"unknown look", [](json& j) { j["areas"][1]["look"] = "boat"; }, "$.areas[1].look",
       "unknown look 'boat'"},
      {"a variant the look does not have", [](json& j) { j["areas"][0]["variant"] = "green"; },
       "$.areas[0].variant", "unknown variant 'green' of the look 'taxi' (red, blue or yellow)"},
      {"a variant of another look", [](json& j) { j["areas"][1]["variant"] = "red"; }, "$.areas[1].variant",
       "unknown variant 'red' of the look 'zone' (platform)"},
      {"missing field", [](json& j) { j.erase("levelId"); }, "$.levelId", "missing required field"},
      {"wrong type", [](json& j) { j["areas"][0]["seats"][0]["row"] = "0"; }, "$.areas[0].seats[0].row",
       "expected an integer, found a string"},
      {"bad position", [](json& j) { j["characters"][1]["position"] = {1}; }, "$.characters[1].position",
       "expected [x, y]"},
      {"unknown field", [](json& j) { j["areas"][0]["colour"] = "red"; }, "$.areas[0].colour",
       "unknown field 'colour'"},
      {"other format", [](json& j) { j["format"] = 2; }, "$.format", "unsupported format 2"},
      {"zero time limit", [](json& j) { j["timeLimit"] = 0; }, "$.timeLimit", "-1 (untimed)"},
      {"NextTo with no targets", [](json& j) { j["requirements"][0].erase("targetCharacters"); },
       "$.requirements[0]", "NextTo without targets can never hold"},
      {"NextTo with only itself", [](json& j) { j["requirements"][0]["targetCharacters"] = {"ana"}; },
       "$.requirements[0]", "can never hold"},
      {"NextToAll with only itself",
       [](json& j) {
         // Every list given to NextToAll has to hold, so the reachable seat t1 cannot make up for
         // a character list naming only Ana herself. Under NextTo the seat alone would be enough,
         // which is why this case needs the other wish type.
         j["requirements"][0]["wishType"] = "NextToAll";
         j["requirements"][0]["targetCharacters"] = {"ana"};
         j["requirements"][0]["targetSeats"] = {"t1"};
       },
       "$.requirements[0]", "can never hold"},
      {"solution onto an unknown seat", [](json& j) { j["solution"][0][1] = "t9"; }, "$.solution[0][1]",
       "unknown seat 't9'"},
      {"solution reuses a seat", [](json& j) { j["solution"][1][1] = "t1"; }, "$.solution[1][1]",
       "already taken at $.solution[0]"},
      {"set piece not an object", [](json& j) { j["setPieces"] = {3}; }, "$.setPieces[0]",
       "expected an object"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    json doc = BaseLevel();
    c.breakIt(doc);
    LevelFile level;
    // A marker value: it tells an output that was never written from one that was filled or reset.
    level.levelId = "untouched";
    std::vector<LevelProblem> problems;
    EXPECT_FALSE(Load(doc.dump(2), level, problems));
    // Only the expected report is required, since one change may lead to further problems
    // elsewhere.
    EXPECT_TRUE(HasProblem(problems, c.path, c.fragment)) << game::FormatProblems(problems);
    // Refused as a whole: nothing of the broken level reaches the caller.
    EXPECT_EQ(level.levelId, "untouched");
    EXPECT_TRUE(level.areas.empty());
  }
}

TEST(LevelFile, SuspiciousButPlayableWishesLoadWithAWarning) {
  // These wishes can be met, so they do not stop the level from loading, but part of what they say
  // has no effect.
  const std::vector<BrokenCase> cases = {
      {"targets on a Special wish", [](json& j) { j["requirements"][1]["targetSeats"] = {"t1"}; },
       "$.requirements[1]", "takes no targets"},
      {"targets on an Alone wish", [](json& j) { j["requirements"][2]["targetCharacters"] = {"ana"}; },
       "$.requirements[2]", "takes no targets"},
      {"NotNextTo without targets",
       [](json& j) {
         // With nothing to keep away from, the wish is met wherever Ana sits. The opposite, NextTo
         // without targets, can never be met and is an error.
         j["requirements"][0]["wishType"] = "NotNextTo";
         j["requirements"][0].erase("targetCharacters");
       },
       "$.requirements[0]", "holds on any seat"},
      {"its own target beside another",
       [](json& j) {
         // Ana can never sit next to herself, but Leo keeps the wish possible, so this is a
         // warning. With Ana as the only target the level is refused.
         j["requirements"][0]["targetCharacters"] = {"leo", "ana"};
       },
       "$.requirements[0].targetCharacters", "its own target"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    json doc = BaseLevel();
    c.breakIt(doc);
    LevelFile level;
    std::vector<LevelProblem> problems;
    EXPECT_TRUE(Load(doc.dump(2), level, problems)) << game::FormatProblems(problems);
    // A warning must not show up among the problems, or callers that treat any problem as a
    // failure would reject a playable level.
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(HasProblem(level.warnings, c.path, c.fragment)) << game::FormatProblems(level.warnings);
  }
  // The unchanged level gives no warnings, so those above come from the changes. It also shows
  // that Mei's empty targetCharacters list does not count as giving an Alone wish targets.
  LevelFile clean;
  std::vector<LevelProblem> problems;
  ASSERT_TRUE(Load(BaseLevel().dump(), clean, problems));
  EXPECT_TRUE(clean.warnings.empty()) << game::FormatProblems(clean.warnings);
}

// Puts one fault into each of four sections. An unsupported format does not end the reading, so an
// author sees the faults further down in the same run.
TEST(LevelFile, ReportsEveryProblemNotOnlyTheFirst) {
  json doc = BaseLevel();
  doc["format"] = 3;
  doc["characters"][0]["initialEmotion"] = "Sleepy";
  doc["requirements"][0]["targetSeats"] = {"nowhere"};
  doc["solution"][2][0] = "ghost";
  LevelFile level;
  std::vector<LevelProblem> problems;
  EXPECT_FALSE(Load(doc.dump(), level, problems));
  // The exact count guards both sides: fewer means reading stopped early, more means one fault was
  // reported twice or caused another.
  EXPECT_EQ(problems.size(), 4u) << game::FormatProblems(problems);
  const std::string text = game::FormatProblems(problems);
  // Fixes the printed layout of a problem: file, JSON path and message, separated by a colon and a
  // space, with a line break at the end.
  EXPECT_NE(text.find("levels/test.json: $.requirements[0].targetSeats[0]: unknown seat 'nowhere'\n"),
            std::string::npos)
      << text;
  EXPECT_TRUE(HasProblem(problems, "$.solution[2][0]", "unknown character 'ghost'"));
}

TEST(LevelFile, SyntaxErrorNamesLineAndColumn) {
  // The stray comma sits on line 3; the parser stops at the closing brace after it, column 1 of line 4.
  const std::string text = "{\n  \"format\": 1,\n  \"levelId\": \"x\",\n}\n";
  LevelFile level;
  std::vector<LevelProblem> problems;
  // Text that does not parse has no element to point at, so the problem sits at the root "$" and
  // the position goes into the message.
  EXPECT_FALSE(Load(text, level, problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].jsonPath, "$");
  EXPECT_NE(problems[0].message.find("invalid JSON at line 4, column 1"), std::string::npos)
      << problems[0].message;

  // A key given twice would silently keep the last value.
  problems.clear();
  // This document also lacks required fields such as levelId, yet exactly one problem is expected:
  // a repeated key ends the reading before the fields are checked. The path leads to the repeated
  // "look" in the second area.
  EXPECT_FALSE(Load(R"({"areas": [{"id": "a"}, {"id": "b", "look": "taxi", "look": "bus"}], "format": 1})",
                    level, problems));
  ASSERT_EQ(problems.size(), 1u) << game::FormatProblems(problems);
  EXPECT_EQ(problems[0].jsonPath, "$.areas[1].look");

  int line = 0, column = 0;
  // The offset counts from 0, line and column from 1. In "ab\ncd\n" offset 4 is the 'd'; its line
  // starts at offset 3, so the column is 4 - 3 + 1 = 2.
  game::LineColumnOf("ab\ncd\n", 4, line, column);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(column, 2);
}

TEST(LevelFile, MissingFileIsAProblemNotACrash) {
  LevelFile level;
  std::vector<LevelProblem> problems;
  // The name must stay absent from the content folder. A missing file is reported like any other
  // problem, through the list and a false result.
  EXPECT_FALSE(game::LoadLevelFile(kContent + "/levels/no_such_level.json", TestPeople(), level, problems));
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].message.find("cannot open"), std::string::npos);
}

// A scratch folder removed at the end of the test.
struct ScratchDir {
  fs::path path;
  // Must be built inside a running test, because current_test_info() is null outside one. The
  // test's name keeps the folders of two tests apart; the suite is not part of it, so tests using
  // this struct need different names even across suites.
  ScratchDir() {
    path = fs::temp_directory_path() /
           ("seat_levels_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left its folder behind, and old files in it could make a
    // missing file seem present.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~ScratchDir() {
    // The overload with an error code does not throw when removal fails. An exception leaving a
    // destructor would end the whole test program.
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  void Write(const std::string& name, const std::string& text) const {
    // Makes the folders a name such as "art/a_head.svg" needs. For a plain "b.json" the parent is
    // the scratch folder itself, and creating an existing folder does no harm.
    fs::create_directories((path / name).parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the loader under test opens the file.
    std::ofstream(path / name) << text;
  }
};

TEST(LevelOrderFile, ListsExistingFilesInOrderAndRefusesBadEntries) {
  ScratchDir dir;
  // An empty object is no valid level, yet the order loads: LoadLevelOrder checks that the files
  // are there and leaves their content to LoadLevelFile.
  dir.Write("b.json", "{}");
  dir.Write("a.json", "{}");
  // The names are deliberately not in alphabetical order, so a loader that sorted or scanned the
  // folder would fail the comparison below.
  dir.Write("order.json", R"(["b.json", "a.json"])");
  std::vector<std::string> files;
  std::vector<LevelProblem> problems;
  ASSERT_TRUE(game::LoadLevelOrder(dir.path.string(), files, problems)) << game::FormatProblems(problems);
  EXPECT_EQ(files,
            (std::vector<std::string>{(dir.path / "b.json").string(), (dir.path / "a.json").string()}));

  // Entry 0 is good. The others are a file that does not exist, a repeat of entry 0, a path
  // leading out of the folder and a number instead of a name.
  dir.Write("order.json", R"(["a.json", "missing.json", "a.json", "../a.json", 7])");
  EXPECT_FALSE(game::LoadLevelOrder(dir.path.string(), files, problems));
  // The vector still held two files from the first call. A refusal empties it, so a caller cannot
  // go on with an old or partial list.
  EXPECT_TRUE(files.empty());
  std::vector<std::string> paths;
  for (const LevelProblem& p : problems) paths.push_back(p.jsonPath);
  EXPECT_EQ(paths, (std::vector<std::string>{"$[1]", "$[2]", "$[3]", "$[4]"}))
      << game::FormatProblems(problems);
}

TEST(PeopleFile, ReadsPeopleAndReportsBrokenOnes) {
  ScratchDir dir;
  // Art paths are resolved from the folder of people.json, and the files must exist:
  // art/missing.svg is left out here on purpose.
  for (const char* f : {"art/a_head.svg", "art/a_shoe.svg", "art/a_0.svg", "art/a_1.svg", "art/a_2.svg"})
    dir.Write(f, "<svg/>");
  // Bo has a missing shoe file and only two emojis where at least three are needed. The third
  // person repeats the id 'ana' and has no name. Each fault gets its own report, also when one
  // person has two.
  dir.Write("people.json", R"([
    {"id": "ana", "characterId": 1, "name": "Ana", "head": "art/a_head.svg", "shoe": "art/a_shoe.svg",
     "emojis": ["art/a_0.svg", "art/a_1.svg", "art/a_2.svg"], "emojiOffset": [0, 0.7]},
    {"id": "bo", "characterId": 2, "name": "Bo", "head": "art/a_head.svg", "shoe": "art/missing.svg",
     "emojis": ["art/a_0.svg", "art/a_1.svg"], "emojiOffset": [0, 0.7]},
    {"id": "ana", "characterId": 3, "head": "art/a_head.svg", "shoe": "art/a_shoe.svg",
     "emojis": ["art/a_0.svg", "art/a_1.svg", "art/a_2.svg"], "emojiOffset": [0, 0.7]}
  ])");
  std::vector<LevelProblem> problems;
  game::PeopleTable people = game::LoadPeople((dir.path / "people.json").string(), problems);
  // Unlike a level, this file is not refused as a whole: the valid person stays and the broken
  // ones are dropped.
  ASSERT_EQ(people.people.size(), 1u);
  const game::PersonDef* ana = people.Find("ana");
  ASSERT_NE(ana, nullptr);
  // The path is kept as written, relative to people.json, and not joined with the folder.
  EXPECT_EQ(ana->emojis[2], "art/a_2.svg");
  EXPECT_EQ(ana->emojiOffset, (eng::Vec2{0.f, 0.7f}));
  std::vector<std::string> paths;
  for (const LevelProblem& p : problems) paths.push_back(p.jsonPath);
  EXPECT_EQ(paths, (std::vector<std::string>{"$[1].shoe", "$[1].emojis", "$[2].id", "$[2].name"}))
      << game::FormatProblems(problems);
}

TEST(PeopleFile, APersonMayCarryMoreThanThreeEmojisTheFirstThreeByEmotion) {
  ScratchDir dir;
  for (const char* f : {"art/h.svg", "art/s.svg", "art/e0.svg", "art/e1.svg", "art/e2.svg", "art/e3.svg"})
    dir.Write(f, "<svg/>");
  dir.Write("people.json", R"([
    {"id": "zoe", "characterId": 1, "name": "Zoe", "head": "art/h.svg", "shoe": "art/s.svg",
     "emojis": ["art/e0.svg", "art/e1.svg", "art/e2.svg", "art/e3.svg"], "emojiOffset": [0, 0.7]}
  ])");
  std::vector<LevelProblem> problems;
  game::PeopleTable people = game::LoadPeople((dir.path / "people.json").string(), problems);
  EXPECT_TRUE(problems.empty()) << game::FormatProblems(problems);
  const game::PersonDef* zoe = people.Find("zoe");
  ASSERT_NE(zoe, nullptr);
  ASSERT_EQ(zoe->emojis.size(), 4u);
  // The emotion's number is the index into emojis, so the order of the files in people.json and
  // the values of EmotionState depend on each other. Angry must be 2 for this to find e2.svg.
  EXPECT_EQ(zoe->emojis[static_cast<int>(game::EmotionState::Angry)], "art/e2.svg");
  // Further emojis keep their place after the three for the emotions.
  EXPECT_EQ(zoe->emojis[3], "art/e3.svg");
}

// The wish rules over a two-area board. Seats: taxi t1 t2 / t3 t4 (2 x 2), bench b1 b2 (one row).
struct WishCase {
  const char* name;
  // Written with the field names of a level file; the test copies it into a RequirementDef.
  json requirement;
  // Character id to seat id. Whoever is not listed is not seated.
  game::Seating seating;
  bool satisfied;
};

TEST(LevelCheckWishRules, FollowTheRulesOfPlay) {
  LevelFile level;
  std::vector<LevelProblem> problems;
  json doc = BaseLevel();
  // The level only supplies seats and areas here, as each case brings its own wish. The solution
  // goes too; a level loads without one.
  doc["requirements"] = json::array();
  doc.erase("solution");
  ASSERT_TRUE(Load(doc.dump(), level, problems)) << game::FormatProblems(problems);

  // The wish is always Ana's. All three lists are written even when empty, because the loop below
  // reads them without asking whether they exist. A braced {"leo"} passed as json becomes the
  // array ["leo"].
  auto req = [](const char* wish, json chars, json seats, json areas) {
    return json{{"character", "ana"},
                {"wishType", wish},
                {"targetCharacters", chars},
                {"targetSeats", seats},
                {"targetAreas", areas}};
  };
  const json none = json::array();
  // Neighbours share an area and differ by one step in row or column, not both: t1 (0,0) and t2
  // (0,1) touch, t1 and t4 (1,1) do not. b2 is also (0,1), but on the bench, so it is no neighbour
  // of t1. NextTo needs one of its lists to hold, NotNextTo needs none to, and NextToAll needs
  // every list that is not empty, though one adjacent character settles the character list. Alone
  // looks at the whole area, so Leo on t4 spoils it for Ana on t1.
  const std::vector<WishCase> cases = {
      {"unseated fails even Special", req("Special", none, none, none), {}, false},
      {"Special holds anywhere", req("Special", none, none, none), {{"ana", "b2"}}, true},
      {"NextTo beside in a row", req("NextTo", {"leo"}, none, none), {{"ana", "t1"}, {"leo", "t2"}}, true},
      {"NextTo front and back", req("NextTo", {"leo"}, none, none), {{"ana", "t2"}, {"leo", "t4"}}, true},
      {"NextTo diagonal fails", req("NextTo", {"leo"}, none, none), {{"ana", "t1"}, {"leo", "t4"}}, false},
      {"NextTo other area with neighbouring cell fails",
       req("NextTo", {"leo"}, none, none),
       {{"ana", "t1"}, {"leo", "b2"}},
       false},
      {"NextTo unseated target fails", req("NextTo", {"leo"}, none, none), {{"ana", "t1"}}, false},
      {"NextTo target seat", req("NextTo", none, {"t3", "b2"}, none), {{"ana", "b2"}}, true},
      {"NextTo target seat missed", req("NextTo", none, {"t3"}, none), {{"ana", "t1"}}, false},
      {"NextTo target area", req("NextTo", none, none, {"bench"}), {{"ana", "b1"}}, true},
      {"NextTo any one list is enough", req("NextTo", {"leo"}, {"t4"}, {"bench"}), {{"ana", "t4"}}, true},
      {"NotNextTo unseated target holds", req("NotNextTo", {"leo"}, none, none), {{"ana", "t1"}}, true},
      {"NotNextTo adjacent target fails",
       req("NotNextTo", {"leo"}, none, none),
       {{"ana", "t1"}, {"leo", "t3"}},
       false},
      {"NotNextTo diagonal target holds",
       req("NotNextTo", {"leo"}, none, none),
       {{"ana", "t1"}, {"leo", "t4"}},
       true},
      {"NotNextTo listed seat fails", req("NotNextTo", none, {"t1"}, none), {{"ana", "t1"}}, false},
      {"NotNextTo listed area fails", req("NotNextTo", none, none, {"taxi"}), {{"ana", "t4"}}, false},
      {"NotNextTo other area holds", req("NotNextTo", none, none, {"taxi"}), {{"ana", "b1"}}, true},
      {"NotNextTo with no lists holds", req("NotNextTo", none, none, none), {{"ana", "b1"}}, true},
      {"Alone in an empty area", req("Alone", none, none, none), {{"ana", "t1"}, {"leo", "b1"}}, true},
      {"Alone broken by a far occupant",
       req("Alone", none, none, none),
       {{"ana", "t1"}, {"leo", "t4"}},
       false},
      {"NextToAll one adjacent target is enough",
       req("NextToAll", {"leo", "mei"}, none, none),
       {{"ana", "t1"}, {"leo", "t2"}, {"mei", "b1"}},
       true},
      {"NextToAll no adjacent target fails",
       req("NextToAll", {"leo", "mei"}, none, none),
       {{"ana", "t1"}, {"leo", "t4"}},
       false},
      {"NextToAll needs the seat too",
       req("NextToAll", {"leo"}, {"t3"}, none),
       {{"ana", "t1"}, {"leo", "t2"}},
       false},
      {"NextToAll seat and area and neighbour",
       req("NextToAll", {"leo"}, {"t1"}, {"taxi"}),
       {{"ana", "t1"}, {"leo", "t2"}},
       true},
      {"NextToAll wrong area fails", req("NextToAll", none, none, {"bench"}), {{"ana", "t1"}}, false},
  };
  for (const WishCase& c : cases) {
    SCOPED_TRACE(c.name);
    game::RequirementDef r;
    // Reading a const json with [] requires the key to be present, which req guarantees.
    r.character = c.requirement["character"];
    ASSERT_TRUE(game::ParseWishType(c.requirement["wishType"].get<std::string>(), r.wishType));
    r.targetCharacters = c.requirement["targetCharacters"].get<std::vector<std::string>>();
    r.targetSeats = c.requirement["targetSeats"].get<std::vector<std::string>>();
    r.targetAreas = c.requirement["targetAreas"].get<std::vector<std::string>>();
    // The requirement skips the level parser, so even a wish it would warn about, such as
    // NotNextTo without lists, can be tried here.
    EXPECT_EQ(game::IsWishSatisfied(level, r, c.seating), c.satisfied);
  }
  // A wish type that no rule covers counts as satisfied once the character is seated, so it cannot
  // block a level.
  game::RequirementDef odd;
  odd.character = "ana";
  odd.wishType = static_cast<game::WishType>(9);
  EXPECT_TRUE(game::IsWishSatisfied(level, odd, {{"ana", "t1"}}));
}

TEST(LevelCheck, ReportsUnsolvedWishesAndCrampedLayouts) {
  json doc = BaseLevel();
  // json::array is spelled out because a braced list of pairs that start with a string would
  // become an object. Ana on t1 (0,0) and Leo on t4 (1,1) miss each other by a diagonal, and Mei
  // on t2 shares the taxi with both, so wishes 0 and 2 fail while Leo's Special holds.
  doc["solution"] = json::array({json::array({"ana", "t1"}), json::array({"leo", "t4"}),
                                 json::array({"mei", "t2"})});  // leo diagonal; mei not alone
  // Seat positions are relative to their area, so b2 lies at (0.55, -0.7). Leo is 0.15 and 0.5
  // away from it, a distance of about 0.52; b1 is about 1.07 away.
  doc["characters"][1]["position"] = {0.4, -1.2};               // within reach of the bench
  // This relies on the next change: Ana moves to (4.0, -5.8), which leaves about 0.71 between the
  // two. From her old place at x = -2 they would not touch.
  doc["characters"][2]["position"] = {3.3, -5.9};               // on top of ana
  doc["characters"][0]["position"] = {4.0, -5.8};               // its figure reaches past the right edge
  // The columns are 1.1 apart, so with column 0 at -0.55 column 1 belongs at 0.55. A shift of 0.05
  // is enough to be reported.
  doc["areas"][0]["seats"][1]["position"] = {0.6, 0.05};        // off the grid
  LevelFile level;
  std::vector<LevelProblem> problems;
  // The parser accepts all this, since ids and types are valid. Cramped positions and unmet wishes
  // are found by CheckLevel only.
  ASSERT_TRUE(Load(doc.dump(), level, problems)) << game::FormatProblems(problems);
  EXPECT_FALSE(game::CheckLevel(level, problems));
  EXPECT_TRUE(HasProblem(problems, "$.requirements[0]", "not satisfied by the solution"))
      << game::FormatProblems(problems);
  EXPECT_TRUE(HasProblem(problems, "$.requirements[2]", "not satisfied by the solution"));
  // With the empty fragment this rules out any problem at all for Leo's wish.
  EXPECT_FALSE(HasProblem(problems, "$.requirements[1]", ""));
  EXPECT_TRUE(HasProblem(problems, "$.characters[1].position", "from seat 'b2'"));
  EXPECT_TRUE(HasProblem(problems, "$.characters[0].position", "reaches off the board"));
  // Leo's position earns two reports under one path, one for the seat close by and one for the
  // area beneath him, so the fragment has to tell them apart.
  EXPECT_TRUE(HasProblem(problems, "$.characters[1].position", "stands on area 'bench'"));
  EXPECT_TRUE(HasProblem(problems, "$.characters[2].position", "overlaps 'ana'"));
  EXPECT_TRUE(HasProblem(problems, "$.areas[0].seats[1].position", "does not match row 0, col 1"));
}

// levelcheck's word warnings: what a text names against the pictures of the level's areas.
TEST(LevelCheck, WarnsOfColoursAndAreasTheBoardDoesNotShow) {
  // Each case gives the looks on the board and one text; the text is judged against those looks
  // only.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> looks;  // look, variant
    std::string text;
    std::string warning;  // a fragment of the one expected warning; empty: none
  };
  using P = std::pair<std::string, std::string>;
  // An empty variant stands for the look's usual picture: a taxi is yellow, a bus red, a zone a
  // park with benches. A colour tied to a vehicle must fit that vehicle, so a red bus does not
  // excuse "red taxi", while a colour on its own may fit any area. "A bench" is fine in a park,
  // but "the bench" reads as the name of an area and is reported. Whole words count, in any case,
  // plural or possessive, so "Busby" and "taxidermy" name nothing.
  const std::vector<Case> cases = {
      {"a plain taxi is yellow", {P{"taxi", ""}}, "The yellow taxi, please.", ""},
      {"a red taxi on a board of yellow ones",
       {P{"taxi", ""}, P{"taxi", "yellow"}},
       "Not the red taxi!",
       "names a red taxi, but no taxi of the level is red"},
      {"red and blue variants",
       {P{"taxi", "red"}, P{"taxi", "blue"}},
       "The blue taxi, next to the red taxi.",
       ""},
      {"a red bus does not make a taxi red",
       {P{"taxi", ""}, P{"bus", ""}},
       "I want the red taxi.",
       "names a red taxi, but no taxi of the level is red"},
      {"a colour on its own needs some area of it",
       {P{"taxi", "blue"}},
       "Anything green will do.",
       "names the colour green, but no area of the level is green"},
      {"the bus is red", {P{"bus", ""}, P{"taxi", "blue"}}, "The red one, please.", ""},
      {"a bench on a board of vehicles",
       {P{"taxi", ""}, P{"bus", ""}},
       "A seat on the bench!",
       "names a bench, but the level shows no bench (its areas: taxi and bus)"},
      {"plurals and capitals count",
       {P{"train", ""}},
       "No Buses for me.",
       "names a bus, but the level shows no bus"},
      {"benches are in the park", {P{"zone", ""}}, "The benches of the park, please. A bench!", ""},
      {"a park of benches is not the bench",
       {P{"zone", ""}},
       "A front seat in the bench.",
       "calls an area \"the bench\""},
      {"nor the left bench",
       {P{"zone", ""}, P{"zone", ""}},
       "Not the left bench, please.",
       "calls an area \"the bench\""},
      {"a platform is not a park",
       {P{"zone", "platform"}},
       "Not in the park.",
       "names a park, but the level shows no park"},
      {"a park is not a platform", {P{"zone", ""}}, "On the platform!", "names a platform"},
      {"a possessive is its word", {P{"bus", ""}}, "The taxi's back seat.", "names a taxi"},
      {"words inside others are not areas",
       {P{"bus", ""}},
       "Carpool with Busby, a trainee in taxidermy.",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LevelFile level;
    // The level is put together by hand instead of through Load, so the file name that HasProblem
    // compares has to be set here.
    level.sourcePath = "levels/test.json";
    for (const auto& [look, variant] : c.looks) {
      game::AreaDef a;
      a.look = look;
      a.variant = variant;
      level.areas.push_back(a);
    }
    game::CharacterDef who;
    // Names neither a colour nor an area, so it adds no warning of its own to the count below.
    who.textSatisfaction = "Lovely!";
    who.textUnsatisfied = c.text;
    level.characters.push_back(who);
    game::RequirementDef wish;
    // The same text serves as wish and as reaction line, which proves that both places are read. A
    // faulty text must therefore give two warnings.
    wish.description = c.text;
    level.requirements.push_back(wish);
    std::vector<LevelProblem> warnings;
    game::CheckLevelWords(level, warnings);
    if (c.warning.empty()) {
      EXPECT_TRUE(warnings.empty()) << game::FormatProblems(warnings);
      continue;
    }
    ASSERT_EQ(warnings.size(), 2u) << game::FormatProblems(warnings);  // the wish and the reaction line
    EXPECT_TRUE(HasProblem(warnings, "$.requirements[0].description", c.warning))
        << game::FormatProblems(warnings);
    EXPECT_TRUE(HasProblem(warnings, "$.characters[0].textUnsatisfied", c.warning));
  }
}

}  // namespace
