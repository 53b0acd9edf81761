// The level editor on screen, driven through the runner's pointer commands as a designer's mouse or
// finger would: areas, seats, passengers and wishes from an empty level to one binding seating with
// "make it unique", the level played in place and back, saved, added to the order, and loaded by the
// game's own loader and the game itself.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/core/Content.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/editor/EditorSession.hpp"
#include "support/RunGame.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::RunGame;
using testsupport::TempDir;

namespace {

// The default window: 540 x 960 pixels showing the editor's view, centred on (0, kEditorViewCentreY).
std::string Pixels(double x, double y) {
  const double perUnit = 480 / double(game::editor::kEditorViewSize);
  return std::to_string(std::lround(270 + x * perUnit)) + " " +
         std::to_string(std::lround(480 + (y - game::editor::kEditorViewCentreY) * perUnit));
}
std::string Tap(double x, double y) { return "press " + Pixels(x, y) + "\nrelease " + Pixels(x, y) + "\n"; }
std::string Drag(double x0, double y0, double x1, double y1) {
  std::string s = "press " + Pixels(x0, y0) + "\n";
  for (int i = 1; i <= 5; ++i) s += "move " + Pixels(x0 + (x1 - x0) * i / 5, y0 + (y1 - y0) * i / 5) + "\n";
  return s + "release " + Pixels(x1, y1) + "\n";
}

// Where the toolbar's Add puts the n-th passenger (feet); a tap lands on the body above them.
double StreetX(int n) { return -3.7 + 1.05 * n; }
std::string TapPassenger(int n) { return Tap(StreetX(n), -6.2 + 0.6); }
// A seat cell of the two taxis the toolbar places at x -2 and 2, y 2 (clear of the panel over the top).
std::string TapCell(int area, int row, int col) {
  return Tap((area == 0 ? -2 : 2) - 0.55 + 1.1 * col, 2.05 - 1.1 * row);
}

std::string Wish(int who, const std::string& type, const std::string& targets) {
  return TapPassenger(who) + "click EditorWish\nclick EditorWish" + type + "\n" + targets +
         "click EditorWishDone\n";
}

// Runs a command; its exit code (its output goes to the test's log).
int Shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const json* Last(const std::vector<json>& lines, const char* scene) {
  const json* out = nullptr;
  for (const json& l : lines)
    if (l.contains("scene") && l["scene"] == scene) out = &l;
  return out;
}

}  // namespace

