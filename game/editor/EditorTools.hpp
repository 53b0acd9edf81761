#pragma once
// The editor's tools on screen, for the mouse or a finger: a toolbar of buttons (each reachable by the
// runner's `click NAME`) and the board under it.
//
// On the board: a tap on a passenger or an area selects it; a drag moves an area or a passenger (one
// edit, on release). With the seat tool open (Seats, its bar at the bottom), a tap on a cell of an
// area's seat grid takes that seat away or puts it back; without it a tap never changes a seat. With the
// wish tool open, taps pick the wish's targets instead: passengers, seats (existing ones) or areas
// (outside their cells). Typed text (the keyboard, or the runner's `type` and `key`) edits the field opened
// by a Rename or Edit button; Enter keeps it, Escape drops it.
//
// Buttons: EditorUndo, EditorRedo, EditorAreas (the looks: EditorLook_<look>[_<variant>]), EditorPeople
// (EditorPersonPrev/Next/Add), EditorWish (EditorWish<Type>, EditorWishReword, EditorWishEdit,
// EditorWishDone, EditorWishCancel, EditorWishRemove), EditorUnique (EditorAccept, EditorReject),
// EditorSeats (EditorSeatsDone), EditorHappyLine, EditorUnhappyLine (the selected passenger's reaction
// lines), EditorDelete, EditorRename, EditorVariant, EditorLevel (EditorTimeMinus/Plus/Suggested/Untimed,
// EditorMusic, EditorLevelId), EditorFiles (EditorFilePrev/Next/Open, EditorNew, EditorRecover), EditorSave,
// EditorAddToOrder, EditorPlay, EditorPieces (props and set pieces: EditorPiecePrev/Next, EditorAddProp,
// EditorAddSetPiece, EditorPieceField, EditorPieceEdit, EditorPieceRemove).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Transform.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/editor/EditorSession.hpp"
#include "game/editor/LevelEditor.hpp"

namespace game::editor {

class EditorController;

class EditorTools : public eng::Component {
 public:
  static eng::Ref<EditorTools> Instance;

  enum class Bar { None, Areas, People, Wish, Proposal, Level, Files, Pieces, Seats };
  struct Selection {
    std::string kind;  // "", "area", "passenger"
    std::string id;
  };
  struct WishDraft {
    std::string character;
    long index = -1;  // the wish edited, -1 for a new one
    std::string type = "NextTo";
    std::vector<std::string> characters, seats, areas;
    std::string description;
    bool written = false;  // the description was typed, not suggested
  };

  eng::Ref<EditorController> controller;
  eng::Ref<eng::Image> panelBack;  // the backing of the status line and the panel's figures

  void Awake() override;
  void Update() override;

  // Builds the toolbar under `canvas` (a screen canvas).
  void BuildToolbar(eng::GameObject* canvas);

  // The pointer on the board (world units): what Update does with the real pointer.
  void PointerDown(eng::Vec2 world);
  void PointerMove(eng::Vec2 world);
  void PointerUp(eng::Vec2 world);
  // Typed text: '\b' removes a character, '\n' keeps the field, '\x1b' drops it.
  void Type(const std::string& text);

  const Selection& Selected() const { return selection_; }
  Bar OpenBar() const { return bar_; }
  const WishDraft& Draft() const { return draft_; }
  bool Editing() const { return !field_.empty(); }
  const std::string& Status() const { return status_; }
  const std::string& FileChoice() const;
  // The runner's view of the tools: selection, open bar, wish draft, the field being typed, status.
  nlohmann::json Describe() const;
  // Refreshes the labels and lines (after any change).
  void Refresh();
  // The search "Unique" started has ended (on the frame): shows the proposal, or says why there is none.
  void SearchEnded(EditorSession::SearchEnd end);
  // Sets the status line under the toolbar.
  void Say(const std::string& line) { status_ = line; }

 private:
  eng::Button* AddButton(eng::GameObject* parent, const std::string& name, const std::string& label,
                         eng::Vec2 at, eng::Vec2 size, bool top, void (EditorTools::*action)());
  eng::GameObject* AddBar(eng::GameObject* canvas, const std::string& name);
  void OpenBarOf(Bar bar);
  // Stacks the status line and the panel's figures under the toolbar, each as tall as its text, on
  // their backing.
  void LayOutTop();
  // Outlines on the board what the designer is working on: the selected passenger, the seats of the
  // selected area, and the targets of the wish being written; the wish type picked in the wish bar.
  void ShowHighlights();
  bool Do(const nlohmann::json& op, nlohmann::json* answer = nullptr);

