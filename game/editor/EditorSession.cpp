/*
 * Takes the editor's commands as JSON, applies them to the level being edited and brings the
 * figures back to the screen. EditorSession::Apply handles the commands that need the panel worker
 * or the wish search and passes the rest to the LevelEditor. The editor's version number ties
 * these together: a changed version requests new figures and cancels a running search.
 * EditorController polls the session from Update and rebuilds the text and the board when figures
 * arrive. The session is held by EditorDesk, outside the scene, so edits and undo outlast a scene
 * change such as playing the level in place.
 */
#include "game/editor/EditorSession.hpp"

#include <cmath>
#include <filesystem>
#include <set>
#include <utility>

#include "engine/core/Content.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/editor/EditorTools.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/solver/LevelCheck.hpp"

namespace fs = std::filesystem;

namespace game::editor {

// Members initialize in the order the class declares them, so people_ has to come before the three
// members that use it, and levelsDir_, which moves the string away, after worker_, which copies
// it.
EditorSession::EditorSession(PeopleTable people, std::string levelsDir)
    : people_(std::make_shared<const PeopleTable>(std::move(people))),
      editor_(*people_),
      worker_(people_, levelsDir),
      search_(people_),
      levelsDir_(std::move(levelsDir)) {
  // A level that has no file yet autosaves in the player's data folder (beside the saved progress),
  // never in a content folder; in the levels folder when the progress is kept in memory only.
  const std::string store = eng::Prefs::Path();
  // A store of "data/prefs.json" gives "data/editor-new-level.autosave"; a bare file name has an
  // empty parent, which leaves the autosave a relative path with no folder.
  const fs::path folder = store.empty() ? fs::path(levelsDir_) : fs::path(store).parent_path();
  editor_.SetUnsavedAutosave((folder / "editor-new-level.autosave").string());
}

// The name a level's problems are listed under; it is only a label while there is no file, so save
// and addToOrder look at editor_.Path() instead.
std::string EditorSession::PanelPath() const {
  return editor_.Path().empty() ? std::string("(new level)") : editor_.Path();
}

// Cheap enough to call on each frame: the level's text is handed over only when the version has
// moved since the last request.
void EditorSession::Refresh() {
  if (search_.Searching() && search_.Version() != editor_.Version()) {
    search_.Cancel();  // its proposal would be for a level that is gone
    // A cancelled search never reports its own end, so the drop is remembered here until
    // PollSearch passes it on.
    dropped_ = SearchEnd::Dropped;
  }
  if (requested_ == editor_.Version()) return;
  requested_ = editor_.Version();
  worker_.Request(requested_, editor_.Text(), PanelPath());
}

// Refresh comes first so that the wait is for the level as it stands now, not for the version
// requested last.
void EditorSession::Finish() {
  Refresh();
  worker_.Finish();  // waits for every background job, the search's steps included
}

EditorSession::SearchEnd EditorSession::PollSearch() {
  // Drops an outdated search before its answer can be taken. If a search of version 7 has ended
  // but the level is now at 8, the caller gets Dropped and not a proposal for the old level.
  Refresh();
  // The exchange clears the flag, so a drop is reported once.
  if (dropped_ != SearchEnd::None) return std::exchange(dropped_, SearchEnd::None);
  nlohmann::json proposal;
  if (!search_.Poll(proposal)) return SearchEnd::None;
  editor_.proposal = std::move(proposal);
  return editor_.proposal.is_null() ? SearchEnd::NothingFound : SearchEnd::Proposed;
}

// Returns false with `error` set when a command is refused. A command without a string "op" gets
// the name "" here, matches none of the cases and goes on to the LevelEditor.
bool EditorSession::Apply(const nlohmann::json& op, nlohmann::json& answer, std::string& error) {
  const std::string name =
      op.is_object() && op.contains("op") && op["op"].is_string() ? op["op"].get<std::string>() : "";
  if (name == "panel") {  // waits for the panel and answers its figures
    Finish();
    answer["panel"] = worker_.Current().ToJson();
    return true;
  }
  if (name == "save") {
    std::string path = editor_.Path();
    if (op.contains("path")) {
      if (!op["path"].is_string() || op["path"].get<std::string>().empty()) {
        error = "\"path\" must be a file name";
        return false;
      }
      path = op["path"].get<std::string>();
    }
    if (path.empty()) {
      error = "save needs \"path\" (the level has no file yet)";
      return false;
    }
    // The clearing sequence is saved with the level, so the figures must be of this very version;
    // the command blocks until they are.
    Finish();
    const PanelFigures& panel = worker_.Current();
    // A level that cannot be cleared is still saved, with an empty sequence, and "solution"
    // answers false.
    if (!editor_.Save(path, panel.clearable ? panel.shortest : decltype(panel.shortest){}, error))
      return false;
    answer["path"] = path;
    answer["solution"] = panel.clearable;
    return true;
  }
  if (name == "addToOrder") {
    std::string dir = levelsDir_;
    if (op.contains("dir")) {
      if (!op["dir"].is_string()) {
        error = "\"dir\" must be a folder name";
        return false;
      }
      dir = op["dir"].get<std::string>();
    }
    if (editor_.Path().empty()) {
      error = "To order: save the level first (Save writes its file)";
      return false;
    }
    if (!LevelEditor::AddToOrder(dir, editor_.Path(), error)) return false;
    answer["order"] = (fs::path(dir) / "order.json").string();
    return true;
  }
  if (name == "makeUnique") {
    std::string who;
    if (op.contains("character")) {
      if (!op["character"].is_string()) {
        error = "\"character\" must be a passenger id";
        return false;
      }
      who = op["character"].get<std::string>();
    }
    // Clears what the previous search left, so neither its proposal nor its drop can be taken for
    // the result of this one.
    editor_.proposal = nullptr;
    dropped_ = SearchEnd::None;
    // Rejections count only for the version they were made on; after an edit a rejected wish may
    // be proposed again.
    if (rejectedVersion_ != editor_.Version()) rejected_ = nlohmann::json::array();
    // Returns at once; the result comes later through PollSearch. Each search gets the next `vary`
    // number.
    search_.Start(editor_.Version(), editor_.Text(), PanelPath(), who, vary_++, rejected_);
    answer["searching"] = true;
    return true;
  }
  if (name == "accept") {
    if (search_.Searching()) {
      error = "the proposal is still being worked out";
      return false;
    }
    if (editor_.proposal.is_null()) {
      error = "there is no proposal to accept (makeUnique first)";
      return false;
    }
    nlohmann::json wish = editor_.proposal;
    const nlohmann::json replaces = wish.value("replaces", nlohmann::json::array());
    // Takes out the search's counts and replacement notes, which leaves the fields that describe
    // the wish itself to serve as the edit command.
    for (const char* key : {"seatings", "seatingsMore", "bindingSeatings", "bindingMore", "bindingBefore",
                            "bindingBeforeMore", "replaces", "replacing"})
      wish.erase(key);
    // The wish is a copy, so the proposal can go now; it is used up even if the edit below is
    // refused.
    editor_.proposal = nullptr;
    if (replaces.empty()) {
      wish["op"] = "addWish";
      return editor_.Apply(wish, answer, error);
    }
    // In place of the passenger's wish, in one edit (undo brings theirs back).
    wish.erase("character");
    wish["op"] = "setWish";
    // With "replaces" [2, 5], requirement 2 becomes the new wish and "onlyWish" drops the
    // passenger's other one. The index already says whose wish it is.
    wish["index"] = replaces[0];
    wish["onlyWish"] = true;
    return editor_.Apply(wish, answer, error);
  }
  if (name == "reject") {
    // Rejecting also serves to stop a search still running; with no proposal on the table nothing
    // joins the rejected list.
    if (search_.Searching()) search_.Cancel();
    // Not proposed again while the level stays as it is.
    if (!editor_.proposal.is_null()) {
      if (rejectedVersion_ != editor_.Version()) rejected_ = nlohmann::json::array();
      rejectedVersion_ = editor_.Version();
      rejected_.push_back(editor_.proposal);
    }
    editor_.proposal = nullptr;
    return true;
  }
  const bool ok = editor_.Apply(op, answer, error);
  // Starts on the new figures right away instead of waiting for the next frame's Refresh.
  if (ok) Refresh();
  return ok;
}

nlohmann::json EditorSession::Describe() const {
  nlohmann::json j;
  // Goes through text to turn the editor's own Json into a separate nlohmann::json copy.
  j["level"] = nlohmann::json::parse(editor_.Level().dump());
  j["path"] = editor_.Path();
  j["undo"] = editor_.UndoCount();
  j["redo"] = editor_.RedoCount();
  j["version"] = editor_.Version();
  // While this is false, the figures under "panel" belong to an earlier version than "level".
  j["panelCurrent"] = PanelCurrent();
  nlohmann::json panel = worker_.Current().ToJson();
  nlohmann::json problems = nlohmann::json::array();
  for (const LevelProblem& p : editor_.OpenProblems()) {
    std::string line = FormatProblems({p});
    while (!line.empty() && line.back() == '\n') line.pop_back();
    problems.push_back({{"file", p.file}, {"path", p.jsonPath}, {"message", p.message}, {"line", line}});
  }
  // The open problems come first, then those the panel worker found.
  for (const auto& p : panel["problems"]) problems.push_back(p);
  panel["problems"] = problems;
  j["panel"] = panel;
  j["proposal"] = editor_.proposal;
  j["searching"] = search_.Searching();
  return j;
}

std::string EditorSession::PanelText() const {
  const PanelFigures& f = worker_.Current();
  std::string out;
  const Json& level = editor_.Level();
  // Gives 0 for a key that is missing or not an array, since the level may be half written.
  auto count = [&level](const char* key) {
    return level.contains(key) && level[key].is_array() ? level[key].size() : size_t{0};
  };
  // Who has a wish, and whose wishes bind (an "anywhere" wish holds on any seat).
  std::set<std::string> wishing, binding;
  // Sets, so a passenger with several wishes counts once: two wishes of one passenger and a
  // "Special" of another make 2 wishing and 1 binding.
  if (level.contains("requirements") && level["requirements"].is_array())
    for (const Json& r : level["requirements"]) {
      if (!r.is_object()) continue;
      const std::string who = r.value("character", "");
      wishing.insert(who);
      if (r.value("wishType", "") != "Special") binding.insert(who);
    }
  const size_t passengers = count("characters");
  out += eng::Str(level.value("levelId", std::string("?")), ": ", count("areas"),
                  count("areas") == 1 ? " area, " : " areas, ", passengers,
                  passengers == 1 ? " passenger, " : " passengers, ", wishing.size(), " with a wish\n");
  // The counts above are read from the level as it stands; the figures below may still be of the
  // version before.
  if (!PanelCurrent()) out += "Working it out...\n";
  for (const LevelProblem& p : editor_.OpenProblems()) out += p.jsonPath + ": " + p.message + "\n";
  // At most six of the worker's problems are listed: nine give six lines and "... and 3 more
  // problem(s)".
  size_t shown = 0;
  for (const LevelProblem& p : f.problems)
    if (shown++ < 6) out += p.jsonPath + ": " + p.message + "\n";
  if (f.problems.size() > 6) out += eng::Str("... and ", f.problems.size() - 6, " more problem(s)\n");
  if (f.clearable) {
    // With `more` set, n is the cap the count stopped at, so 1000 reads "more than 1000 ways".
    auto ways = [](bool more, int n) {
      return eng::Str(more ? "more than " : "", n, !more && n == 1 ? " way" : " ways");
    };
    if (binding.empty())
      out += "Can be cleared. No wish binds anyone yet: tap a passenger, then Wish\n";
    else
      out += eng::Str(
          "Can be cleared: ", ways(f.bindingMore, f.bindingSeatings), " to seat the ", binding.size(),
          binding.size() == 1 ? " passenger" : " passengers", " with wishes",
          !f.bindingMore && f.bindingSeatings == 1 ? " (a real puzzle)" : " (aim for 1: Unique helps)", "; ",
          ways(f.seatingsMore, f.seatings), " counting everyone\n");
    // The comparison also keeps the unsigned subtraction from wrapping when wishes name more ids
    // than there are passengers.
    if (passengers > wishing.size())
      out += eng::Str(passengers - wishing.size(),
                      passengers - wishing.size() == 1 ? " passenger has" : " passengers have",
                      " no wish yet and need not sit\n");
    out += eng::Str("Difficulty ", f.difficulty,
                    f.placeAmongAuthored.empty() ? std::string() : " (" + f.placeAmongAuthored + ")", "\n");
    out += eng::Str("Suggested time limit ", f.suggestedTimeLimit, " s; the shortest clear is ",
                    f.shortest.size(), f.shortest.size() == 1 ? " drop" : " drops",
                    f.shortest.empty() ? std::string() : " (on the seats in red: who sits where, in order)",
                    "\n");
  } else if (f.loads) {
    out += "Cannot be cleared yet: no seating makes every wish hold\n";
  }
  for (const LevelProblem& w : f.warnings) out += "warning: " + w.message + "\n";
  return out;
}

eng::Ref<EditorController> EditorController::Instance;

void EditorController::Awake() { eng::RegisterInstance(Instance, this, eng::InstanceStyle::Latest); }

void EditorController::Update() {
  if (!session) return;
  session->Refresh();  // hands the level to the background worker; never computes here
  if (session->Poll()) Show();
  const EditorSession::SearchEnd end = session->PollSearch();
  if (end != EditorSession::SearchEnd::None)
    if (EditorTools* t = tools.Get()) t->SearchEnded(end);
}

// Null until a board is drawn; the ids sit on the level instantiated as a child of the board.
LevelIds* EditorController::DrawnIds() const {
  eng::GameObject* board = board_.Get();
  if (!board) return nullptr;
  for (eng::Transform* child : board->transform().children())
    if (auto* ids = child->gameObject().GetComponent<LevelIds>()) return ids;
  return nullptr;
}

// Blocks until the figures are current, so the level played is the one on screen, unsaved edits
// included.
bool EditorController::PlayInPlace(std::string& why) {
  if (!session) return false;
  session->Finish();
  const PanelFigures& f = session->Panel();
  if (!f.loads || !f.level) {
    why = "The level does not load yet (see its problems): fix them to play it";
    return false;
  }
  // LoadScene takes only a scene name, so the level and the people travel in this state, which
  // outlives the scene. The level is shared and stays alive when the panel moves on; the people
  // table is copied.
  EditorPlay& play = EditorPlayState();
  play.active = true;
  play.fresh = true;
  play.level = f.level;
  play.people = std::make_shared<const PeopleTable>(session->Editor().People());
  eng::Log::Info("Editor: playing " + f.level->levelId + " in place");
  world().LoadScene("Game");
  return true;
}

// Null until BuildEditorScene fills it; returned by reference so that it can be replaced there.
std::shared_ptr<EditorSession>& EditorDesk() {
  static std::shared_ptr<EditorSession> desk;
  return desk;
}

EditorPlay& EditorPlayState() {
  static EditorPlay play;
  return play;
}

void EditorController::Show() {
  if (!session) return;
  if (panelText) panelText->text = session->PanelText();
  DrawBoard();
  if (EditorTools* t = tools.Get()) t->Refresh();
}

void EditorController::DrawBoard() {
  const PanelFigures& f = session->Panel();
  const std::shared_ptr<const LevelFile>& shown = f.level ? f.level : f.drawable;
  // Compares pointers, not contents. When the new version gives nothing to draw, the last board
  // stays up instead of vanishing in the middle of an edit.
  if (shown == drawn_ || (!shown && board_)) return;
  drawn_ = shown;
  if (board_) world().Destroy(board_.Get());
  board_ = nullptr;
  marks_.clear();
  markLabels_.clear();
  if (!shown) return;
  eng::GameObject* board = world().CreateObject("EditorBoard");
  board_ = board;
  world().Instantiate(MakeLevelTemplate(*shown, session->Editor().People()), board);
  int n = 0;
  for (const auto& [character, seatId] : f.shortest) {
    const AreaDef* area = nullptr;
    const SeatDef* seat = shown->FindSeat(seatId, &area);
    // A seat that is not found is skipped without using up a number, as n grows only when a mark
    // is made.
    if (!seat || !area) continue;
    // Who sits there, in drop order: the number and, under it, the passenger's name as their tag reads.
    std::string who = character;
    // The passenger's id stays as the label when their person is not in the table.
    for (const CharacterDef& c : shown->characters)
      if (c.id == character)
        if (const PersonDef* person = session->Editor().People().Find(c.person)) who = person->name;
    eng::GameObject* mark = world().CreateObject("EditorMark");
    mark->transform().SetParent(&board->transform(), false);
    // Seat positions are relative to their area: an area at (1, 2) with a seat at (0.5, -1) puts
    // the mark at (1.5, 1.32).
    mark->transform().SetLocalPosition(
        {area->position.x + seat->position.x, area->position.y + seat->position.y + 0.32f});
    auto* number = mark->AddComponent<eng::TextMesh>(std::to_string(++n));
    number->fontSize = 0.42f;
    number->bold = true;
    number->color = eng::Color::Hex(0xd9304f);
    number->sortingOrder = 30;
    eng::GameObject* tag = world().CreateObject("EditorMarkName");
    tag->transform().SetParent(&mark->transform(), false);
    // Relative to the mark, so the name ends up 0.04 below the seat's own position.
    tag->transform().SetLocalPosition({0, -0.36f});
    auto* name = tag->AddComponent<eng::TextMesh>(who);
    name->fontSize = 0.27f;
    name->bold = true;
    name->color = eng::Color::Hex(0x8c1030);
    name->sortingOrder = 30;
    // Both lists grow together, so the same index in each means the same mark.
    marks_.push_back(seatId);
    markLabels_.push_back(std::to_string(n) + " " + who);
  }
}

void BuildEditorScene(eng::World& world, const EditorSceneConfig& config) {
  using namespace eng;
  GameObject* camObj = world.CreateObject("Main Camera");
  camObj->tag = "MainCamera";
  camObj->transform().SetLocalPosition({0, kEditorViewCentreY, 0});
  auto* cam = camObj->AddComponent<Camera>();
  cam->orthographicSize = kEditorViewSize;
  cam->backgroundColor = Color::Hex(0xf3efe6);

  const std::string dir = config.levelsDir.empty() ? Content::Path("levels") : config.levelsDir;
  std::vector<LevelProblem> peopleProblems;
  PeopleTable people = LoadPeople(Content::Path("people.json"), peopleProblems);
  for (const LevelProblem& p : peopleProblems) Log::Warning(FormatProblems({p}));

  GameObject* logic = world.CreateObject("Editor");
  auto* controller = logic->AddComponent<EditorController>();
  std::shared_ptr<EditorSession>& desk = EditorDesk();
  // A session for the same folder is kept, with its level and undo, when the scene is built again;
  // another folder starts a new one.
  const bool fresh = !desk || desk->LevelsDir() != dir;
  if (fresh) desk = std::make_shared<EditorSession>(std::move(people), dir);
  controller->session = desk;
  auto* tools = logic->AddComponent<EditorTools>();
  tools->controller = controller;
  controller->tools = tools;
  UiFactory::MakeEventSystem(world);
  GameObject* canvas = UiFactory::MakeCanvas(world, "EditorUI", 50);
  // The panel's figures on a backing above the board, under the toolbar and the status line.
  Image* back = UiFactory::MakePanel(canvas, "EditorPanelBack", Color::Hex(0xf3efe6, 0.88f));
  back->raycastTarget = false;  // taps go through to the board under it
  Text* text = UiFactory::MakeText(canvas, "EditorPanel", "", 26, Color::Hex(0x3b2f4a), TextAlign::Left);
  controller->panelText = text;
  tools->panelBack = back;
  tools->BuildToolbar(canvas);

  // config.file counts only for a new session, so coming back to the editor does not open the file
  // over the edits in hand.
  if (fresh && !config.file.empty()) {
    nlohmann::json answer;
    std::string error;
    if (!controller->session->Apply({{"op", "open"}, {"path", config.file}}, answer, error)) {
      Log::Warning(error);
      // A file that cannot be opened becomes a new level under that path, once the reason is
      // logged.
      controller->session->Apply({{"op", "new"}, {"path", config.file}}, answer, error);
    } else if (answer.value("autosave", false)) {
      tools->Say(
          "This file has edits from last time that were not saved: Files, then Recover, brings them "
          "back (your next edit replaces them)");
    }
  } else if (fresh) {
    // The level that had no file yet when the editor last closed or crashed comes back.
    const std::string unsaved = controller->session->Editor().UnsavedAutosave();
    std::error_code ec;
    nlohmann::json answer;
    std::string error;
    // With `ec`, exists answers false on a file system error instead of throwing, and recover is
    // tried only when the file is there.
    if (fs::exists(unsaved, ec) && controller->session->Apply({{"op", "recover"}}, answer, error))
      tools->Say("Your unsaved level from last time is back (kept in " + unsaved + "): Save writes its file");
  }
  controller->session->Refresh();
  // A kept session may have no newer figures for Poll to announce, so the new scene's text and
  // board have to be drawn here.
  controller->Show();
  tools->Refresh();
}

// Writes null for "editor" when no editor is open. The board's part comes from the controller,
// since the session knows nothing of what is drawn.
void DescribeEditorState(const StateContext&, nlohmann::json& state) {
  EditorController* c = EditorController::Instance.Get();
  if (!c || !c->session) {
    state["editor"] = nullptr;
    return;
  }
  nlohmann::json j = c->session->Describe();
  j["board"] = {{"shown", c->BoardShown()}, {"marks", c->Marks()}, {"markLabels", c->MarkLabels()}};
  if (EditorTools* tools = c->tools.Get()) j["tools"] = tools->Describe();
  state["editor"] = j;
}

}  // namespace game::editor
