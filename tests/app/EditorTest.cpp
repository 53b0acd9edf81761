// The level editor driven through the runner as a designer would: a level built from nothing to one
// clearing seating with "make it unique", saved and added to a folder's order, and levelcheck agrees
// with the panel; the editor's commands answer errors; a level file opens in the editor scene.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

#include "engine/core/Content.hpp"
#include "game/data/People.hpp"
#include "game/editor/LevelEditor.hpp"
#include "support/RunGame.hpp"

namespace fs = std::filesystem;
using nlohmann::json;
using testsupport::RunGame;
using testsupport::TempDir;

namespace {

std::string LevelCheck(const std::string& args, int& exitCode) {
  std::string out;
  const std::string cmd =
      std::string(LEVELCHECK_BIN) + " --people " + eng::Content::Path("people.json") + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buffer[4096];
  while (size_t n = fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
  const int status = pclose(p);
  exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

std::string Op(const json& op) { return "editor " + op.dump() + "\n"; }

}  // namespace

TEST(Editor, BuildsALevelFromNothingToOneClearingSeatingThatLevelcheckAccepts) {
  const fs::path dir = TempDir("editor-build");
  const std::string file = (dir / "mine.json").string();
  std::string script = Op({{"op", "new"}, {"levelId", "mine"}, {"path", file}});
  script += Op({{"op", "addArea"},
                {"look", "taxi"},
                {"position", {-2, 3.3}},
                {"name", "Red taxi"},
                {"variant", "red"}});
  script += Op({{"op", "addArea"},
                {"look", "taxi"},
                {"position", {2, 3.3}},
                {"name", "Blue taxi"},
                {"variant", "blue"}});
  const char* people[] = {"ana", "leo", "minh", "lan"};
  for (int i = 0; i < 4; ++i)
    script += Op({{"op", "addPassenger"}, {"person", people[i]}, {"position", {-3 + 1.5 * i, -6.2}}});
  for (int i = 0; i < 4; ++i) {
    script += Op({{"op", "addWish"},
                  {"character", "p" + std::to_string(i + 1)},
                  {"wishType", "NotNextTo"},
                  {"targetCharacters", {"p" + std::to_string((i + 1) % 4 + 1)}}});
  }
  script += "state\n";
  // Everyone has a wish: each proposal is one in place of a passenger's own, until none cuts the count.
  for (int round = 0; round < 3; ++round) script += Op({{"op", "makeUnique"}}) + Op({{"op", "accept"}});
  script += Op({{"op", "makeUnique"}});
  script += Op({{"op", "set"}, {"field", "timeLimit"}, {"value", 90}});
  script += Op({{"op", "save"}}) + Op({{"op", "addToOrder"}, {"dir", dir.string()}}) + "state\n";
  const auto run = RunGame(script, "--scene Editor --strict --data-dir '" + (dir / "data").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  json first, last;
  for (const json& line : run.Json())
    if (line.contains("editor") && line["editor"].contains("panel"))
      (first.is_null() ? first : last) = line["editor"];
  ASSERT_FALSE(first.is_null());
  ASSERT_FALSE(last.is_null());
  EXPECT_TRUE(first["panel"]["clearable"]);
  EXPECT_GT(first["panel"]["bindingSeatings"].get<int>(), 12) << "a loose start";
  EXPECT_NE(first["panel"]["warnings"].dump().find("a loose puzzle"), std::string::npos);

  const json& panel = last["panel"];
  EXPECT_TRUE(last["panelCurrent"]);
  EXPECT_TRUE(panel["problems"].empty()) << panel["problems"].dump();
  EXPECT_EQ(panel["bindingSeatings"], 1) << "made unique";
  EXPECT_EQ(panel["authoredCount"], 41);
  std::vector<json> proposals;
  for (const json& line : run.Json())
    if (!line.contains("scene") && line.contains("editor") && line["editor"].contains("proposal"))
      proposals.push_back(line["editor"]["proposal"]);
  ASSERT_EQ(proposals.size(), 4u);
  for (int round = 0; round < 3; ++round) {
    const json& p = proposals[static_cast<size_t>(round)];
    ASSERT_TRUE(p.is_object()) << round;
    EXPECT_TRUE(p.contains("replaces")) << "everyone has a wish: " << p.dump();
    EXPECT_LT(p["bindingSeatings"], p["bindingBefore"]) << "each cuts the count: " << p.dump();
  }
  EXPECT_TRUE(proposals[3].is_null()) << "nothing left to cut: " << proposals[3].dump();
  std::set<std::string> wishing;
  for (const json& r : last["level"]["requirements"])
    EXPECT_TRUE(wishing.insert(r["character"].get<std::string>()).second) << "one wish each: " << r.dump();
  EXPECT_EQ(wishing.size(), 4u);

  // The saved file is the level as it stands with the shortest sequence stored; levelcheck agrees.
  std::ifstream in(file);
  json saved = json::parse(in);
  ASSERT_TRUE(saved.contains("solution"));
  EXPECT_EQ(saved["solution"], panel["shortest"]);
  saved.erase("solution");
  EXPECT_EQ(saved, last["level"]);
  int code = -1;
  const std::string out = LevelCheck("--levels '" + dir.string() + "'", code);
  EXPECT_EQ(code, 0) << out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m,
                                std::regex(R"(solvable; (\d+) clearing seating\(s\), (\d+) of the binding )"
                                           R"(passengers; difficulty (\d+); shortest (\d+) drop)")))
      << out;
  EXPECT_EQ(std::stoi(m[1]), panel["seatings"].get<int>());
  EXPECT_EQ(std::stoi(m[2]), panel["bindingSeatings"].get<int>());
  EXPECT_EQ(std::stol(m[3]), panel["difficulty"].get<long>());
  EXPECT_EQ(std::stoul(m[4]), panel["shortest"].size());
  fs::remove_all(dir);
}

TEST(Editor, OpensTheFileNamedOnTheCommandLineAndRefusesBadCommands) {
  const fs::path dir = TempDir("editor-open");
  const fs::path broken = dir / "broken.json";
  std::ofstream(broken) << "{\"format\": 1,";
  const auto run =
      RunGame("state\neditor {\"op\": \"fly\"}\neditor not json\nquit\n",
              "--scene Editor '" + broken.string() + "' --data-dir '" + (dir / "data").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const json state = run.First("editor")["editor"];
  ASSERT_TRUE(state.is_object());
  EXPECT_EQ(state["path"], broken.string());
  ASSERT_FALSE(state["panel"]["problems"].empty());
  EXPECT_NE(state["panel"]["problems"][0]["line"].get<std::string>().find(broken.string() + ": $"),
            std::string::npos);
  const std::string all = run.errors + [&] {
    std::string s;
    for (const auto& l : run.lines) s += l;
    return s;
  }();
  EXPECT_NE(all.find("unknown editor operation \\\"fly\\\""), std::string::npos) << all;
  EXPECT_NE(all.find("the operation must be one JSON object"), std::string::npos) << all;

  // An authored level opens on the board, drawn by the game's builder, with the shortest sequence as
  // marks on its seats: each the drop's number and the name of the passenger who sits there.
  const std::string level5 = eng::Content::Path("levels") + "/level05.json";
  const auto shown = RunGame("editor {\"op\": \"panel\"}\nframes 2\nstate\n",
                             "--scene Editor '" + level5 + "' --data-dir '" + (dir / "data3").string() + "'");
  ASSERT_EQ(shown.exitCode, 0) << shown.errors;
  const json opened = shown.First("frame")["editor"];
  ASSERT_TRUE(opened.is_object());
  EXPECT_TRUE(opened["panel"]["clearable"]);
  EXPECT_TRUE(opened["board"]["shown"]);
  json seats = json::array();
  for (const json& drop : opened["panel"]["shortest"]) seats.push_back(drop[1]);
  EXPECT_EQ(opened["board"]["marks"], seats);
  EXPECT_FALSE(seats.empty());
  std::vector<game::LevelProblem> peopleProblems;
  const game::PeopleTable people = game::LoadPeople(eng::Content::Path("people.json"), peopleProblems);
  json labels = json::array();
  for (const json& drop : opened["panel"]["shortest"])
    for (const json& c : opened["level"]["characters"])
      if (c["id"] == drop[0])
        labels.push_back(std::to_string(labels.size() + 1) + " " +
                         people.Find(c["person"].get<std::string>())->name);
  EXPECT_EQ(opened["board"]["markLabels"], labels);

  // Seats change only with the seat tool open: a tap on a seat cell otherwise selects the area and
  // keeps the seat; with the tool a tap takes the seat away and a second puts it back, and a drag that
  // starts on a seat moves the area with its seats. The editor's camera shows 21 units of height on 960
  // pixels around (0, 1.6): 45.71 pixels a unit, the world point (x, y) at the pixel (270 + 45.71 x,
  // 480 + 45.71 (y - 1.6)). The taxi's back right seat is at (-1.45, 2.25): pixel (204, 510); a drag of
  // 46 pixels up and right moves the taxi by one unit each way (to -1, 4.3).
  const auto tapped = RunGame(
      "editor {\"op\": \"addArea\", \"look\": \"taxi\", \"position\": [-2, 3.3]}\n"
      "press 204 510\nrelease 204 510\nframes 2\nstate\n"
      "click EditorSeats\npress 204 510\nrelease 204 510\nframes 2\nstate\n"
      "press 204 510\nmove 227 533\nmove 250 556\nrelease 250 556\nframes 2\nstate\n"
      "press 250 556\nrelease 250 556\nframes 2\nstate\n"
      "click EditorSeatsDone\npress 250 556\nrelease 250 556\nframes 2\nstate\n",
      "--scene Editor --strict --data-dir '" + (dir / "data4").string() + "'");
  ASSERT_EQ(tapped.exitCode, 0) << tapped.errors;
  const auto taps = tapped.All("frame");
  ASSERT_EQ(taps.size(), 5u);
  const auto seatIds = [&](size_t i) {
    json ids = json::array();
    for (const json& seat : taps[i]["editor"]["level"]["areas"][0]["seats"]) ids.push_back(seat["id"]);
    return ids;
  };
  const json all4 = {"taxi1_r0c0", "taxi1_r0c1", "taxi1_r1c0", "taxi1_r1c1"};
  const json but1 = {"taxi1_r0c0", "taxi1_r0c1", "taxi1_r1c0"};
  struct Step {
    const char* what;
    json seats;
    int undo;
    const char* bar;
  };
  const Step steps[] = {{"a tap without the seat tool selects the taxi", all4, 1, ""},
                        {"with the seat tool a tap takes the seat away", but1, 2, "seats"},
                        {"a drag from a seat moves the taxi, seats and all", but1, 3, "seats"},
                        {"a tap on the empty cell puts the seat back", all4, 4, "seats"},
                        {"with the tool put away a tap changes nothing", all4, 4, ""}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    EXPECT_EQ(seatIds(i), steps[i].seats) << steps[i].what;
    EXPECT_EQ(taps[i]["editor"]["undo"], steps[i].undo) << steps[i].what;
    EXPECT_EQ(taps[i]["editor"]["tools"]["bar"], steps[i].bar) << steps[i].what;
    EXPECT_EQ(taps[i]["editor"]["tools"]["selected"]["id"], "taxi1") << steps[i].what;
  }
  EXPECT_EQ(taps[2]["editor"]["level"]["areas"][0]["position"], json::array({-1.0, 4.3}));

  // A file outside the editor is a flag error; the game scene has no editor.
  EXPECT_EQ(testsupport::RunBinary("--headless '" + broken.string() + "'").exitCode, 2);
  const auto game =
      RunGame("editor {\"op\": \"undo\"}\nstate\n", "--data-dir '" + (dir / "data2").string() + "'");
  EXPECT_TRUE(game.First("editor")["editor"].is_null());
  fs::remove_all(dir);
}

// A level is drawn as it stands before it loads: the first area shows at once, before any passenger is
// on the street (the loader refuses a level without passengers).
TEST(Editor, TheBoardShowsTheFirstAreaBeforeThereIsAPassenger) {
  const fs::path dir = TempDir("editor-first-area");
  const auto run = RunGame(
      "click EditorAreas\nclick EditorLook_taxi_red\neditor {\"op\": \"panel\"}\nframes 2\nstate\n"
      "click EditorPeople\nclick EditorPersonAdd\neditor {\"op\": \"panel\"}\nframes 2\nstate\n",
      "--scene Editor --strict --levels '" + dir.string() + "' --data-dir '" + (dir / "data").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto states = run.All("frame");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_FALSE(states[0]["editor"]["panel"]["loads"]) << "a level without passengers does not load";
  EXPECT_TRUE(states[0]["editor"]["board"]["shown"]) << "the taxi is drawn all the same";
  EXPECT_TRUE(states[1]["editor"]["panel"]["loads"]);
  EXPECT_TRUE(states[1]["editor"]["board"]["shown"]);
  fs::remove_all(dir);
}

// A designer's first run names a folder that does not exist yet: Save makes it, To order writes its
// order, and the game plays the level from it. To order before any save says what to do first.
TEST(Editor, SavesIntoALevelsFolderThatDoesNotExistYet) {
  const fs::path dir = TempDir("editor-new-folder");
  const fs::path mine = dir / "mylevels";
  const auto run = RunGame(
      "click EditorAreas\nclick EditorLook_taxi\nclick EditorPeople\nclick EditorPersonAdd\n"
      "click EditorAddToOrder\nstate\nclick EditorSave\nclick EditorAddToOrder\nstate\n",
      "--scene Editor --levels '" + mine.string() + "' --data-dir '" + (dir / "data").string() + "'");
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  const auto states = run.All("frame");
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["editor"]["tools"]["status"], "To order: save the level first (Save writes its file)");
  EXPECT_EQ(states[1]["editor"]["path"], (mine / "new_level.json").string());
  EXPECT_EQ(states[1]["editor"]["tools"]["status"], "In the play order of " + (mine / "order.json").string());
  std::ifstream order(mine / "order.json");
  ASSERT_TRUE(order.good()) << "the folder and its order were made";
  EXPECT_EQ(json::parse(order), json::array({"new_level.json"}));
  const auto game = RunGame("wait 2\nstate\n",
                            "--levels '" + mine.string() + "' --data-dir '" + (dir / "data2").string() + "'");
  ASSERT_EQ(game.exitCode, 0) << game.errors;
  EXPECT_EQ(game.First("scene")["levelId"], "new_level");
  fs::remove_all(dir);
}

// The editor killed with SIGKILL in the middle of editing: the autosave beside the file holds every
// edit it answered, and at most the one under way is lost. A new level that has no file yet autosaves
// in the player's data folder and is back when the editor next starts without a file.
TEST(Editor, AKillDuringEditingLosesAtMostTheEditUnderWay) {
  const fs::path dir = TempDir("editor-kill");
  const std::string file = (dir / "mine.json").string();
  std::vector<json> ops = {{{"op", "new"}, {"levelId", "mine"}, {"path", file}},
                           {{"op", "addArea"}, {"look", "bus"}, {"position", {-2, 2}}},
                           {{"op", "addArea"}, {"look", "zone"}, {"position", {2, 3}}}};
  for (int i = 0; i < 8; ++i) {
    ops.push_back({{"op", "addPassenger"}, {"person", "ana"}, {"position", {-3.5 + i, -6.2}}});
    ops.push_back({{"op", "toggleSeat"}, {"area", "bus1"}, {"row", i % 4}, {"col", i % 2}});
  }
  // What the level is after each operation, the editor's own account.
  std::vector<std::vector<game::LevelProblem>> ignored(1);
  game::editor::LevelEditor reference(game::LoadPeople(eng::Content::Path("people.json"), ignored[0]));
  std::vector<game::editor::Json> after;
  for (const json& op : ops) {
    json answer;
    std::string error;
    ASSERT_TRUE(reference.Apply(op, answer, error)) << error;
    after.push_back(reference.Level());
  }

  const std::string levels = (dir / "levels").string();
  fs::create_directories(levels);
  for (const bool named : {true, false})
    for (size_t killAfter : {size_t{3}, size_t{8}, ops.size() - 1}) {
      SCOPED_TRACE(std::string(named ? "with a file, " : "no file yet, ") + std::to_string(killAfter));
      ops[0] = named ? json{{"op", "new"}, {"levelId", "mine"}, {"path", file}}
                     : json{{"op", "new"}, {"levelId", "mine"}};
      int toGame[2], fromGame[2];
      ASSERT_EQ(pipe(toGame), 0);
      ASSERT_EQ(pipe(fromGame), 0);
      const std::string data = (dir / ((named ? "data" : "unnamed") + std::to_string(killAfter))).string();
      const pid_t pid = fork();
      if (pid == 0) {
        dup2(toGame[0], 0);
        dup2(fromGame[1], 1);
        close(toGame[1]);
        close(fromGame[0]);
        execl(SEATMATES_BIN, SEATMATES_BIN, "--headless", "--scene", "Editor", "--script", "-", "--levels",
              levels.c_str(), "--data-dir", data.c_str(), static_cast<char*>(nullptr));
        _exit(127);
      }
      close(toGame[0]);
      close(fromGame[1]);
      FILE* in = fdopen(fromGame[0], "r");
      char line[1 << 16];
      for (size_t i = 0; i < killAfter; ++i) {
        const std::string command = "editor " + ops[i].dump() + "\n";
        ASSERT_EQ(write(toGame[1], command.data(), command.size()), static_cast<ssize_t>(command.size()));
        ASSERT_NE(fgets(line, sizeof line, in), nullptr);
        ASSERT_NE(std::string(line).find("\"editor\""), std::string::npos) << line;
      }
      // One more edit is sent and the game is killed while it may be working on it.
      const std::string command = "editor " + ops[killAfter].dump() + "\n";
      ASSERT_EQ(write(toGame[1], command.data(), command.size()), static_cast<ssize_t>(command.size()));
      kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
      fclose(in);
      close(toGame[1]);

      if (!named) {
        // The next start of the editor, without a file, brings the level back and says so.
        const auto again =
            RunGame("state\nquit\n", "--scene Editor --levels '" + levels + "' --data-dir '" + data + "'");
        const json editor = again.First("editor")["editor"];
        ASSERT_TRUE(editor.is_object()) << again.errors;
        const json& level = editor["level"];
        EXPECT_TRUE(level == json::parse(after[killAfter - 1].dump()) ||
                    level == json::parse(after[killAfter].dump()))
            << "at the next start " << level.dump();
        EXPECT_NE(editor["tools"]["status"].get<std::string>().find("unsaved level"), std::string::npos)
            << editor["tools"]["status"];
        continue;
      }
      game::editor::LevelEditor recovered(game::LoadPeople(eng::Content::Path("people.json"), ignored[0]));
      json answer;
      std::string error;
      ASSERT_TRUE(recovered.Apply({{"op", "recover"}, {"path", file}}, answer, error)) << error;
      EXPECT_TRUE(recovered.Level() == after[killAfter - 1] || recovered.Level() == after[killAfter])
          << "recovered " << recovered.Level().dump();
      fs::remove(game::editor::LevelEditor::AutosavePath(file));
    }
  fs::remove_all(dir);
}

// Played in place to the win screen and to the fail screen: the win screen's one claim leads back to
// the editor; the fail screen's retry plays the editor's level again, and "Back to editor" returns;
// the level, its undo history and the player's own record are as they were each time.
TEST(Editor, PlayingInPlaceComesBackFromTheWinAndTheFailScreen) {
  const fs::path dir = TempDir("editor-play-end");
  const std::string data = "--data-dir '" + (dir / "data").string() + "'";
  ASSERT_EQ(RunGame("wait 3\nquit\n", data).exitCode, 0);  // the player's own record exists
  std::string s =
      "ads offline\n" + Op({{"op", "new"}, {"levelId", "tiny"}, {"path", (dir / "tiny.json").string()}});
  s += Op({{"op", "addArea"}, {"look", "taxi"}, {"position", {0, 3.3}}});
  s += Op({{"op", "addPassenger"}, {"person", "ana"}, {"position", {-1, -6.2}}});
  s += Op({{"op", "addPassenger"}, {"person", "leo"}, {"position", {1, -6.2}}});
  for (const char* who : {"p1", "p2"})
    s += Op({{"op", "addWish"}, {"character", who}, {"wishType", "Special"}});
  s += Op({{"op", "set"}, {"field", "timeLimit"}, {"value", 15}});
  s += "prefs\nstate\n";
  // A win, and its claim.
  s += "click EditorPlay\nwait 3\ndrop p1 taxi1_r0c0\ndrop p2 taxi1_r0c1\nwait 5\nstate\n";
  s += "click buttonClaim\nwait 4\nstate\nprefs\n";
  // Time runs out, a retry, and back.
  s += "click EditorPlay\nwait 3\ntap p1\nwait 20\nstate\n";
  s += "click buttonRetry\nwait 3\nstate\nclick EditorBack\nwait 1\nstate\nprefs\nquit\n";
  const auto run = RunGame(s, "--scene Editor --strict " + data);
  ASSERT_EQ(run.exitCode, 0) << run.errors;
  std::vector<json> states, prefs;
  for (const json& l : run.Json()) {
    if (l.contains("scene")) states.push_back(l);
    if (l.contains("prefs")) prefs.push_back(l["prefs"]);
  }
  ASSERT_EQ(states.size(), 6u);
  ASSERT_EQ(prefs.size(), 3u);
  const json& editing = states[0]["editor"];
  auto popupNames = [](const json& state) {
    std::vector<std::string> names;
    for (const json& p : state["popups"]) names.push_back(p["name"]);
    return names;
  };

  EXPECT_EQ(states[1]["scene"], "Game");
  EXPECT_TRUE(states[1]["isLevelComplete"]);
  EXPECT_EQ(popupNames(states[1]), std::vector<std::string>{"GameClear"});
  const json winLabels = states[1]["popups"][0]["labels"];
  EXPECT_NE(std::find(winLabels.begin(), winLabels.end(), "tiny cleared"), winLabels.end())
      << "the win screen names the level by its id, not the scratch record's number: " << winLabels.dump();
  EXPECT_EQ(states[2]["scene"], "Editor") << "the claim goes back to the editor";
  EXPECT_EQ(states[2]["editor"]["level"], editing["level"]);
  EXPECT_EQ(states[2]["editor"]["undo"], editing["undo"]);
  EXPECT_EQ(prefs[1], prefs[0]) << "the player's own record is untouched";

  EXPECT_EQ(popupNames(states[3]), std::vector<std::string>{"GameFailed"}) << states[3]["popups"].dump();
  EXPECT_EQ(states[4]["scene"], "Game");
  EXPECT_EQ(states[4]["levelId"], "tiny") << "a retry plays the editor's level again";
  EXPECT_TRUE(popupNames(states[4]).empty());
  EXPECT_EQ(states[5]["scene"], "Editor");
  EXPECT_EQ(states[5]["editor"]["level"], editing["level"]);
  EXPECT_EQ(states[5]["editor"]["undo"], editing["undo"]);
  EXPECT_EQ(prefs[2], prefs[0]);
  fs::remove_all(dir);
}
