#pragma once
// One editing session: the level editor, the panel computed off the frame after every edit, and the
// operations that need both (save with the shortest solution, "make it unique" and its proposal).
// The editor scene's controller owns one; the runner's `editor` command drives it.
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/render/TextMesh.hpp"
#include "game/data/StatePart.hpp"
#include "game/editor/EditorPanel.hpp"
#include "game/editor/LevelEditor.hpp"

namespace eng {
class World;
}

namespace game::editor {

class EditorSession {
 public:
  // `levelsDir`: the folder whose levels the difficulty is placed among and whose order.json a level
  // is added to by default.
  EditorSession(PeopleTable people, std::string levelsDir);

  // The editor's operations plus: {"op":"save","path"?}, {"op":"addToOrder","dir"?},
  // {"op":"makeUnique","character"?}, {"op":"accept"}, {"op":"reject"}.
  bool Apply(const nlohmann::json& op, nlohmann::json& answer, std::string& error);
  // Hands the panel worker the level when it changed since the last request (every frame).
  void Refresh();
  // On the frame: true when new figures arrived.
  bool Poll() { return worker_.Poll(); }
  // Blocks until the panel is of the level as it stands.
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
  LevelEditor editor_;
  PanelWorker worker_;
  std::string levelsDir_;
  long requested_ = -1;
  int vary_ = 0;
};

// The editor scene's controller: keeps the panel current off the frame and shows it.
class EditorController : public eng::Component {
 public:
  static eng::Ref<EditorController> Instance;
  std::unique_ptr<EditorSession> session;
  eng::Ref<eng::TextMesh> panelText;
  void Awake() override;
  void Update() override;
  // Shows the panel's text, and the board (drawn by the game's own level builder) with the shortest
  // sequence as numbered marks on its seats.
  void Show();
  // The seats marked, in drop order; whether a board is drawn.
  const std::vector<std::string>& Marks() const { return marks_; }
  bool BoardShown() const { return board_.Get() != nullptr; }
  // A tap on a cell of an area's seat grid adds or removes that seat (an edit); false elsewhere.
  bool TapAt(eng::Vec2 world);

 private:
  void DrawBoard();
  eng::Ref<eng::GameObject> board_;
  std::vector<std::string> marks_;
  const LevelFile* drawn_ = nullptr;
};

struct EditorSceneConfig {
  std::string levelsDir;  // "" for content/levels
  std::string file;       // a level file to open, "" for a new level
};
void BuildEditorScene(eng::World& world, const EditorSceneConfig& config);

// The runner's `editor` part of `state`: null outside the editor scene.
void DescribeEditorState(const StateContext& context, nlohmann::json& state);

}  // namespace game::editor