  // Hit tests on the level as it stands (world units).
  std::string PassengerAt(eng::Vec2 p) const;
  std::string AreaAt(eng::Vec2 p) const;
  // The area and grid cell under `p` (false when none); `seatId` is the seat there, "" for an empty cell.
  bool CellAt(eng::Vec2 p, std::string& area, int& row, int& col, std::string& seatId) const;
  eng::Transform* DrawnObject(const std::string& kind, const std::string& id) const;

  void TapBoard(eng::Vec2 p);
  void ToggleTarget(std::vector<std::string>& list, const std::string& id);
  void SuggestDescription();
  std::string DraftLine() const;
  // Why "make it unique" found nothing to propose.
  std::string NothingFoundLine() const;
  // "next to Ana, the red taxi": a wish's type and targets by what the board shows.
  std::string TargetsLine(const std::string& type, const nlohmann::json& characters,
                          const nlohmann::json& seats, const nlohmann::json& areas) const;

  // Buttons.
  void Undo();
  void Redo();
  void ShowAreas() { OpenBarOf(bar_ == Bar::Areas ? Bar::None : Bar::Areas); }
  void ShowPeople() { OpenBarOf(bar_ == Bar::People ? Bar::None : Bar::People); }
  void ShowLevel() { OpenBarOf(bar_ == Bar::Level ? Bar::None : Bar::Level); }
  void ShowSeats();
  void SeatsDone();
  void ShowFiles();
  void AddArea(const std::string& look, const std::string& variant);
  void PersonPrev();
  void PersonNext();
  void AddPerson();
  void StartWish();
  void SetWishType(const std::string& type);
  void Reword();
  void EditDescription();
  void WishDone();
  void WishCancel();
  void WishRemove();
  void MakeUnique();
  void Accept();
  void Reject();
  void Delete();
  void Rename();
  void NextVariant();
  void EditLine(bool happy);
  void EditHappyLine() { EditLine(true); }
  void EditUnhappyLine() { EditLine(false); }
  void TimeBy(int seconds);
  void TimeMinus() { TimeBy(-5); }
  void TimePlus() { TimeBy(5); }
  void TimeSuggested();
  void TimeUntimed();
  void NextMusic();
  void EditLevelId();
  void FileBy(int step);
  void FilePrev() { FileBy(-1); }
  void FileNext() { FileBy(1); }
  void OpenFile();
  void NewLevel();
  void Recover();
  void Save();
  void AddToOrder();
  void Play();

  // Props and set pieces: one item at a time (props first), each field typed as JSON.
  void ShowPieces() { OpenBarOf(bar_ == Bar::Pieces ? Bar::None : Bar::Pieces); }
  std::vector<std::pair<std::string, size_t>> Pieces() const;
  const Json* CurrentPiece(std::string& list) const;
  std::vector<std::string> PieceFields() const;
  std::string PieceLine() const;
  std::string FreshPieceId(const std::string& stem) const;
  bool SetPieces(const std::string& list, const Json& items);
  void AddProp();
  void AddSetPiece();
  void PieceBy(int step);
  void PiecePrev() { PieceBy(-1); }
  void PieceNext() { PieceBy(1); }
  void NextPieceField();
  void EditPieceField();
  void KeepPieceField(const std::string& text);
  void RemovePiece();

  void Field(const std::string& what, const std::string& text);
  void KeepField();

  std::vector<eng::Subscription> clicks_;
  std::vector<std::pair<Bar, eng::Ref<eng::GameObject>>> bars_;
  std::vector<std::pair<std::string, eng::Ref<eng::Image>>> wishTypeButtons_;
  int highlightFrames_ = 0;  // frames left to (re)apply the highlights
  eng::Ref<eng::Text> statusText_, barText_, personLabel_, timeLabel_, musicLabel_, fileLabel_;
  Bar bar_ = Bar::None;
  Selection selection_;
  WishDraft draft_;
  int vary_ = 0;
  size_t person_ = 0;
  std::vector<std::string> files_;
  size_t file_ = 0;
  size_t piece_ = 0, pieceField_ = 0, setPieceKind_ = 0;
  std::string status_;
  // The text field being typed: "", "description", "name", "levelId"; its text.
  std::string field_, fieldText_;

  // The pointer on the board.
  bool pressed_ = false, dragging_ = false;
  eng::Vec2 pressAt_;
  Selection grabbed_;
  eng::Vec2 grabbedFrom_;  // the grabbed thing's position when pressed
};

// The area looks and variants the toolbar offers, as button names: "EditorLook_taxi_red".
std::string LookButtonName(const std::string& look, const std::string& variant);

}  // namespace game::editor
