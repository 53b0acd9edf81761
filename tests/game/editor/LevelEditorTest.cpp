// The level editor's model and panel over the authored levels and over broken files: every authored
// level opens and saves to the same level with a solution that clears it; undo goes back to the start;
// a broken file opens with its problems; the panel's figures are levelcheck's.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/Content.hpp"
#include "engine/platform/UserFiles.hpp"
#include "game/data/LevelFile.hpp"
#include "game/editor/EditorPanel.hpp"
#include "game/editor/EditorSession.hpp"
#include "game/editor/LevelEditor.hpp"
#include "game/solver/LevelCheck.hpp"
#include "game/solver/LevelSolver.hpp"

namespace fs = std::filesystem;
using game::editor::Json;
using game::editor::LevelEditor;
using nlohmann::json;

namespace {

// Drives LevelEditor, and EditorSession in the last test, through JSON operations, then compares
// the level, its text and the files on disk with what is expected. The helpers load the people
// table, read a written file back as JSON, make an empty scratch folder and apply one operation
// that has to succeed. Each test builds its own editor or session, so no level carries over
// between tests. Operations that must be refused go to Apply directly, because Do records a
// failure when one is.
game::PeopleTable People() {
  std::vector<game::LevelProblem> problems;
  return game::LoadPeople(eng::Content::Path("people.json"), problems);
}

// A file that cannot be opened gives an empty text, on which the parse throws, so a save that
// wrote nothing fails the test instead of comparing as an empty level.
json ReadJson(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

// The tag keeps the tests of one process apart and the process id keeps parallel runs apart.
// Removing the folder first clears what an aborted run with the same id left behind.
fs::path Scratch(const std::string& tag) {
  fs::path dir = fs::temp_directory_path() / ("seatmates-editor-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// The check here does not stop the caller, so a test that cannot go on without the operation wraps
// the call in ASSERT_TRUE. The operation's answer is dropped.
bool Do(LevelEditor& editor, const json& op) {
  json answer;
  std::string error;
  const bool ok = editor.Apply(op, answer, error);
  EXPECT_TRUE(ok) << op.dump() << ": " << error;
  return ok;
}

}  // namespace

TEST(LevelEditor, EveryAuthoredLevelOpensAndSavesToTheSameLevelWithAClearingSolution) {
  const game::PeopleTable people = People();
  std::vector<std::string> files;
  std::vector<game::LevelProblem> problems;
  // A failed load ends the test here; with an empty list the loop below would pass without having
  // opened a level.
  ASSERT_TRUE(game::LoadLevelOrder(eng::Content::Path("levels"), files, problems));
  const fs::path dir = Scratch("authored");
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    LevelEditor editor(people);
    ASSERT_TRUE(Do(editor, {{"op", "open"}, {"path", file}}));
    EXPECT_TRUE(editor.OpenProblems().empty());
    const game::editor::PanelFigures panel =
        game::editor::ComputePanel(editor.Text(), file, people, game::editor::AuthoredLevels{});
    EXPECT_TRUE(panel.clearable);
    EXPECT_TRUE(panel.problems.empty()) << game::FormatProblems(panel.problems);
    // The same file name in the scratch folder, so the authored file is never written to.
    const fs::path saved = dir / fs::path(file).filename();
    std::string error;
    // The solution handed to the save is the panel's own, which may differ from the authored one.
    // That is why both solutions are erased before the comparison and the saved one is checked
    // separately.
    ASSERT_TRUE(editor.Save(saved.string(), panel.shortest, error)) << error;

    json before = ReadJson(file), after = ReadJson(saved);
    before.erase("solution");
    after.erase("solution");
    EXPECT_EQ(before, after) << "the same areas, seats, passengers, wishes, props and set pieces";
    game::LevelFile reloaded;
    std::vector<game::LevelProblem> loadProblems;
    ASSERT_TRUE(game::LoadLevelFile(saved.string(), people, reloaded, loadProblems))
        << game::FormatProblems(loadProblems);
    // The load and the solution check add to the same list, so finding it empty afterwards covers
    // both.
    game::CheckLevelSolution(reloaded, loadProblems);
    EXPECT_TRUE(loadProblems.empty()) << game::FormatProblems(loadProblems);
    // Saving is stable: the saved text opened and saved again is the same text.
    LevelEditor again(people);
    ASSERT_TRUE(Do(again, {{"op", "open"}, {"path", saved.string()}}));
    // Comparing text also catches a change in layout or number format, which the comparison of
    // parsed JSON above cannot see.
    EXPECT_EQ(again.Text(), editor.Text());
  }
  fs::remove_all(dir);
}

TEST(LevelEditor, UndoGoesBackToTheEmptyLevelAndRedoForwardAgainWithAnAutosaveAfterEachEdit) {
  const fs::path dir = Scratch("undo");
  const std::string path = (dir / "mine.json").string();
  LevelEditor editor(People());
  ASSERT_TRUE(Do(editor, {{"op", "new"}, {"levelId", "mine"}, {"path", path}}));
  const Json empty = editor.Level();
  EXPECT_EQ(empty, game::editor::EmptyLevel("mine"));
  // The order matters: the toggle needs taxi1 from the first edit, and the wish needs p1 and p2
  // from the two before it. Removing p2 comes last, so that a wish aimed at a passenger loses its
  // target.
  const json edits[] = {
      {{"op", "addArea"}, {"look", "taxi"}, {"position", {-2, 3.3}}},
      {{"op", "toggleSeat"}, {"area", "taxi1"}, {"row", 1}, {"col", 1}},
      {{"op", "addPassenger"}, {"person", "ana"}, {"position", {-1, -6.2}}},
      {{"op", "addPassenger"}, {"person", "leo"}, {"position", {1, -6.2}}},
      {{"op", "addWish"}, {"character", "p1"}, {"wishType", "NextTo"}, {"targetCharacters", {"p2"}}},
      {{"op", "set"}, {"field", "timeLimit"}, {"value", 60}},
      {{"op", "removePassenger"}, {"id", "p2"}},
  };
  // steps[0] is the empty level and steps[i] the level after edit i, so seven edits leave eight
  // snapshots.
  std::vector<Json> steps = {empty};
  // Each autosave is told to the platform as a file kept for the user (the browser copies it into its
  // storage at once): once per edit, by its path.
  std::vector<std::string> kept;
  eng::Subscription keptLink =
      eng::UserFiles::OnKept.Subscribe([&](const std::string& p) { kept.push_back(p); });
  for (const json& op : edits) {
    // Emptied before each edit, so the comparison below fails on a missing notice as well as on a
    // second one.
    kept.clear();
    ASSERT_TRUE(Do(editor, op));
    steps.push_back(editor.Level());
    // The autosave beside the file is the level as it stands.
    EXPECT_EQ(ReadJson(LevelEditor::AutosavePath(path)), json::parse(editor.Level().dump())) << op.dump();
    EXPECT_EQ(kept, std::vector<std::string>{LevelEditor::AutosavePath(path)}) << op.dump();
  }
  keptLink.Reset();
  // The wish belongs to p1, so it outlives the removal of p2 and loses only its target.
  ASSERT_EQ(editor.Level()["requirements"].size(), 1u);
  EXPECT_FALSE(editor.Level()["requirements"][0].contains("targetCharacters"))
      << "a removed passenger is no one's target any more";
  EXPECT_EQ(editor.Level()["areas"][0]["seats"].size(), 3u);
  // Seven undos, from i = 7 down to 1, each expected to land on the snapshot before it. Stopping
  // at 1 keeps the unsigned i - 1 from wrapping around.
  for (size_t i = steps.size() - 1; i > 0; --i) {
    ASSERT_TRUE(Do(editor, {{"op", "undo"}}));
    EXPECT_EQ(editor.Level(), steps[i - 1]);
  }
  EXPECT_EQ(editor.Level(), empty);
  json answer;
  std::string error;
  // An eighth undo has nothing left to take back and must be refused, not quietly accepted.
  EXPECT_FALSE(editor.Apply({{"op", "undo"}}, answer, error));
  for (size_t i = 1; i < steps.size(); ++i) {
    ASSERT_TRUE(Do(editor, {{"op", "redo"}}));
    EXPECT_EQ(editor.Level(), steps[i]);
  }
  // A new editor recovers the autosave: a crash loses at most the edit under way.
  LevelEditor recovered(People());
  // Recovery is given the level's own path, not the autosave's. This editor has made no edits, so
  // what it shows can only have come from disk.
  ASSERT_TRUE(Do(recovered, {{"op", "recover"}, {"path", path}}));
  EXPECT_EQ(recovered.Level(), editor.Level());
  fs::remove_all(dir);
}

// Every To order tells the platform the order file is the user's (the browser offers it as a
// download), the second time too, when the level is listed already and the file stays as it was.
TEST(LevelEditor, AddingToTheOrderOffersTheOrderEachTime) {
  const fs::path dir = Scratch("order");
  const std::string level = (dir / "mine.json").string();
  // An empty object is enough here, as the order takes the file by its name. The temporary stream
  // closes at the end of the statement, so the file is complete before the next call.
  std::ofstream(level) << "{}";
  std::vector<std::string> written;
  eng::Subscription link =
      eng::UserFiles::OnWritten.Subscribe([&](const std::string& p) { written.push_back(p); });
  std::string error;
  ASSERT_TRUE(LevelEditor::AddToOrder(dir.string(), level, error)) << error;
  ASSERT_TRUE(LevelEditor::AddToOrder(dir.string(), level, error)) << error;
  link.Reset();
  const std::string order = (dir / "order.json").string();
  EXPECT_EQ(written, (std::vector<std::string>{order, order}));
  // The entry is the bare file name, and two calls leave it listed once.
  EXPECT_EQ(ReadJson(order), json::array({"mine.json"}));
  fs::remove_all(dir);
}

TEST(LevelEditor, BadOperationsAreRefusedAndLeaveTheLevelAsItWas) {
  LevelEditor editor(People());
  // The one edit that succeeds. It also provides bus1, which the cases below use for a taken id
  // and for a row outside the bus.
  ASSERT_TRUE(Do(editor, {{"op", "addArea"}, {"look", "bus"}}));
  const Json before = editor.Level();
  // Each entry breaks one thing: an unknown look, a taken id, a position with one number, a seat
  // outside the area, an unknown area, person, passenger or field, a zero time limit, a wish index
  // with no wishes, an unknown operation, and no operation at all.
  const json bad[] = {
      {{"op", "addArea"}, {"look", "boat"}},
      {{"op", "addArea"}, {"look", "taxi"}, {"id", "bus1"}},
      {{"op", "addArea"}, {"look", "taxi"}, {"position", {1}}},
      {{"op", "toggleSeat"}, {"area", "bus1"}, {"row", 4}, {"col", 0}},
      {{"op", "toggleSeat"}, {"area", "nothing"}, {"row", 0}, {"col", 0}},
      {{"op", "addPassenger"}, {"person", "nobody"}},
      {{"op", "addWish"}, {"character", "p9"}, {"wishType", "NextTo"}},
      {{"op", "set"}, {"field", "timeLimit"}, {"value", 0}},
      {{"op", "set"}, {"field", "colour"}, {"value", 1}},
      {{"op", "removeWish"}, {"index", 0}},
      {{"op", "fly"}},
      {{"nothing", 1}},
  };
  for (const json& op : bad) {
    json answer;
    std::string error;
    EXPECT_FALSE(editor.Apply(op, answer, error)) << op.dump();
    EXPECT_FALSE(error.empty()) << op.dump();
    EXPECT_EQ(editor.Level(), before) << op.dump();
  }
  // Only the bus counts: a refused operation must not leave an undo step that would change
  // nothing.
  EXPECT_EQ(editor.UndoCount(), 1u);
}

TEST(LevelEditor, ABrokenFileOpensWithItsProblemsListed) {
  const fs::path dir = Scratch("broken");
  struct Case {
    const char* text;
    const char* problem;  // in the problems' text
  };
  // Three depths of damage: text that stops in the middle, valid JSON of the wrong shape, and an
  // object that reads well but names an unknown person.
  const Case cases[] = {
      {"{\"format\": 1, \"levelId\": ", "line 1"},
      {"[1, 2]", "one JSON object"},
      {"{\"format\": 1, \"levelId\": \"x\", \"music\": \"\", \"timeLimit\": -1, \"areas\": [], "
       "\"characters\": "
       "[{\"id\": \"c1\", \"person\": \"nobody\"}], \"requirements\": []}",
       "$.characters[0]"},
  };
  // One session serves all the cases, so each open also has to replace the problems of the file
  // before.
  game::editor::EditorSession session(People(), eng::Content::Path("levels"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const fs::path file = dir / "broken.json";
    std::ofstream(file) << c.text;
    json answer;
    std::string error;
    // Opening succeeds even for a broken file; what is wrong with it is reported in the panel, not
    // as an error of the operation.
    ASSERT_TRUE(session.Apply({{"op", "open"}, {"path", file.string()}}, answer, error)) << error;
    // The panel is worked out in the background, so it has to be finished before it is described.
    session.Finish();
    const json described = session.Describe();
    // Stops here when the list is empty, because its first entry is read below.
    ASSERT_FALSE(described["panel"]["problems"].empty());
    // Searches the whole list, since one file can have several problems and the expected one need
    // not come first.
    EXPECT_NE(described["panel"]["problems"].dump().find(c.problem), std::string::npos)
        << described["panel"]["problems"].dump();
    EXPECT_NE(described["panel"]["problems"][0]["line"].get<std::string>().find(file.string() + ": $"),
              std::string::npos)
        << "worded as levelcheck words it";
    EXPECT_FALSE(described["panel"]["clearable"]);
  }
  fs::remove_all(dir);
}
