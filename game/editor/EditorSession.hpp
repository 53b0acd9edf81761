#pragma once
// One editing session: the level editor, the panel computed off the frame after every edit, and the
// operations that need both (save with the shortest solution, "make it unique" and its proposal).
// The editor scene's controller owns one; the runner's `editor` command drives it.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/render/TextMesh.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/data/StatePart.hpp"
#include "game/editor/EditorPanel.hpp"
#include "game/editor/LevelEditor.hpp"

namespace eng {
class World;
}

namespace game {
class LevelIds;
}

namespace game::editor {

class EditorSession {
 public:
  // `levelsDir`: the folder whose levels the difficulty is placed among and whose order.json a level
  // is added to by default.
  EditorSession(PeopleTable people, std::string levelsDir);

  // The editor's operations plus: {"op":"save","path"?}, {"op":"addToOrder","dir"?},
  // {"op":"makeUnique","character"?} (starts the search off the frame, answers {"searching": true}; the
  // proposal comes with PollSearch), {"op":"accept"}, {"op":"reject"}.
  bool Apply(const nlohmann::json& op, nlohmann::json& answer, std::string& error);
  // Hands the panel worker the level when it changed since the last request, and drops a search for a
  // proposal started on an older version of the level (every frame).
  void Refresh();
  // On the frame: true when new figures arrived.
  bool Poll() { return worker_.Poll(); }
  // How a search for a proposal ended: with one (now Editor().proposal), with none, or dropped because
  // the level changed while it ran.
  enum class SearchEnd { None, Proposed, NothingFound, Dropped };
  // On the frame: how the search ended, once (None while it runs or when none was started).
  SearchEnd PollSearch();
  bool Searching() const { return search_.Searching(); }
  // Blocks until the panel is of the level as it stands and a search under way has ended.
  void Finish();
  bool PanelCurrent() const { return worker_.Current().version == editor_.Version(); }
  const PanelFigures& Panel() const { return worker_.Current(); }
  const LevelEditor& Editor() const { return editor_; }
  // The runner's view: the level as it stands, the file, undo and redo counts, the panel's figures.
  nlohmann::json Describe() const;
  // The panel as lines of text for the screen.
  std::string PanelText() const;
  const std::string& LevelsDir() const { return levelsDir_; }

 private:
  std::string PanelPath() const;
  std::shared_ptr<const PeopleTable> people_;
  LevelEditor editor_;
  PanelWorker worker_;
  ProposalWorker search_;
  SearchEnd dropped_ = SearchEnd::None;  // a search dropped by Refresh, not reported yet
  std::string levelsDir_;
  long requested_ = -1;
  int vary_ = 0;
  // Proposals rejected on version rejectedVersion_ of the level: not proposed again until it changes.
  nlohmann::json rejected_ = nlohmann::json::array();
  long rejectedVersion_ = -1;
};

class EditorTools;

// The editor's camera: 21 world units of height around y 1.6. The board's tallest extent (the layout
// rules keep areas below y 5.5 and passengers' feet above y -6.5) then lies between the panel over the
// top (toolbar, status line and figures, a proposal's three lines included: up to 594 of the screen's
// 1920 UI units) and the bars at the bottom (190 UI units), so neither covers an area or a passenger.
inline constexpr float kEditorViewSize = 10.5f;
inline constexpr float kEditorViewCentreY = 1.6f;

// The editor scene's controller: keeps the panel current off the frame and shows it. The on-screen
// tools (EditorTools.hpp) sit beside it.
class EditorController : public eng::Component {
 public:
  static eng::Ref<EditorController> Instance;
  std::shared_ptr<EditorSession> session;  // the run's session (EditorDesk), kept across scene loads
  eng::Ref<eng::Text> panelText;  // on the toolbar canvas, under the status line (laid out by the tools)
  eng::Ref<EditorTools> tools;
  void Awake() override;
  void Update() override;
  // Shows the panel's text, and the board (drawn by the game's own level builder) with the shortest
  // sequence as marks on its seats: the drop's number and who sits there. A level that does not load yet
  // shows its areas and passengers as they stand; one of which even that cannot be drawn keeps the board last
  // drawn.
  void Show();
  // The seats marked, in drop order; whether a board is drawn.
  const std::vector<std::string>& Marks() const { return marks_; }
  // What each mark reads, in the same order: "1 Ana".
  const std::vector<std::string>& MarkLabels() const { return markLabels_; }
  bool BoardShown() const { return board_.Get() != nullptr; }
  // The ids of the board drawn (null when none).
  LevelIds* DrawnIds() const;
  // Plays the level as it stands in the game scene (EditorPlay): false with `why` when it does not load.
  bool PlayInPlace(std::string& why);

 private:
  void DrawBoard();
  eng::Ref<eng::GameObject> board_;
  std::vector<std::string> marks_, markLabels_;
  std::shared_ptr<const LevelFile> drawn_;  // kept, so a new level never shares its address
};

// The editing session of this run: made by the first build of the editor scene and kept when the scene
// goes (playing in place), so coming back finds the level, its file and its undo history as they were.
std::shared_ptr<EditorSession>& EditorDesk();

// Playing in place: the level the editor asked to play, for the game scene to build instead of the
// play order (game/scene/EditorPlay.hpp). `active` until the designer goes back to the editor.
struct EditorPlay {
  bool active = false;
  bool fresh = false;  // asked for and not built yet: the game scene starts on a fresh scratch record
  std::shared_ptr<const LevelFile> level;
  std::shared_ptr<const PeopleTable> people;
};
EditorPlay& EditorPlayState();

struct EditorSceneConfig {
  std::string levelsDir;  // "" for content/levels
  std::string file;       // a level file to open, "" for a new level
};
void BuildEditorScene(eng::World& world, const EditorSceneConfig& config);

// The runner's `editor` part of `state`: null outside the editor scene.
void DescribeEditorState(const StateContext& context, nlohmann::json& state);

}  // namespace game::editor