TEST(EditorScreen, BuildsPlaysSavesAndReloadsALevelWithThePointerAlone) {
  const fs::path dir = TempDir("editor-screen");
  std::ofstream(dir / "order.json") << "[]\n";
  std::string s;
  // Two taxis, told apart by their colour; the first dragged a little and back.
  s += "click EditorAreas\nclick EditorLook_taxi_red\nclick EditorAreas\nclick EditorLook_taxi_blue\n";
  s += "editor {\"op\":\"panel\"}\n" + Drag(-2, 3.7, -1.5, 3.2) + "editor {\"op\":\"panel\"}\n";
  s += "state\n" + Drag(-1.5, 3.2, -2, 3.7);
  // A seat removed with a tap of the seat tool and put back with another.
  s += "click EditorSeats\n" + TapCell(1, 1, 1) + "state\n" + TapCell(1, 1, 1) + "click EditorSeatsDone\n";
  // Eight passengers, one added and removed again.
  s += "click EditorPeople\n";
  for (int i = 0; i < 9; ++i) s += "click EditorPersonAdd\n";
  s += "state\n" + Tap(StreetX(0), -4.8 + 0.6) + "click EditorDelete\n";  // the ninth starts a second row
  // A few wishes picked by tapping their targets; one wording written by hand.
  s += Wish(0, "NextTo", TapPassenger(1));
  s += Wish(2, "NotNextTo", TapPassenger(0));
  s += Wish(3, "NextTo", Tap(2, 3.5));  // the blue taxi, above its seats
  s += TapPassenger(4) + "click EditorWish\nclick EditorWishNextTo\n" + TapCell(1, 0, 0) + TapCell(1, 0, 1) +
       "click EditorWishEdit\nkey backspace\ntype , please!\nkey enter\nclick EditorWishDone\n";
  s += "editor {\"op\":\"panel\"}\nstate\n";
  // The editor's help, round after round, until no wish cuts the count further.
  for (int round = 0; round < 6; ++round)
    s += "click EditorUnique\neditor {\"op\":\"panel\"}\nclick EditorAccept\neditor {\"op\":\"panel\"}\n";
  // The level's time and music.
  s += "click EditorLevel\nclick EditorTimeSuggested\nclick EditorMusic\nclick EditorLevel\n";
  s += "editor {\"op\":\"panel\"}\nstate\nprefs\n";
  // Played in place, by the shortest solution, and back.
  s += "click EditorPlay\nwait 3\nstate\n";
  s += "PLAY\n";
  s += "wait 4\nstate\nclick EditorBack\nwait 1\nstate\nprefs\n";
  // Saved into the folder and added to its order.
  s += "click EditorSave\nclick EditorAddToOrder\nstate\n";

  // The drops come from the panel: a first run finds them, the second plays them.
  auto run =
      RunGame(s.substr(0, s.find("PLAY\n")) + "quit\n",
              "--scene Editor --levels '" + dir.string() + "' --data-dir '" + (dir / "data0").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::vector<json> first = run.Json();
  const json* built = Last(first, "Editor");
  ASSERT_NE(built, nullptr);
  std::string drops;
  for (const json& d : (*built)["editor"]["panel"]["shortest"])
    drops += "drop " + d[0].get<std::string>() + " " + d[1].get<std::string>() + "\nwait 0.5\n";
  s.replace(s.find("PLAY\n"), 5, drops);
  run = RunGame(
      s, "--scene Editor --levels '" + dir.string() + "' --data-dir '" + (dir / "data").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const std::vector<json> lines = run.Json();
  std::vector<json> states;
  for (const json& l : lines)
    if (l.contains("scene")) states.push_back(l);
  ASSERT_GE(states.size(), 9u);

  // The drag moved the red taxi (on release, one edit), and back.
  const json& moved = states[0]["editor"]["level"]["areas"][0];
  EXPECT_EQ(moved["position"], json::array({-1.5, 1.5})) << moved.dump();
  EXPECT_EQ(moved["variant"], "red");
  EXPECT_EQ(moved["name"], "Red taxi");
  EXPECT_EQ(states[0]["editor"]["level"]["areas"][1]["variant"], "blue");
  EXPECT_EQ(states[1]["editor"]["level"]["areas"][1]["seats"].size(), 3u) << "a tap took a seat away";
  EXPECT_EQ(states[2]["editor"]["level"]["characters"].size(), 9u);

  // The wishes, their targets picked on the board, their wordings suggested (one edited by hand).
  const json& wishes = states[3]["editor"]["level"];
  ASSERT_EQ(wishes["characters"].size(), 8u) << "the ninth passenger was removed";
  EXPECT_EQ(wishes["areas"][0]["position"], json::array({-2.0, 2.0}));
  EXPECT_EQ(wishes["areas"][1]["seats"].size(), 4u);
  ASSERT_EQ(wishes["requirements"].size(), 4u) << wishes["requirements"].dump();
  const json& r = wishes["requirements"];
  EXPECT_EQ(r[0]["targetCharacters"], json::array({"p2"}));
  EXPECT_EQ(r[1]["wishType"], "NotNextTo");
  EXPECT_EQ(r[1]["targetCharacters"], json::array({"p1"}));
  EXPECT_EQ(r[2]["targetAreas"], json::array({"taxi2"}));
  EXPECT_EQ(r[3]["targetSeats"], json::array({"taxi2_r0c0", "taxi2_r0c1"})) << "the front row";
  const std::string edited = r[3]["description"];
  EXPECT_EQ(edited.substr(edited.size() - 9), ", please!") << edited;
  const std::string leo = r[0]["description"];
  EXPECT_NE(leo.find("Leo"), std::string::npos) << "the wording names the target: " << leo;

  // Made unique: one binding seating, clearable, timed by the suggestion, with music.
  const json& unique = states[4]["editor"];
  EXPECT_TRUE(unique["panel"]["clearable"]);
  EXPECT_EQ(unique["panel"]["bindingSeatings"], 1) << unique["panel"].dump();
  EXPECT_GT(unique["level"]["requirements"].size(), 4u);
  EXPECT_EQ(unique["level"]["timeLimit"], unique["panel"]["suggestedTimeLimit"]);
  EXPECT_EQ(unique["level"]["music"], "music_city");
  const size_t undo = unique["undo"];
  json playerBefore;
  json playerAfter;
  for (const json& l : lines)
    if (l.contains("prefs")) (playerBefore.is_null() ? playerBefore : playerAfter) = l["prefs"];

  // In place: the game scene with this level, its countdown running; cleared by the solution.
  EXPECT_EQ(states[5]["scene"], "Game");
  EXPECT_EQ(states[5]["levelId"], unique["level"]["levelId"]);
  EXPECT_TRUE(states[5]["hud"]);
  EXPECT_FALSE(states[5]["timeLeft"].is_null()) << "timed";
  std::string answers;
  for (const json& l : lines)
    if (l.contains("error")) answers += l.dump() + "\n";
  EXPECT_TRUE(states[6]["isLevelComplete"]) << drops << answers;
  // Back in the editor with nothing lost; the player's own record untouched.
  const json& back = states[7];
  EXPECT_EQ(back["scene"], "Editor");
  EXPECT_EQ(back["editor"]["undo"], undo);
  EXPECT_EQ(back["editor"]["level"], unique["level"]);
  EXPECT_EQ(playerAfter, playerBefore);
  EXPECT_EQ(states[5]["bannerShown"], true) << "the game's banner shows while playing";
  EXPECT_EQ(back["bannerShown"], false) << "the editor's bottom bars are not left under the banner";

  // Saved beside the order, listed in it, and the game's loader takes the file.
  const json& saved = states[8]["editor"];
  const std::string file = (dir / "new_level.json").string();
  EXPECT_EQ(saved["path"], file);
  std::ifstream orderFile(dir / "order.json");
  EXPECT_EQ(json::parse(orderFile), json::array({"new_level.json"}));
  std::vector<game::LevelProblem> problems;
  game::PeopleTable people = game::LoadPeople(eng::Content::Path("people.json"), problems);
  game::LevelFile level;
  ASSERT_TRUE(game::LoadLevelFile(file, people, level, problems)) << game::FormatProblems(problems);
  EXPECT_EQ(level.characters.size(), 8u);
  EXPECT_EQ(level.areas.size(), 2u);

  // Its words hold up to the checks the authored levels pass: English, each wish worded for what it
  // asks, valid by the schema.
  const std::string src = SEATMATES_SOURCE_DIR;
  EXPECT_EQ(Shell("python3 '" + src + "/scripts/wish_wordings.py' --check '" + dir.string() + "'"), 0);
  EXPECT_EQ(Shell("python3 '" + src + "/tests/content/validate_levels.py' '" + src +
                  "/content/levels/level.schema.json' '" + dir.string() + "'"),
            0);

  // The game plays it from that folder.
  const auto game = RunGame("wait 2\nstate\nquit\n",
                            "--levels '" + dir.string() + "' --data-dir '" + (dir / "data2").string() + "'");
  ASSERT_EQ(game.exitCode, 0) << game.errors;
  EXPECT_EQ(game.First("scene")["levelId"], unique["level"]["levelId"]);
  fs::remove_all(dir);
}

TEST(EditorScreen, ReactionLinesPropsAndSetPiecesAreTypedFieldByField) {
  const fs::path dir = TempDir("editor-pieces");
  std::string s = "click EditorAreas\nclick EditorLook_taxi\nclick EditorPeople\nclick EditorPersonAdd\n";
  // The passenger's happy line, typed over the one suggested.
  s += TapPassenger(0) + "click EditorHappyLine\n";
  for (int i = 0; i < 60; ++i) s += "key backspace\n";
  s += "type So comfy!\nkey enter\nclick EditorPieces\nclick EditorAddProp\n";
  // The sign's fields: (whole), id, art, position, text; the position typed as JSON, the text as it
  // reads.
  s += "click EditorPieceField\nclick EditorPieceField\nclick EditorPieceField\nclick EditorPieceEdit\n";
  for (int i = 0; i < 12; ++i) s += "key backspace\n";
  s += "type [1.5, -2]\nkey enter\nclick EditorPieceField\nclick EditorPieceEdit\ntype Last taxi!\nkey "
       "enter\n";
  s += "click EditorAddSetPiece\neditor {\"op\":\"panel\"}\nstate\n";
  // The whole set piece typed again: a field it lacked added.
  s += "click EditorPieceEdit\n";
  for (int i = 0; i < 80; ++i) s += "key backspace\n";
  s += "type {\"kind\": \"TaxiMoveOut\", \"id\": \"taxiOut1\", \"on\": \"taxi1\", \"triggerArea\": "
       "\"taxi1\"}\n"
       "key enter\nstate\nclick EditorPieceRemove\nclick EditorPiecePrev\nclick EditorPieceRemove\nstate\n";
  const auto run = RunGame(s, "--scene Editor --data-dir '" + (dir / "data").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::vector<json> states;
  for (const json& l : run.Json())
    if (l.contains("scene")) states.push_back(l["editor"]);
  ASSERT_EQ(states.size(), 3u);
  const json& level = states[0]["level"];
  EXPECT_EQ(level["characters"][0]["textSatisfaction"], "So comfy!");
  ASSERT_EQ(level["props"].size(), 1u);
  EXPECT_EQ(level["props"][0]["art"], "sign");
  EXPECT_EQ(level["props"][0]["position"], json::array({1.5, -2}));
  EXPECT_EQ(level["props"][0]["text"], "Last taxi!");
  ASSERT_EQ(level["setPieces"].size(), 1u);
  EXPECT_EQ(level["setPieces"][0]["kind"], "TaxiMoveOut");
  EXPECT_EQ(level["setPieces"][0]["on"], "taxi1");
  EXPECT_TRUE(states[0]["panel"]["problems"].empty()) << states[0]["panel"]["problems"].dump();
  EXPECT_TRUE(states[0]["panel"]["loads"]);
  EXPECT_EQ(states[1]["level"]["setPieces"][0]["triggerArea"], "taxi1");
  EXPECT_FALSE(states[2]["level"].contains("props"));
  EXPECT_FALSE(states[2]["level"].contains("setPieces"));
  fs::remove_all(dir);
}

TEST(EditorScreen, FilesListsOnlyTheFoldersLevels) {
  // A folder as the game's own: its levels beside its play order, difficulty table, schema and notes.
  const fs::path dir = TempDir("editor-files");
  const fs::path levels = fs::path(SEATMATES_SOURCE_DIR) / "content" / "levels";
  for (const char* name :
       {"level01.json", "level02.json", "order.json", "difficulty.json", "level.schema.json"})
    fs::copy_file(levels / name, dir / name);
  std::ofstream(dir / "README.md") << "notes\n";
  std::string s = "click EditorFiles\n";
  for (int i = 0; i < 4; ++i) s += "state\nclick EditorFileNext\n";
  const auto run = RunGame(s + "quit\n", "--scene Editor --levels '" + dir.string() + "' --data-dir '" +
                                             (dir / "data").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::set<std::string> listed;
  for (const json& l : run.Json())
    if (l.contains("scene")) listed.insert(l["editor"]["tools"]["file"].get<std::string>());
  EXPECT_EQ(listed, (std::set<std::string>{"level01.json", "level02.json"}));
  fs::remove_all(dir);
}
