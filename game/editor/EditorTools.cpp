/*
 * Turns toolbar buttons, taps and drags on the board, and typed text into JSON operations on the
 * editing session, and writes the status line that tells the designer what happened. Level changes
 * go through Do, which applies the operation, reports a refusal and has the controller show the
 * board and panel again; the handlers then set the selection, the open bar or a message and call
 * Refresh. The open bar works as a mode: with the wish bar open taps edit a draft that reaches the
 * level only on Done, with the seat bar open they change seats, otherwise they select. Code here
 * reads the level afresh through SessionOf and keeps only ids, indexes and draft text between
 * calls, since any operation may change what the level holds.
 */
#include "game/editor/EditorTools.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>

#include "engine/core/Log.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/data/AreaLooks.hpp"
#include "game/editor/EditorSession.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/puzzle/SeatController.hpp"
#include "game/puzzle/SpriteOutlineToggle.hpp"
#include "game/solver/LevelCheck.hpp"
#include "game/solver/LevelTools.hpp"

namespace fs = std::filesystem;

namespace game::editor {

namespace {

constexpr float kDragStart = 0.2f;  // world units of movement before a press becomes a drag
// Paired by index with the button labels in BuildToolbar, so both lists must keep the same order
// and length. The strings themselves go into the level as a wish's wishType.
const char* const kWishTypes[] = {"NextTo", "NotNextTo", "NextToAll", "Alone", "Special"};
// The order the Music button steps through. The empty entry is a choice of its own, shown as "No
// music".
const char* const kMusic[] = {"music_city", "music_park", ""};
// AddSetPiece walks this list, one kind per press. A kind added here also needs its id stem and
// starting fields there; without them it gets the stem "links" and only a kind and an id.
const char* const kPieceKinds[] = {"TaxiMoveOut",
                                   "CharacterSpawner",
                                   "TrainMoveOnlySeated",
                                   "LevelCompletionAnimator",
                                   "AreaCompletionTracker3D",
                                   "AreaDependencyManager"};
// AddProp picks from these by the number of props the level already has and also uses the word as
// the stem of the new id, so with two props present the next one is a turntable called turntable1,
// if that id is free.
const char* const kPropArts[] = {"sign", "lights", "turntable", "flag"};

// Looks up the size, grid and first seat spot of a look. The pointer goes into a static table, so
// it stays valid for the whole run. An unknown look gives null, and the hit tests then skip that
// area, so it cannot be tapped.
const AreaLookShape* Shape(const std::string& look) {
  static const LevelLayoutRules rules;
  for (const AreaLookShape& s : rules.looks)
    if (look == s.look) return &s;
  return nullptr;
}

// Reads "position" only when it is an array of exactly two numbers, because get<float> throws on
// anything else. On false `out` is left as it was, so a caller that ignores the result keeps its
// earlier value.
bool PositionOf(const Json& item, eng::Vec2& out) {
  if (!item.is_object() || !item.contains("position")) return false;
  const Json& p = item["position"];
  if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) return false;
  out = {p[0].get<float>(), p[1].get<float>()};
  return true;
}

// Gives the array under `key`, or a shared empty one when the key is missing, is not an array or
// the level is not an object, so callers can loop without checks. The result is a reference into
// the level: copy it before editing, and do not use it after an operation has changed the level.
const Json& List(const Json& level, const char* key) {
  static const Json empty = Json::array();
  return level.contains(key) && level[key].is_array() ? level[key] : empty;
}

// Snaps to steps of 0.05 so that dragged positions stay tidy in the file: 1.23 becomes 24.6,
// rounds to 25 and comes back as 1.25.
double Round(float v) { return std::round(double(v) * 20.0) / 20.0; }

std::string Capitalised(std::string s) {
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// The name a new area of this look gets: "Red taxi", "Bus", "Park platform".
std::string LookName(const std::string& look, const std::string& variant) {
  // The level data says "zone" where the designer reads "park"; only the displayed name changes,
  // the look stored in the area does not.
  const std::string word = look == "zone" ? "park" : look;
  if (variant.empty()) return Capitalised(word);
  if (variant == "platform") return Capitalised(word) + " platform";
  return Capitalised(variant) + " " + word;
}

// Drops the last UTF-8 character of `s`.
void PopCharacter(std::string& s) {
  while (!s.empty()) {
    // UTF-8 continuation bytes have 10 as their top bits, so the loop goes on removing until it
    // has taken a byte that is not one. For "é" (C3 A9) it drops A9, goes on, drops C3 and stops;
    // an ASCII letter stops it at once.
    const unsigned char c = static_cast<unsigned char>(s.back());
    s.pop_back();
    if ((c & 0xC0) != 0x80) break;
  }
}

// What a proposed wish asks, in a few plain words: "beside Leo on the front row of the Bus", "not in
// the Red taxi", "on the front left seat of the bus", "alone in their area".
std::string ProposalWhat(const Json& level, const PeopleTable& people, const nlohmann::json& p) {
  // The phrase is put together from up to four parts in a fixed order: passengers, seats, areas,
  // alone. NotNextTo turns the first three into their negative form; the other types share the
  // positive one.
  const std::string type = p.value("wishType", "");
  const bool apart = type == "NotNextTo";
  std::vector<std::string> parts;
  std::string names;
  for (const auto& c : p.value("targetCharacters", nlohmann::json::array()))
    if (c.is_string())
      names += (names.empty() ? "" : " or ") + PassengerName(level, people, c.get<std::string>());
  if (!names.empty()) parts.push_back((apart ? "not beside " : "beside ") + names);
  const nlohmann::json seats = p.value("targetSeats", nlohmann::json::array());
  if (seats.size() == 1 && seats[0].is_string()) {
    parts.push_back((apart ? "not on " : "on ") + SeatName(level, seats[0].get<std::string>()));
  } else if (!seats.empty()) {
    // A whole row or side of one area, as Candidates makes them.
    std::set<int> rows, cols;
    // The seats come as bare ids, so their area, rows and columns have to be found by searching
    // the level's areas.
    std::string areaId;
    int lastRow = 0, lastCol = 0;
    bool park = false;
    for (const Json& a : List(level, "areas"))
      for (const Json& s : List(a, "seats"))
        for (const auto& t : seats)
          if (t.is_string() && s.value("id", "") == t.get<std::string>()) {
            // Sets are used because only the number of different rows and columns matters: one row
            // with several columns is a row, one column with several rows is a side.
            rows.insert(s.value("row", 0));
            cols.insert(s.value("col", 0));
            areaId = a.value("id", "");
            park = a.value("look", "") == "zone";
            for (const Json& all : List(a, "seats")) {
              lastRow = std::max(lastRow, all.value("row", 0));
              lastCol = std::max(lastCol, all.value("col", 0));
            }
          }
    // A single row is tested before a single column. Seats at (0,0) and (0,1) give rows {0} and so
    // "front row", or "top row" in a park; seats at (0,0) and (1,0) give two rows and columns {0},
    // so "left side". Seats spread over several rows and columns keep the plain word "seats".
    std::string group = "seats";
    if (rows.size() == 1)
      group = *rows.begin() == 0 ? (park ? "top row" : "front row") : park ? "bottom row" : "back row";
    else if (cols.size() == 1)
      group = *cols.begin() == 0 ? "left side" : "right side";
    parts.push_back((apart ? "off the " : "on the ") + group + " of the " + AreaName(level, areaId));
  }
  for (const auto& a : p.value("targetAreas", nlohmann::json::array()))
    if (a.is_string())
      parts.push_back((apart ? "not in the " : "in the ") + AreaName(level, a.get<std::string>()));
  if (type == "Alone") parts.push_back("alone in their area");
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : " ") + part;
  // A proposal without targets that is not Alone would leave the phrase empty, so the general
  // words for its type stand in.
  return out.empty() ? WishTypeWords(type) : out;
}

}  // namespace

eng::Ref<EditorTools> EditorTools::Instance;

// Gives each area button a distinct object name: look "taxi" with variant "red" makes
// EditorLook_taxi_red, and a look without a variant gets no trailing underscore.
std::string LookButtonName(const std::string& look, const std::string& variant) {
  return "EditorLook_" + look + (variant.empty() ? "" : "_" + variant);
}

void EditorTools::Awake() { eng::RegisterInstance(Instance, this, eng::InstanceStyle::Latest); }

// Null when the controller is gone or holds no session, which the handlers test before they touch
// the level. The pointer is borrowed from the controller's shared_ptr, so fetch it again in each
// call instead of storing it.
EditorSession* SessionOf(const eng::Ref<EditorController>& c) {
  EditorController* controller = c.Get();
  return controller && controller->session ? controller->session.get() : nullptr;
}

// Sends one operation to the session. A refusal puts the session's error in the status line, which
// is why callers clear the status before calling Do and write their success message only after it
// returned true: clearing afterwards would wipe the error. Without a session it returns false and
// leaves `answer` untouched.
bool EditorTools::Do(const nlohmann::json& op, nlohmann::json* answer) {
  EditorSession* session = SessionOf(controller);
  if (!session) return false;
  nlohmann::json got;
  std::string error;
  const bool ok = session->Apply(op, got, error);
  if (!ok) Say(error);
  // Copied on failure too, so callers read the answer only after a true result.
  if (answer) *answer = got;
  // The board and the panel's text are shown again even after a refusal, so the screen follows the
  // session and not what the designer tried.
  if (EditorController* c = controller.Get()) c->Show();
  return ok;
}

// ---- the toolbar

eng::Button* EditorTools::AddButton(eng::GameObject* parent, const std::string& name,
                                    const std::string& label, eng::Vec2 at, eng::Vec2 size, bool top,
                                    void (EditorTools::*action)()) {
  eng::Button* b = eng::UiFactory::MakeButton(parent, name, label, {}, size, 30);
  if (!b) return nullptr;
  auto* rect = b->gameObject().GetComponent<eng::RectTransform>();
  // `at` is measured from the top left corner downwards when `top` is set, from the bottom left
  // upwards otherwise. The layout's y axis points up, so a toolbar button at y 94 is placed at -94
  // from the top edge.
  rect->Place(top ? eng::Vec2{0, 1} : eng::Vec2{0, 0}, {at.x, top ? -at.y : at.y}, size);
  if (auto* image = b->gameObject().GetComponent<eng::Image>()) image->color = eng::Color::Hex(0x4a6fa5);
  // The member function pointer is captured by value, which lets one helper serve the buttons that
  // need no argument. Area and wish type buttons carry an argument and bind their own lambdas.
  clicks_.push_back(b->onClick.AddListener([this, action] { (this->*action)(); }, this));
  return b;
}

eng::GameObject* EditorTools::AddBar(eng::GameObject* canvas, const std::string& name) {
  eng::RectTransform* rect = eng::UiFactory::MakeRect(canvas, name);
  // Bars lie on top of one another at the bottom edge, which works because OpenBarOf shows one at
  // a time. The height leaves room for two rows of 84: the lower one at y 6, the upper one at y
  // 100, ending at 184.
  rect->Place({0, 0}, {0, 0}, {eng::Canvas::kReferenceWidth, 200});
  return &rect->gameObject();
}

void EditorTools::BuildToolbar(eng::GameObject* canvas) {
  using B = EditorTools;
  // Two rows along the top.
  struct Tool {
    const char* name;
    const char* label;
    void (B::*action)();
  };
  // The first string is the object's name, the second what the button reads; the two can differ,
  // as EditorPieces reads "Scenery".
  const Tool row1[] = {{"EditorUndo", "Undo", &B::Undo},        {"EditorRedo", "Redo", &B::Redo},
                       {"EditorAreas", "Areas", &B::ShowAreas}, {"EditorPeople", "People", &B::ShowPeople},
                       {"EditorWish", "Wish", &B::StartWish},   {"EditorUnique", "Unique", &B::MakeUnique},
                       {"EditorDelete", "Delete", &B::Delete},  {"EditorPieces", "Scenery", &B::ShowPieces}};
  const Tool row2[] = {
      {"EditorSeats", "Seats", &B::ShowSeats},          {"EditorRename", "Rename", &B::Rename},
      {"EditorVariant", "Colour", &B::NextVariant},     {"EditorLevel", "Level", &B::ShowLevel},
      {"EditorFiles", "Files", &B::ShowFiles},          {"EditorSave", "Save", &B::Save},
      {"EditorAddToOrder", "To order", &B::AddToOrder}, {"EditorPlay", "Play", &B::Play}};
  // The width is split evenly by the number of entries, so adding a button narrows the others.
  // Each one is 8 narrower than its share and starts 4 in, which leaves a gap of 8 between
  // neighbours.
  const float w = eng::Canvas::kReferenceWidth / static_cast<float>(std::size(row1));
  for (size_t i = 0; i < std::size(row1); ++i)
    AddButton(canvas, row1[i].name, row1[i].label, {w * float(i) + 4, 4}, {w - 8, 84}, true, row1[i].action);
  // The second row starts at 94, since the first ends at 4 + 84 = 88, and itself ends at 178, just
  // above the 184 where LayOutTop starts stacking text. A taller or third row means moving that
  // start as well.
  const float w2 = eng::Canvas::kReferenceWidth / static_cast<float>(std::size(row2));
  for (size_t i = 0; i < std::size(row2); ++i)
    AddButton(canvas, row2[i].name, row2[i].label, {w2 * float(i) + 4, 94}, {w2 - 8, 84}, true,
              row2[i].action);

  // The status line under the toolbar.
  eng::Text* status = eng::UiFactory::MakeText(canvas, "EditorStatus", "", 30, eng::Color::Hex(0x2d2240),
                                               eng::TextAlign::Left);
  // Not placed here: its height depends on what it says, so LayOutTop positions it whenever
  // Refresh has written the text.
  statusText_ = status;

  // The bars along the bottom, one open at a time.
  eng::GameObject* areas = AddBar(canvas, "EditorAreasBar");
  {
    const auto& looks = AreaLooks();
    const float bw = eng::Canvas::kReferenceWidth / 4;
    // Four columns and two rows: looks 0 to 3 sit in the upper row, the later ones in the lower.
    // The grid holds eight; a ninth would get column 0 of the lower row and cover the fifth.
    for (size_t i = 0; i < looks.size(); ++i) {
      // Copies, because the click handler below outlives this loop and captures them by value.
      const std::string look = looks[i].look, variant = looks[i].variant;
      eng::Button* b = eng::UiFactory::MakeButton(areas, LookButtonName(look, variant),
                                                  LookName(look, variant), {}, {bw - 8, 84}, 28);
      b->gameObject().GetComponent<eng::RectTransform>()->Place(
          {0, 0}, {bw * float(i % 4) + 4, i < 4 ? 100.f : 6.f}, {bw - 8, 84});
      b->gameObject().GetComponent<eng::Image>()->color = eng::Color::Hex(0x6a8f5a);
      clicks_.push_back(b->onClick.AddListener([this, look, variant] { AddArea(look, variant); }, this));
    }
  }
  bars_.push_back({Bar::Areas, areas});

  eng::GameObject* people = AddBar(canvas, "EditorPeopleBar");
  AddButton(people, "EditorPersonPrev", "<", {4, 100}, {140, 84}, false, &B::PersonPrev);
  eng::Text* person = eng::UiFactory::MakeText(people, "EditorPersonName", "", 34, eng::Color::Hex(0x3b2f4a));
  person->rectTransform()->Place({0, 0}, {150, 100}, {420, 84});
  personLabel_ = person;
  AddButton(people, "EditorPersonNext", ">", {576, 100}, {140, 84}, false, &B::PersonNext);
  AddButton(people, "EditorPersonAdd", "Add", {740, 100}, {336, 84}, false, &B::AddPerson);
  // The selected passenger's reaction lines, typed.
  AddButton(people, "EditorHappyLine", "Happy line", {4, 6}, {532, 84}, false, &B::EditHappyLine);
  AddButton(people, "EditorUnhappyLine", "Unhappy line", {544, 6}, {532, 84}, false, &B::EditUnhappyLine);
  bars_.push_back({Bar::People, people});

  eng::GameObject* wish = AddBar(canvas, "EditorWishBar");
  {
    // In the order of kWishTypes. The type Special is presented to the designer as "Anywhere".
    const char* labels[] = {"Next to", "Not next to", "Next to all", "Alone", "Anywhere"};
    const float bw = eng::Canvas::kReferenceWidth / 5;
    for (size_t i = 0; i < std::size(kWishTypes); ++i) {
      const std::string type = kWishTypes[i];
      eng::Button* b =
          eng::UiFactory::MakeButton(wish, std::string("EditorWish") + type, labels[i], {}, {bw - 8, 84}, 28);
      b->gameObject().GetComponent<eng::RectTransform>()->Place({0, 0}, {bw * float(i) + 4, 100},
                                                                {bw - 8, 84});
      b->gameObject().GetComponent<eng::Image>()->color = eng::Color::Hex(0x8a5a9f);
      // The image is kept beside its type so that ShowHighlights can colour the button of the
      // draft's current type differently from the rest.
      wishTypeButtons_.push_back({type, b->gameObject().GetComponent<eng::Image>()});
      clicks_.push_back(b->onClick.AddListener([this, type] { SetWishType(type); }, this));
    }
    const Tool row[] = {{"EditorWishReword", "Reword", &B::Reword},
                        {"EditorWishEdit", "Edit text", &B::EditDescription},
                        {"EditorWishDone", "Done", &B::WishDone},
                        {"EditorWishCancel", "Cancel", &B::WishCancel},
                        {"EditorWishRemove", "Remove", &B::WishRemove}};
    for (size_t i = 0; i < std::size(row); ++i)
      AddButton(wish, row[i].name, row[i].label, {bw * float(i) + 4, 6}, {bw - 8, 84}, false, row[i].action);
  }
  bars_.push_back({Bar::Wish, wish});

  eng::GameObject* proposal = AddBar(canvas, "EditorProposalBar");
  AddButton(proposal, "EditorAccept", "Accept", {200, 20}, {300, 100}, false, &B::Accept);
  AddButton(proposal, "EditorReject", "Reject", {580, 20}, {300, 100}, false, &B::Reject);
  bars_.push_back({Bar::Proposal, proposal});

  eng::GameObject* level = AddBar(canvas, "EditorLevelBar");
  AddButton(level, "EditorTimeMinus", "-5 s", {4, 100}, {170, 84}, false, &B::TimeMinus);
  eng::Text* time = eng::UiFactory::MakeText(level, "EditorTimeLabel", "", 30, eng::Color::Hex(0x3b2f4a));
  time->rectTransform()->Place({0, 0}, {180, 100}, {260, 84});
  timeLabel_ = time;
  AddButton(level, "EditorTimePlus", "+5 s", {446, 100}, {170, 84}, false, &B::TimePlus);
  AddButton(level, "EditorTimeSuggested", "Suggested", {622, 100}, {220, 84}, false, &B::TimeSuggested);
  AddButton(level, "EditorTimeUntimed", "No limit", {848, 100}, {228, 84}, false, &B::TimeUntimed);
  AddButton(level, "EditorMusic", "Music", {4, 6}, {260, 84}, false, &B::NextMusic);
  eng::Text* music = eng::UiFactory::MakeText(level, "EditorMusicLabel", "", 30, eng::Color::Hex(0x3b2f4a));
  music->rectTransform()->Place({0, 0}, {270, 6}, {330, 84});
  musicLabel_ = music;
  AddButton(level, "EditorLevelId", "Level id", {622, 6}, {454, 84}, false, &B::EditLevelId);
  bars_.push_back({Bar::Level, level});

  eng::GameObject* files = AddBar(canvas, "EditorFilesBar");
  AddButton(files, "EditorFilePrev", "<", {4, 100}, {140, 84}, false, &B::FilePrev);
  eng::Text* file = eng::UiFactory::MakeText(files, "EditorFileName", "", 30, eng::Color::Hex(0x3b2f4a));
  file->rectTransform()->Place({0, 0}, {150, 100}, {560, 84});
  fileLabel_ = file;
  AddButton(files, "EditorFileNext", ">", {716, 100}, {140, 84}, false, &B::FileNext);
  AddButton(files, "EditorOpen", "Open", {862, 100}, {214, 84}, false, &B::OpenFile);
  AddButton(files, "EditorNew", "New level", {4, 6}, {300, 84}, false, &B::NewLevel);
  AddButton(files, "EditorRecover", "Recover", {312, 6}, {300, 84}, false, &B::Recover);
  bars_.push_back({Bar::Files, files});

  eng::GameObject* pieces = AddBar(canvas, "EditorPiecesBar");
  {
    const Tool top[] = {{"EditorPiecePrev", "<", &B::PiecePrev},
                        {"EditorPieceNext", ">", &B::PieceNext},
                        {"EditorPieceField", "Field", &B::NextPieceField},
                        {"EditorPieceEdit", "Edit", &B::EditPieceField}};
    const Tool bottom[] = {{"EditorAddProp", "Add prop", &B::AddProp},
                           {"EditorAddSetPiece", "Set piece", &B::AddSetPiece},
                           {"EditorPieceRemove", "Remove", &B::RemovePiece}};
    const float bw = eng::Canvas::kReferenceWidth / 4;
    for (size_t i = 0; i < std::size(top); ++i)
      AddButton(pieces, top[i].name, top[i].label, {bw * float(i) + 4, 100}, {bw - 8, 84}, false,
                top[i].action);
    const float cw = eng::Canvas::kReferenceWidth / 3;
    for (size_t i = 0; i < std::size(bottom); ++i)
      AddButton(pieces, bottom[i].name, bottom[i].label, {cw * float(i) + 4, 6}, {cw - 8, 84}, false,
                bottom[i].action);
  }
  bars_.push_back({Bar::Pieces, pieces});

  // The seat tool: while its bar is open, taps on an area's grid take seats away and put them back.
  eng::GameObject* seats = AddBar(canvas, "EditorSeatsBar");
  eng::Text* seatsHelp = eng::UiFactory::MakeText(
      seats, "EditorSeatsHelp", "Tap a seat to take it away, an empty cell of its area to put it back", 30,
      eng::Color::Hex(0x3b2f4a));
  seatsHelp->rectTransform()->Place({0, 0}, {16, 100}, {eng::Canvas::kReferenceWidth - 32, 84});
  AddButton(seats, "EditorSeatsDone", "Done with seats", {240, 6}, {600, 84}, false, &B::SeatsDone);
  bars_.push_back({Bar::Seats, seats});

  // Must come last: it hides the bars just built, and the Refresh inside it fills the labels,
  // whose references have to be set by then.
  OpenBarOf(Bar::None);
}

void EditorTools::OpenBarOf(Bar bar) {
  // Set before Refresh runs, because the status line is chosen by the open bar. Bar::None matches
  // no entry, so it hides them all. Since this ends in a Refresh, handlers that finish by opening
  // or closing a bar need no call of their own.
  bar_ = bar;
  for (auto& [which, object] : bars_)
    if (eng::GameObject* go = object.Get()) go->SetActive(which == bar);
  Refresh();
}

// Gives an empty name when there are no files or the index is past the end. The reference points
// into files_, so it does not survive the next ShowFiles, which rebuilds that list.
const std::string& EditorTools::FileChoice() const {
  static const std::string none;
  return file_ < files_.size() ? files_[file_] : none;
}

// Writes the labels and the status line anew from the level, the selection, the draft and the
// status text, without changing the level. Call it after changing any of these outside OpenBarOf,
// or the screen keeps the old words.
void EditorTools::Refresh() {
  EditorSession* session = SessionOf(controller);
  if (!session) return;
  const Json& level = session->Editor().Level();
  const PeopleTable& people = session->Editor().People();
  if (eng::Text* t = personLabel_.Get()) {
    // The index is checked on every use because an empty people table has no valid one.
    const PersonDef* p = person_ < people.people.size() ? &people.people[person_] : nullptr;
    t->text = p ? p->name + " (" + p->id + ")" : "no people";
  }
  if (eng::Text* t = timeLabel_.Get()) {
    // A missing limit counts as -1, and any negative value reads as no limit. The cast cuts
    // fractions: 42.7 is shown as "42 s".
    const double limit = level.value("timeLimit", -1.0);
    t->text = limit < 0 ? "No limit" : eng::Str(static_cast<int>(limit), " s");
  }
  if (eng::Text* t = musicLabel_.Get()) {
    const std::string music = level.value("music", std::string());
    t->text = music.empty() ? "No music" : music;
  }
  if (eng::Text* t = fileLabel_.Get()) t->text = files_.empty() ? "no level files" : FileChoice();
  // The line is picked by precedence. Text being typed wins over everything, then the wish,
  // scenery and proposal bars show their own content, with the last status below it for the first
  // two. The hints about the selection or an empty level appear only when there is no status to
  // show.
  std::string line = status_;
  if (!field_.empty())
    line = "Typing the " + (field_ == "levelId" ? std::string("level id") : field_) + ": " + fieldText_ +
           "|  (Enter keeps, Esc drops)";
  else if (bar_ == Bar::Wish)
    line = DraftLine() + (status_.empty() ? "" : "\n" + status_);
  else if (bar_ == Bar::Pieces)
    line = PieceLine() + (status_.empty() ? "" : "\n" + status_);
  else if (bar_ == Bar::Proposal && !level.is_null()) {
    // Can be null although the bar is open, for instance once the proposal has been answered; the
    // line then stays the plain status.
    const nlohmann::json& p = session->Editor().proposal;
    if (!p.is_null()) {
      // Words a count that may have been cut off: (false, 1) gives "1 way", (false, 3) gives "3
      // ways" and (true, 1) gives "more than 1 ways", since a cut count never stands for exactly
      // one.
      auto ways = [](bool more, int n) {
        return eng::Str(more ? "more than " : "", n, !more && n == 1 ? " way" : " ways");
      };
      const bool replaces = p.contains("replaces");
      const std::string who = PassengerName(level, people, p.value("character", ""));
      bool binding = false;  // a wish in the level binds someone (an "anywhere" wish binds nobody)
      for (const Json& r : List(level, "requirements"))
        binding = binding || r.value("wishType", "") != "Special";
      const int before = p.value("bindingBefore", 0), after = p.value("bindingSeatings", 0);
      // Only a first wish can trigger the explanation, as it brings one more passenger into the
      // count. Going from 2 ways to 6 sets it, and so does a count that was cut off; a replacement
      // does not.
      const bool rises = !replaces && (p.value("bindingMore", false) || after > before);
      const std::string now =
          !binding
              ? "no wish binds anyone yet"
              : "now " + ways(p.value("bindingBeforeMore", false), before) +
                    (rises ? "; a first wish adds a passenger to seat, so the count can rise before it falls"
                           : "");
      line = eng::Str(
          replaces ? "Proposed for " + who + ", in place of their wish \"" + p.value("replacing", "") + "\": "
                   : "Proposed a first wish for " + who + ": ",
          ProposalWhat(level, people, p), ", \"", p.value("description", ""), "\"\nIt leaves ",
          ways(p.value("bindingMore", false), after), " to seat the passengers with wishes (", now, "). ",
          replaces ? "Accept replaces their wish, Reject keeps it" : "Accept adds it, Reject drops it");
    }
  } else if (line.empty() && selection_.kind == "passenger")
    line = "Selected " + PassengerName(level, people, selection_.id) +
           ": drag to move, Wish gives a wish, Delete removes";
  else if (line.empty() && List(level, "areas").empty() && List(level, "characters").empty())
    line = "A new level: Areas puts a taxi, bus, train or park on the board, People adds passengers";
  else if (line.empty() && selection_.kind == "area")
    line = "Selected " + AreaName(level, selection_.id) +
           ": drag to move, Seats to take seats away or put them back, Rename, Colour, Delete";
  if (eng::Text* t = statusText_.Get()) t->text = line;
  // Has to follow the text, because the heights it stacks come from the wrapped text just set.
  LayOutTop();
  // A board drawn this frame starts its outlines hidden when it first runs (next frame): the
  // highlights go on after that.
  highlightFrames_ = 2;
}

// Lights up what the current mode is about: with the wish bar open the draft's targets, otherwise
// the selected passenger or area. It sets each passenger and seat on or off rather than only
// switching new ones on, so earlier highlights go out without extra bookkeeping. With no board
// drawn only the wish type buttons are coloured.
void EditorTools::ShowHighlights() {
  for (auto& [type, image] : wishTypeButtons_)
    if (eng::Image* i = image.Get())
      i->color = type == draft_.type ? eng::Color::Hex(0xd9304f) : eng::Color::Hex(0x8a5a9f);
  EditorController* c = controller.Get();
  LevelIds* ids = c ? c->DrawnIds() : nullptr;
  if (!ids) return;
  const bool wish = bar_ == Bar::Wish;
  // The game's white outline does not show on the editor's pale ground: the editor's outlines are red.
  auto tint = [](const std::vector<eng::Ref<SpriteOutlineToggle>>& toggles) {
    for (const auto& t : toggles)
      if (t && t->spriteRenderer)
        t->spriteRenderer->material().SetColor("_OutlineColor", eng::Color::Hex(0xd9304f));
  };
  auto has = [](const std::vector<std::string>& list, const std::string& id) {
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  for (const auto& [id, ref] : ids->index.characters)
    if (CharacterController* ch = ref.Get()) {
      tint(ch->outlineToggles);
      ch->SetHighlight(wish ? has(draft_.characters, id)
                            : selection_.kind == "passenger" && selection_.id == id);
    }
  for (const auto& [id, ref] : ids->index.seats) {
    SeatController* seat = ref.Get();
    // Areas are shown through their seats: a seat lights up when it is a target itself, or when
    // the area it belongs to is a target or selected. Seats hold their area's controller and not
    // its id, hence the lookup back through the index.
    if (!seat) continue;
    tint(seat->outlineToggles);
    const std::string area = seat->areaController ? ids->index.IdOf(seat->areaController.Get()) : "";
    seat->SetHighlight(wish ? has(draft_.seats, id) || has(draft_.areas, area)
                            : selection_.kind == "area" && selection_.id == area);
  }
}

void EditorTools::LayOutTop() {
  constexpr float kTop = 184, kWidth = eng::Canvas::kReferenceWidth - 32;
  // Running distance from the top edge. Each text that is not empty moves it down by its height
  // and a gap of 8: a status 70 high puts the panel text at 184 + 70 + 8 = 262. An empty text
  // takes neither height nor gap, so nothing is left open where it would be.
  float y = kTop;
  auto stack = [&](eng::Text* t) {
    if (!t) return;
    t->rectTransform()->Place({0, 1}, {16, -y}, {kWidth, 1});  // the width it wraps at
    // The height can be asked for only after the first Place has fixed the width, since the
    // wrapping decides it. The second Place then applies the real height.
    const float h = t->text.empty() ? 0.f : t->preferredHeight();
    t->rectTransform()->Place({0, 1}, {16, -y}, {kWidth, h});
    if (h > 0) y += h + 8;
  };
  stack(statusText_.Get());
  EditorController* c = controller.Get();
  stack(c ? c->panelText.Get() : nullptr);
  // The backing starts 4 above the first text and reaches 4 below the final y, so it grows and
  // shrinks with the two texts in front of it.
  if (eng::Image* back = panelBack.Get())
    back->rectTransform()->Place({0, 1}, {0, -(kTop - 4)}, {eng::Canvas::kReferenceWidth, y - kTop + 8});
}

nlohmann::json EditorTools::Describe() const {
  // Indexed by the number of the Bar value, so the names must follow the order in which Bar
  // declares its values. A bar inserted in the middle of the enum needs its name at the same place
  // here.
  static const char* const bars[] = {"",      "areas", "people", "wish", "proposal",
                                     "level", "files", "pieces", "seats"};
  nlohmann::json j;
  j["selected"] = {{"kind", selection_.kind}, {"id", selection_.id}};
  j["bar"] = bars[static_cast<int>(bar_)];
  j["draft"] = {{"character", draft_.character},    {"index", draft_.index},
                {"wishType", draft_.type},          {"targetCharacters", draft_.characters},
                {"targetSeats", draft_.seats},      {"targetAreas", draft_.areas},
                {"description", draft_.description}};
  j["field"] = field_;
  j["fieldText"] = fieldText_;
  // Reports the full line as displayed, with hints, draft or typing included, and falls back to
  // the bare status text when the text object is not there.
  j["status"] = statusText_ ? statusText_->text : status_;
  j["file"] = FileChoice();
  j["dragging"] = dragging_;
  return j;
}

// ---- the pointer

void EditorTools::Update() {
  // Handled before the camera is looked up, so typing goes on in a frame without a main camera.
  if (!eng::Input::typedText().empty()) Type(eng::Input::typedText());
  // Refresh sets this to 2, so the highlights are applied in two updates running. If the first
  // comes before a new board has had its own first run, the second puts them on again.
  if (highlightFrames_ > 0) {
    --highlightFrames_;
    ShowHighlights();
  }
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  const eng::Vec2 screen = eng::Input::pointerPosition();
  const eng::Vec2 at = cam->ScreenToWorldPoint(eng::Vec3(screen)).xy();
  // Only a press that starts off the UI sets pressed_, and the two checks below require it. A
  // click on a button therefore never reaches the board beneath, while a drag begun on the board
  // can still end over the UI.
  if (eng::Input::GetPointerDown() && !eng::EventSystem::IsPointerOverUI(screen)) PointerDown(at);
  if (pressed_ && eng::Input::GetPointer()) PointerMove(at);
  if (pressed_ && eng::Input::GetPointerUp()) PointerUp(at);
}

// Finds the passenger under a point from the level's data, not from the drawn objects. The box is
// one unit wide and runs from 0.1 below the position to 1.25 above it, because the position is at
// the feet: one standing at (2, -6.2) is hit for x from 1.5 to 2.5 and y from -6.3 to -4.95.
std::string EditorTools::PassengerAt(eng::Vec2 p) const {
  EditorSession* session = SessionOf(controller);
  if (!session) return "";
  const Json& level = session->Editor().Level();
  const Json& list = List(level, "characters");
  for (size_t i = list.size(); i-- > 0;) {  // the last drawn is on top
    eng::Vec2 at;
    if (!PositionOf(list[i], at)) continue;
    if (std::fabs(p.x - at.x) <= 0.5f && p.y >= at.y - 0.1f && p.y <= at.y + 1.25f)
      return list[i].value("id", "");
  }
  return "";
}

std::string EditorTools::AreaAt(eng::Vec2 p) const {
  EditorSession* session = SessionOf(controller);
  if (!session) return "";
  const Json& list = List(session->Editor().Level(), "areas");
  // Walks backwards so that, where areas overlap, the later one in the list is found. The box is
  // the look's size centred on the position; an area with an unknown look or a bad position is
  // passed over.
  for (size_t i = list.size(); i-- > 0;) {
    eng::Vec2 at;
    const AreaLookShape* shape = Shape(list[i].value("look", ""));
    if (!shape || !PositionOf(list[i], at)) continue;
    if (std::fabs(p.x - at.x) <= shape->size.x / 2 && std::fabs(p.y - at.y) <= shape->size.y / 2)
      return list[i].value("id", "");
  }
  return "";
}

// Finds the grid cell under a point whether or not it holds a seat, which lets the seat tool put
// seats back. True with an empty seatId means an empty cell; on false the outputs keep their old
// values.
bool EditorTools::CellAt(eng::Vec2 p, std::string& areaId, int& row, int& col, std::string& seatId) const {
  static const LevelLayoutRules rules;
  EditorSession* session = SessionOf(controller);
  if (!session) return false;
  for (const Json& area : List(session->Editor().Level(), "areas")) {
    eng::Vec2 at;
    const AreaLookShape* shape = Shape(area.value("look", ""));
    if (!shape || !PositionOf(area, at)) continue;
    for (int r = 0; r < shape->rows; ++r)
      for (int c = 0; c < shape->cols; ++c) {
        // Columns go right from the area's first spot and rows go down, hence the minus for y. If
        // the spacing were 1, row 1, column 0 would lie one unit straight below spot00. Each cell
        // reaches half a spacing to every side, so neighbours meet without a gap.
        const float x = at.x + shape->spot00.x + rules.seatSpacing * static_cast<float>(c);
        const float y = at.y + shape->spot00.y - rules.seatSpacing * static_cast<float>(r);
        if (std::fabs(p.x - x) > rules.seatSpacing / 2 || std::fabs(p.y - y) > rules.seatSpacing / 2)
          continue;
        areaId = area.value("id", "");
        row = r;
        col = c;
        // Cleared first so that an id from the caller's variable cannot pass for a seat in an
        // empty cell.
        seatId.clear();
        // The default of -1 keeps a seat that lacks its row or column from matching cell 0.
        for (const Json& s : List(area, "seats"))
          if (s.value("row", -1) == r && s.value("col", -1) == c) seatId = s.value("id", "");
        return true;
      }
  }
  return false;
}

// Null when no board is drawn or the id is not on it, for example when the level could not be
// built. It is looked up on each move and not stored, because showing the level again can replace
// the board's objects.
eng::Transform* EditorTools::DrawnObject(const std::string& kind, const std::string& id) const {
  EditorController* c = controller.Get();
  LevelIds* ids = c ? c->DrawnIds() : nullptr;
  if (!ids) return nullptr;
  if (kind == "area")
    if (AreaController* a = ids->index.Area(id)) return &a->transform();
  if (kind == "passenger")
    if (CharacterController* ch = ids->index.Character(id)) return &ch->transform();
  return nullptr;
}

void EditorTools::PointerDown(eng::Vec2 p) {
  if (!SessionOf(controller)) return;
  // Set even when nothing is under the pointer: the release still has to reach TapBoard, which
  // clears the selection for a tap on empty ground.
  pressed_ = true;
  dragging_ = false;
  pressAt_ = p;
  grabbed_ = {};
  if (bar_ == Bar::Wish) return;  // taps pick targets; nothing moves
  // Passengers are tried before areas, so one standing on an area can be picked up without taking
  // the area along.
  std::string id = PassengerAt(p);
  if (!id.empty()) {
    grabbed_ = {"passenger", id};
  } else if (!(id = AreaAt(p)).empty()) {
    grabbed_ = {"area", id};
  }
  if (grabbed_.kind.empty()) return;
  // The item's own position is remembered and not the pointer's, so a drag moves it by the
  // distance travelled. Grabbing an area near its edge does not make its centre jump to the
  // finger.
  const Json& level = SessionOf(controller)->Editor().Level();
  for (const Json& item : List(level, grabbed_.kind == "area" ? "areas" : "characters"))
    if (item.value("id", "") == grabbed_.id) PositionOf(item, grabbedFrom_);
}

void EditorTools::PointerMove(eng::Vec2 p) {
  // With nothing grabbed, dragging_ stays false, so the release counts as a tap however far the
  // pointer went. That covers empty ground and the whole wish mode.
  if (grabbed_.kind.empty()) return;
  const eng::Vec2 d = p - pressAt_;
  // The threshold is applied only until the drag starts: a move of (0.15, 0.1) is 0.18 long and
  // still a tap, (0.2, 0.1) is 0.22 and starts one. After that, returning to the start remains a
  // drag and does not turn into a tap.
  if (!dragging_ && std::hypot(d.x, d.y) < kDragStart) return;
  dragging_ = true;
  // Only the drawn object moves while the finger is down: the level changes once, on release.
  if (eng::Transform* t = DrawnObject(grabbed_.kind, grabbed_.id)) {
    // Depth is left as the board set it; only x and y follow the finger.
    const eng::Vec3 now = t->localPosition();
    t->SetLocalPosition({grabbedFrom_.x + d.x, grabbedFrom_.y + d.y, now.z});
  }
}

// Ends the press as either a drop or a tap. A drop computes the position once more from the start
// and the total distance, so it does not depend on whether a drawn object was there to follow the
// pointer.
void EditorTools::PointerUp(eng::Vec2 p) {
  pressed_ = false;
  if (dragging_) {
    dragging_ = false;
    static const LevelLayoutRules rules;
    const eng::Vec2 d = p - pressAt_;
    // The drawn object may be pulled past the edge while the finger is down; the limits of the
    // board apply here, before rounding, to what the level receives.
    const float x = std::clamp(grabbedFrom_.x + d.x, rules.boardMinX, rules.boardMaxX);
    const float y = std::clamp(grabbedFrom_.y + d.y, rules.boardMinY, rules.boardMaxY);
    selection_ = grabbed_;
    Say("");
    Do({{"op", grabbed_.kind == "area" ? "setArea" : "setPassenger"},
        {"id", grabbed_.id},
        {"position", {Round(x), Round(y)}}});
    Refresh();
    return;
  }
  TapBoard(p);
  Refresh();
}

// The first tap adds a target and the next tap on the same one removes it, so the list holds no
// duplicates and stays in the order of tapping. The suggested wording follows the new targets
// unless the designer wrote their own.
void EditorTools::ToggleTarget(std::vector<std::string>& list, const std::string& id) {
  auto it = std::find(list.begin(), list.end(), id);
  if (it == list.end())
    list.push_back(id);
  else
    list.erase(it);
  SuggestDescription();
}

// Handles a press that did not become a drag. In each mode a passenger comes before whatever is
// behind them; next come seats or cells, and last the area's whole body, since a seat always lies
// inside an area and would otherwise be unreachable.
void EditorTools::TapBoard(eng::Vec2 p) {
  std::string area, seat;
  int row = 0, col = 0;
  const bool cell = CellAt(p, area, row, col, seat);
  if (bar_ == Bar::Wish) {
    // These two types take no targets, so a tap explains that instead of collecting ids the wish
    // would not use.
    if (draft_.type == "Alone" || draft_.type == "Special") {
      Say("This wish has no targets: pick Next to, Not next to or Next to all to choose some");
      return;
    }
    const std::string who = PassengerAt(p);
    if (!who.empty()) {
      if (who == draft_.character)
        Say("A wish is about the others: tap another passenger");
      else
        ToggleTarget(draft_.characters, who);
      return;
    }
    // An empty cell is no target and falls through to the area test below, so tapping where a seat
    // was taken away picks the whole area.
    if (cell && !seat.empty()) {
      ToggleTarget(draft_.seats, seat);
      return;
    }
    const std::string areaId = AreaAt(p);
    if (!areaId.empty()) ToggleTarget(draft_.areas, areaId);
    return;
  }
  Say("");
  const std::string who = PassengerAt(p);
  if (!who.empty()) {
    selection_ = {"passenger", who};
    return;
  }
  if (cell && bar_ != Bar::Seats) {
    selection_ = {"area", area};  // selecting an area never changes its seats: that is the seat tool's
    return;
  }
  // Reached with a cell only while the seat tool is open. Selecting the area first makes its
  // remaining seats light up after the change.
  if (cell) {
    selection_ = {"area", area};
    nlohmann::json answer;
    // The answer's "seat" is null when the seat was removed and holds the new seat's id when one
    // was added, which is how the message knows which of the two happened.
    if (Do({{"op", "toggleSeat"}, {"area", area}, {"row", row}, {"col", col}}, &answer))
      Say(answer["seat"].is_null()
              ? "Seat taken away from " + AreaName(SessionOf(controller)->Editor().Level(), area)
              : "Seat added: " +
                    SeatName(SessionOf(controller)->Editor().Level(), answer["seat"].get<std::string>()));
    return;
  }
  const std::string areaId = AreaAt(p);
  // A tap on empty ground selects nothing, which also brings back the hints in the status line.
  selection_ = areaId.empty() ? Selection{} : Selection{"area", areaId};
}

void EditorTools::ShowSeats() {
  Say("");
  OpenBarOf(bar_ == Bar::Seats ? Bar::None : Bar::Seats);
}

void EditorTools::SeatsDone() {
  Say("");
  OpenBarOf(Bar::None);
}

// ---- typing

void EditorTools::Field(const std::string& what, const std::string& text) {
  // Opens the typing of one value. `what` is both the label in the status line and the key
  // KeepField uses to decide where the text goes, so a new kind of field needs a branch there. The
  // field starts with the current text, so the designer edits instead of starting over.
  field_ = what;
  fieldText_ = text;
  Refresh();
}

void EditorTools::Type(const std::string& text) {
  if (field_.empty()) return;
  // One frame's input can hold several characters, so they are taken in order. Enter and Esc end
  // the field and return, and whatever followed them in the same input is dropped.
  for (char c : text) {
    if (c == '\b') {
      PopCharacter(fieldText_);
    } else if (c == '\n' || c == '\r') {
      KeepField();
      return;
    } else if (c == '\x1b') {
      field_.clear();
      Say("Typing dropped");
      Refresh();
      return;
    } else if (static_cast<unsigned char>(c) >= 0x20 || (c & 0x80)) {
      // The limit counts bytes, so "é" uses two. It holds back only added text: a field opened
      // with something longer keeps it all, but takes nothing new until backspace has brought it
      // under 200.
      if (fieldText_.size() < 200) fieldText_ += c;
    }
  }
  Refresh();
}

void EditorTools::KeepField() {
  // Takes the name and empties field_ in one step, so typing is already over when the operation
  // below runs and Refresh writes the normal status line again. If the selection no longer suits
  // the field, the text is dropped.
  const std::string what = std::exchange(field_, std::string());
  if (what == "description") {
    draft_.description = fieldText_;
    // Marks the words as the designer's own, which stops SuggestDescription from replacing them
    // when targets change.
    draft_.written = true;
  } else if (what == "name" && selection_.kind == "area") {
    Do({{"op", "setArea"}, {"id", selection_.id}, {"name", fieldText_}});
  } else if ((what == "happy line" || what == "unhappy line") && selection_.kind == "passenger") {
    Do({{"op", "setPassenger"},
        {"id", selection_.id},
        {what == "happy line" ? "textSatisfaction" : "textUnsatisfied", fieldText_}});
  } else if (what == "levelId") {
    Do({{"op", "set"}, {"field", "levelId"}, {"value", fieldText_}});
  } else if (what == "piece") {
    KeepPieceField(fieldText_);
  }
  Refresh();
}

// ---- the buttons

void EditorTools::Undo() {
  Say("");
  if (Do({{"op", "undo"}})) Say("Undone");
  Refresh();
}

void EditorTools::Redo() {
  Say("");
  if (Do({{"op", "redo"}})) Say("Redone");
  Refresh();
}

void EditorTools::AddArea(const std::string& look, const std::string& variant) {
  EditorSession* session = SessionOf(controller);
  if (!session) return;
  // Side by side along the top of the board, clear of the panel over its top, then below.
  const size_t n = List(session->Editor().Level(), "areas").size();
  // The height of the look decides how far from the edge its centre goes; 2.2 stands in when the
  // look is unknown.
  const AreaLookShape* shape = Shape(look);
  const float half = shape ? shape->size.y / 2 : 2.2f;
  // Even counts go left, odd ones right. The first two areas have their top edge at 4.2, so a half
  // height of 2.2 puts the centre at 2.0. Later ones sit at -1.5, or higher if they are so tall
  // that they would pass -4.4: a half height of 3.5 gives -0.9. From the third on, areas can land
  // on each other and are meant to be dragged.
  const float x = n % 2 == 0 ? -2.f : 2.f;
  const float y = Round(n < 2 ? 4.2f - half : std::max(-4.4f + half, -1.5f));
  nlohmann::json op = {
      {"op", "addArea"}, {"look", look}, {"position", {x, y}}, {"name", LookName(look, variant)}};
  if (!variant.empty()) op["variant"] = variant;
  nlohmann::json answer;
  Say("");
  if (Do(op, &answer)) {
    // Selecting the new area lets Rename, Colour or Delete follow at once without a tap.
    selection_ = {"area", answer.value("id", "")};
    Say(LookName(look, variant) + " added with every seat: drag it into place; Seats takes seats away");
  }
  OpenBarOf(Bar::None);
}

void EditorTools::PersonPrev() {
  EditorSession* session = SessionOf(controller);
  const size_t n = session ? session->Editor().People().people.size() : 0;
  // Adds n before taking 1 away because the index is unsigned: from person 0 of 5, (0 + 5 - 1) % 5
  // gives 4, where 0 - 1 would wrap to a huge number first.
  if (n) person_ = (person_ + n - 1) % n;
  Refresh();
}

void EditorTools::PersonNext() {
  EditorSession* session = SessionOf(controller);
  const size_t n = session ? session->Editor().People().people.size() : 0;
  if (n) person_ = (person_ + 1) % n;
  Refresh();
}

void EditorTools::AddPerson() {
  EditorSession* session = SessionOf(controller);
  if (!session || person_ >= session->Editor().People().people.size()) return;
  static const LevelLayoutRules rules;
  // Along the street, left to right, two rows.
  const size_t n = List(session->Editor().Level(), "characters").size();
  // Eight places per row, 1.05 apart, and two rows in turn. The tenth passenger (n = 9) gets
  // column 1 of the upper row at -4.8; the seventeenth is back at the first one's starting place.
  const float x = rules.boardMinX + 0.5f + 1.05f * static_cast<float>(n % 8);
  const float y = n % 16 < 8 ? -6.2f : -4.8f;
  const PersonDef& person = session->Editor().People().people[person_];
  nlohmann::json answer;
  Say("");
  if (Do({{"op", "addPassenger"}, {"person", person.id}, {"position", {Round(x), Round(y)}}}, &answer)) {
    selection_ = {"passenger", answer.value("id", "")};
    Say(person.name + " is waiting on the street: drag to move, Wish to give a wish");
  }
  // Moves on to the next person even after a refusal, so repeated presses go through the whole
  // table. It also does the Refresh.
  PersonNext();
}

void EditorTools::StartWish() {
  EditorSession* session = SessionOf(controller);
  if (!session) return;
  // A second press of Wish closes the bar and gives up the draft.
  if (bar_ == Bar::Wish) {
    WishCancel();
    return;
  }
  if (selection_.kind != "passenger") {
    Say("Select a passenger first (tap one), then Wish");
    Refresh();
    return;
  }
  // Starts from a blank draft so that nothing of an earlier, cancelled one shows up. A negative
  // index means the passenger has no wish yet; WishDone and WishRemove both depend on that.
  draft_ = {};
  draft_.character = selection_.id;
  const Json& wishes = List(session->Editor().Level(), "requirements");
  for (size_t i = 0; i < wishes.size(); ++i) {
    if (wishes[i].value("character", "") != selection_.id) continue;
    // Position in the level's full list of requirements, not among this passenger's own, because
    // that is what setWish and removeWish take. Only the first wish found for the passenger is
    // edited.
    draft_.index = static_cast<long>(i);
    draft_.type = wishes[i].value("wishType", std::string("NextTo"));
    auto read = [&](const char* key, std::vector<std::string>& out) {
      for (const Json& t : List(wishes[i], key))
        if (t.is_string()) out.push_back(t.get<std::string>());
    };
    read("targetCharacters", draft_.characters);
    read("targetSeats", draft_.seats);
    read("targetAreas", draft_.areas);
    draft_.description = wishes[i].value("description", "");
    // The words saved with the wish count as written, so opening it and changing targets does not
    // alter them. Reword or a change of type lets suggestions in again.
    draft_.written = true;
    break;
  }
  if (draft_.index < 0) SuggestDescription();
  Say("");
  OpenBarOf(Bar::Wish);
}

void EditorTools::SetWishType(const std::string& type) {
  draft_.type = type;
  // Targets picked earlier would make no sense for these types. They are really removed from the
  // draft, so switching back to Next to starts with none.
  if (type == "Alone" || type == "Special")
    draft_.characters.clear(), draft_.seats.clear(), draft_.areas.clear();
  // Words written for the old type would contradict the new one, so they give way to a fresh
  // suggestion, even if the designer typed them.
  draft_.written = false;
  SuggestDescription();
  Refresh();
}

void EditorTools::SuggestDescription() {
  EditorSession* session = SessionOf(controller);
  // Leaves the description alone once it was typed or came from the level. Callers that want a new
  // wording reset `written` first.
  if (!session || draft_.written) return;
  draft_.description = SuggestWording(session->Editor().Level(), session->Editor().People(), draft_.type,
                                      draft_.characters, draft_.seats, draft_.areas, vary_);
}

void EditorTools::Reword() {
  // vary_ goes into SuggestWording as the number of the variation, so each press asks for another
  // wording of the same wish. It is not reset between drafts.
  ++vary_;
  draft_.written = false;
  SuggestDescription();
  Refresh();
}

void EditorTools::EditDescription() { Field("description", draft_.description); }

// Lists the targets after the words for the type: passengers, then seats, then areas, separated by
// commas. The parameters are JSON so that the draft's string lists convert on the call; entries
// that are not strings are skipped.
std::string EditorTools::TargetsLine(const std::string& type, const nlohmann::json& characters,
                                     const nlohmann::json& seats, const nlohmann::json& areas) const {
  EditorSession* session = SessionOf(controller);
  if (!session) return "";
  const Json& level = session->Editor().Level();
  std::string targets;
  auto add = [&](const std::string& name) { targets += (targets.empty() ? "" : ", ") + name; };
  for (const auto& c : characters)
    if (c.is_string()) add(PassengerName(level, session->Editor().People(), c.get<std::string>()));
  for (const auto& s : seats)
    if (s.is_string()) add(SeatName(level, s.get<std::string>()));
  for (const auto& a : areas)
    if (a.is_string()) add(AreaName(level, a.get<std::string>()));
  const bool needsTargets = type == "NextTo" || type == "NotNextTo" || type == "NextToAll";
  if (needsTargets && targets.empty()) return WishTypeWords(type) + " (no one and nothing picked yet)";
  return WishTypeWords(type) + (targets.empty() ? "" : " " + targets);
}

std::string EditorTools::DraftLine() const {
  EditorSession* session = SessionOf(controller);
  if (!session) return "";
  const bool targets = draft_.type != "Alone" && draft_.type != "Special";
  return eng::Str(PassengerName(session->Editor().Level(), session->Editor().People(), draft_.character),
                  "'s wish: ", TargetsLine(draft_.type, draft_.characters, draft_.seats, draft_.areas),
                  ", \"", draft_.description, "\"\n",
                  targets ? "Tap passengers, seats or areas to pick or drop targets; Done keeps the wish"
                          : "Done keeps the wish");
}

void EditorTools::WishDone() {
  // The session is not asked while a type that needs targets has none; the bar stays open with a
  // message that says what to do.
  const bool needsTargets =
      draft_.type == "NextTo" || draft_.type == "NotNextTo" || draft_.type == "NextToAll";
  if (needsTargets && draft_.characters.empty() && draft_.seats.empty() && draft_.areas.empty()) {
    Say("Pick at least one target first (tap a passenger, a seat or an area), or choose Alone or Anywhere");
    Refresh();
    return;
  }
  // All fields of the draft are sent, empty lists included, so the operation describes the whole
  // wish and not just what changed.
  nlohmann::json op = {{"op", draft_.index < 0 ? "addWish" : "setWish"},
                       {"wishType", draft_.type},
                       {"targetCharacters", draft_.characters},
                       {"targetSeats", draft_.seats},
                       {"targetAreas", draft_.areas},
                       {"description", draft_.description}};
  // A new wish is tied to its passenger by id, an existing one is found by its place in the list.
  if (draft_.index < 0)
    op["character"] = draft_.character;
  else
    op["index"] = draft_.index;
  Say("");
  // Only success closes the bar. After a refusal the draft stays as it was under the error, so it
  // can be corrected and kept with another press.
  if (Do(op)) {
    Say("Wish kept for " + PassengerName(SessionOf(controller)->Editor().Level(),
                                         SessionOf(controller)->Editor().People(), draft_.character));
    OpenBarOf(Bar::None);
  }
  Refresh();
}

void EditorTools::WishCancel() {
  // A description still being typed belongs to the draft, so the typing ends with it. Otherwise
  // later keys would go on into a field whose bar is closed. The draft itself is reset by the next
  // StartWish.
  field_.clear();
  Say("");
  OpenBarOf(Bar::None);
}

void EditorTools::WishRemove() {
  // A wish that was never kept has no index, so nothing is sent and the button just closes the
  // bar.
  if (draft_.index >= 0 && Do({{"op", "removeWish"}, {"index", draft_.index}})) Say("Wish removed");
  OpenBarOf(Bar::None);
}

void EditorTools::MakeUnique() {
  nlohmann::json op = {{"op", "makeUnique"}};
  // With a passenger selected the search is limited to them; with an area or nothing selected no
  // character is named. Success here only means that the search has started: its outcome arrives
  // later in SearchEnded.
  if (selection_.kind == "passenger") op["character"] = selection_.id;
  Say("");
  if (!Do(op)) {
    Refresh();
    return;
  }
  Say("Looking for the wish that cuts the count the most...");
  OpenBarOf(Bar::None);
}

// Shows how a search finished. A proposal opens the bar with Accept and Reject, finding nothing
// explains why, and a dropped search leaves the open bar as it is, because the designer was in the
// middle of an edit when it happened.
void EditorTools::SearchEnded(EditorSession::SearchEnd end) {
  switch (end) {
    case EditorSession::SearchEnd::Proposed:
      Say("");
      OpenBarOf(Bar::Proposal);
      break;
    case EditorSession::SearchEnd::NothingFound:
      Say(NothingFoundLine());
      OpenBarOf(Bar::None);
      break;
    case EditorSession::SearchEnd::Dropped:
      Say("The level changed while the proposal was worked out: press Unique again");
      Refresh();
      break;
    case EditorSession::SearchEnd::None:
      break;
  }
}

std::string EditorTools::NothingFoundLine() const {
  EditorSession* session = SessionOf(controller);
  // The reasons are read from the panel only when it belongs to the level as it stands; figures of
  // an older version could name the wrong cause. They are tested from the most basic one up: does
  // it load, can it be cleared, is it down to one seating already.
  if (session && session->PanelCurrent()) {
    const PanelFigures& f = session->Panel();
    if (!f.loads) return "Nothing to propose: the level does not load yet (see the panel)";
    if (!f.clearable) return "Nothing to propose: the level cannot be cleared as it stands";
    // A count of 1 that was cut off means "more than 1", so both conditions are needed to speak of
    // a single way.
    if (f.bindingSeatings == 1 && !f.bindingMore)
      return "Already a real puzzle: one way to seat the passengers with wishes";
  }
  return "No single wish cuts the count while the level stays clearable";
}

void EditorTools::Accept() {
  Say("");
  if (Do({{"op", "accept"}})) Say("Proposal accepted");
  selection_ = {};  // the next proposal may be for anyone
  OpenBarOf(Bar::None);
}

void EditorTools::Reject() {
  Do({{"op", "reject"}});
  Say("Proposal rejected: Unique again proposes another");
  OpenBarOf(Bar::None);
}

void EditorTools::Delete() {
  if (selection_.kind.empty()) {
    Say("Select an area or a passenger first (tap it)");
  } else if (const std::string name =
                 selection_.kind == "area"
                     ? AreaName(SessionOf(controller)->Editor().Level(), selection_.id)
                     : PassengerName(SessionOf(controller)->Editor().Level(),
                                     SessionOf(controller)->Editor().People(), selection_.id);
             Do({{"op", selection_.kind == "area" ? "removeArea" : "removePassenger"},
                 {"id", selection_.id}})) {
    // `name` was read in the condition's initialiser, before the removal, because afterwards the
    // level no longer has the item to take a name from.
    Say("Removed " + name + " (Undo brings it back)");
    selection_ = {};
  }
  Refresh();
}

void EditorTools::Rename() {
  EditorSession* session = SessionOf(controller);
  if (!session || selection_.kind != "area") {
    Say("Select an area first (tap it), then Rename");
    Refresh();
    return;
  }
  // Only starts the typing, with the present name as its text. The level changes when Enter sends
  // it through KeepField.
  for (const Json& a : List(session->Editor().Level(), "areas"))
    if (a.value("id", "") == selection_.id) Field("name", a.value("name", ""));
}

void EditorTools::EditLine(bool happy) {
  EditorSession* session = SessionOf(controller);
  if (!session || selection_.kind != "passenger") {
    Say("Select a passenger first (tap one), then edit their line");
    Refresh();
    return;
  }
  // The label passed here must match the ones KeepField compares with, which picks
  // textSatisfaction or textUnsatisfied from it again.
  for (const Json& c : List(session->Editor().Level(), "characters"))
    if (c.value("id", "") == selection_.id)
      Field(happy ? "happy line" : "unhappy line",
            c.value(happy ? "textSatisfaction" : "textUnsatisfied", ""));
}

void EditorTools::NextVariant() {
  EditorSession* session = SessionOf(controller);
  if (!session || selection_.kind != "area") {
    Say("Select an area first (tap it), then Colour");
    Refresh();
    return;
  }
  for (const Json& a : List(session->Editor().Level(), "areas")) {
    if (a.value("id", "") != selection_.id) continue;
    const std::string look = a.value("look", ""), variant = a.value("variant", "");
    // The choices come from the same table as the area buttons, in its order. A look listed once
    // has nothing to step to.
    std::vector<std::string> variants;
    for (const AreaLook& l : AreaLooks())
      if (l.look == look) variants.push_back(l.variant);
    if (variants.size() < 2) {
      Say("The " + look + " has one look only");
      break;
    }
    // After the last variant the first follows, and a variant missing from the table also goes to
    // the first.
    auto it = std::find(variants.begin(), variants.end(), variant);
    const std::string next = it == variants.end() || it + 1 == variants.end() ? variants.front() : *(it + 1);
    // The name is set together with the variant, so that a "Red taxi" does not keep its name in
    // another colour; a name the designer typed is replaced too. The loop has to end right after
    // this, since the operation changes the level it is walking through.
    Do({{"op", "setArea"}, {"id", selection_.id}, {"variant", next}, {"name", LookName(look, next)}});
    break;
  }
  Refresh();
}

void EditorTools::TimeBy(int seconds) {
  EditorSession* session = SessionOf(controller);
  if (!session) return;
  const double limit = session->Editor().Level().value("timeLimit", -1.0);
  // From no limit, a step up starts at 30 seconds whatever its size, and a step down stays at no
  // limit. Below 5 the limit is removed: 10 - 5 = 5 is kept, 5 - 5 = 0 turns into -1. The top is
  // 3600.
  double next = limit < 0 ? (seconds > 0 ? 30 : -1) : limit + seconds;
  if (next < 5) next = -1;
  next = std::min(next, 3600.0);
  Do({{"op", "set"}, {"field", "timeLimit"}, {"value", next}});
  Refresh();
}

void EditorTools::TimeSuggested() {
  EditorSession* session = SessionOf(controller);
  if (!session) return;
  // Waits until the panel's figures are those of the present level; without it the suggestion
  // could come from before the last edit. The frame stands still meanwhile, also for a search that
  // is still running.
  session->Finish();
  const int suggested = session->Panel().suggestedTimeLimit;
  // Zero or less means there is no time to suggest, and the level's limit is left alone.
  if (suggested <= 0)
    Say("The level cannot be cleared yet: no time to suggest");
  else
    Do({{"op", "set"}, {"field", "timeLimit"}, {"value", suggested}});
  Refresh();
}

void EditorTools::TimeUntimed() {
  Do({{"op", "set"}, {"field", "timeLimit"}, {"value", -1}});
  Refresh();
}

void EditorTools::NextMusic() {
  EditorSession* session = SessionOf(controller);
  if (!session) return;
  const std::string music = session->Editor().Level().value("music", std::string());
  size_t i = 0;
  while (i < std::size(kMusic) && music != kMusic[i]) ++i;
  // Steps to the next entry and wraps round: the empty one is at index 2, so (2 + 1) % 3 leads
  // back to music_city.
  Do({{"op", "set"}, {"field", "music"}, {"value", kMusic[(i + 1) % std::size(kMusic)]}});
  Refresh();
}

void EditorTools::EditLevelId() {
  EditorSession* session = SessionOf(controller);
  if (session) Field("levelId", session->Editor().Level().value("levelId", ""));
}

namespace {
// A folder of levels also holds its play order, its difficulty table and the format's schema: none of
// them opens as a level.
bool IsLevelFileName(const std::string& name) {
  const std::string schema = ".schema.json";
  // The length test rejects a file called just ".json" and keeps the subtraction from going below
  // zero, since sizes are unsigned.
  if (name.size() <= 5 || name.compare(name.size() - 5, 5, ".json") != 0) return false;
  if (name == "order.json" || name == solver::kDifficultyFile) return false;
  // Needed as a separate test because a name like level.schema.json also ends in .json and would
  // pass the first one.
  return !(name.size() >= schema.size() &&
           name.compare(name.size() - schema.size(), schema.size(), schema) == 0);
}
}  // namespace

void EditorTools::ShowFiles() {
  if (bar_ == Bar::Files) {
    OpenBarOf(Bar::None);
    return;
  }
  EditorSession* session = SessionOf(controller);
  // The folder is read again each time the bar opens, so levels saved meanwhile are in the list.
  files_.clear();
  // With an error code the iterator does not throw when the folder is missing or cannot be opened;
  // the list is then empty and the label says so.
  std::error_code ec;
  if (session)
    for (const auto& entry : fs::directory_iterator(session->LevelsDir(), ec)) {
      const fs::path& p = entry.path();
      if (IsLevelFileName(p.filename().string())) files_.push_back(p.filename().string());
    }
  // Directory order is unspecified, and < and > should step through names in a steady order.
  std::sort(files_.begin(), files_.end());
  // The choice is kept as an index between openings and pulled back if the list got shorter: index
  // 7 with three files becomes 2.
  file_ = std::min(file_, files_.empty() ? 0 : files_.size() - 1);
  OpenBarOf(Bar::Files);
}

void EditorTools::FileBy(int step) {
  if (files_.empty()) return;
  const long n = static_cast<long>(files_.size());
  // In C++ the remainder of a negative number is negative, so n is added and the remainder taken
  // again: from file 0 of 4 a step of -1 gives -1, then 3.
  file_ = static_cast<size_t>(((static_cast<long>(file_) + step) % n + n) % n);
  Refresh();
}

void EditorTools::OpenFile() {
  EditorSession* session = SessionOf(controller);
  if (!session || files_.empty()) return;
  const std::string path = (fs::path(session->LevelsDir()) / FileChoice()).string();
  nlohmann::json answer;
  Say("");
  if (Do({{"op", "open"}, {"path", path}}, &answer)) {
    // The old selection's id belongs to the level just left and could match a different item in
    // the new one.
    selection_ = {};
    Say("Opened " + path + (answer.value("problems", 0) > 0 ? " (it has problems: see the panel)" : ""));
  }
  OpenBarOf(Bar::None);
}

void EditorTools::NewLevel() {
  Say("");
  if (Do({{"op", "new"}})) Say("A new, empty level");
  selection_ = {};
  OpenBarOf(Bar::None);
}

void EditorTools::Recover() {
  EditorSession* session = SessionOf(controller);
  if (!session) return;
  const std::string autosave = session->Editor().AutosaveTarget();
  std::error_code ec;
  Say("");
  // Checked before the operation so that a missing autosave gets a plain message. The error code
  // version of exists reports a failure as false instead of throwing.
  if (autosave.empty() || !fs::exists(autosave, ec)) {
    Say("There is no autosave to bring back");
  } else if (Do({{"op", "recover"}})) {
    selection_ = {};
    Say("Brought back the edits autosaved in " + autosave);
  }
  OpenBarOf(Bar::None);
}

void EditorTools::Save() {
  EditorSession* session = SessionOf(controller);
  if (!session) return;
  nlohmann::json op = {{"op", "save"}};
  // A level that already has a file is saved there, without a path in the operation. A new one is
  // named after its level id in the levels folder, so "park_2" goes to park_2.json.
  if (session->Editor().Path().empty()) {
    std::string id = session->Editor().Level().value("levelId", std::string("new_level"));
    // An id with a slash, backslash or dot could point to another folder or change the extension,
    // so it is not used as a file name and new_level takes its place, as it does for an empty id.
    // The id inside the level is not altered.
    if (id.empty() || id.find_first_of("/\\.") != std::string::npos) id = "new_level";
    op["path"] = (fs::path(session->LevelsDir()) / (id + ".json")).string();
  }
  nlohmann::json answer;
  Say("");
  if (Do(op, &answer))
    Say("Saved " + answer.value("path", "") +
        (answer.value("solution", false) ? " with its shortest solution" : " (it cannot be cleared yet)"));
  Refresh();
}

void EditorTools::AddToOrder() {
  nlohmann::json answer;
  Say("");
  if (Do({{"op", "addToOrder"}}, &answer)) Say("In the play order of " + answer.value("order", ""));
  Refresh();
}

void EditorTools::Play() {
  EditorController* c = controller.Get();
  if (!c) return;
  std::string why;
  if (!c->PlayInPlace(why)) Say(why);
  Refresh();
}

// ---- props and set pieces: one item at a time, each field typed as JSON

// The level's props then its set pieces, as (list, index) pairs.
std::vector<std::pair<std::string, size_t>> EditorTools::Pieces() const {
  // piece_ counts along this joined list, so the order matters: with two props and three set
  // pieces, piece_ 3 is ("setPieces", 1).
  std::vector<std::pair<std::string, size_t>> out;
  EditorSession* session = SessionOf(controller);
  if (!session) return out;
  const Json& level = session->Editor().Level();
  for (const char* list : {"props", "setPieces"})
    for (size_t i = 0; i < List(level, list).size(); ++i) out.push_back({list, i});
  return out;
}

const Json* EditorTools::CurrentPiece(std::string& list) const {
  EditorSession* session = SessionOf(controller);
  const auto pieces = Pieces();
  if (!session || pieces.empty()) return nullptr;
  // An undo or another level can leave piece_ beyond the end, so it is brought down to the last
  // item on each use instead of being corrected after every change. The returned pointer goes into
  // the level and is good only until the next operation; with no pieces it is null and `list` is
  // left alone.
  const auto& [which, index] = pieces[std::min(piece_, pieces.size() - 1)];
  list = which;
  return &List(session->Editor().Level(), which.c_str())[index];
}

// "(whole)" first, then the item's fields in their order.
std::vector<std::string> EditorTools::PieceFields() const {
  // Because this entry is always there, the list is never empty, and the callers' modulo and
  // size() - 1 need no check.
  std::vector<std::string> out = {"(whole)"};
  std::string list;
  if (const Json* item = CurrentPiece(list))
    if (item->is_object())
      for (auto it = item->begin(); it != item->end(); ++it) out.push_back(it.key());
  return out;
}

std::string EditorTools::PieceLine() const {
  std::string list;
  const Json* item = CurrentPiece(list);
  if (!item) return "No props or set pieces: add a prop (a sign, lights, a turntable, a flag) or a set piece";
  const auto fields = PieceFields();
  // Items have different fields, so the index is limited here in the same way as the item's.
  const std::string field = fields[std::min(pieceField_, fields.size() - 1)];
  const std::string what = list == "props"
                               ? "prop " + item->value("id", "") + " (" + item->value("art", "") + ")"
                               : item->value("kind", "") + " " + item->value("id", "");
  const std::string value = field == "(whole)"      ? item->dump()
                            : item->contains(field) ? (*item)[field].dump()
                                                    : "";
  return what + "\n" + field + " = " + value;
}

std::string EditorTools::FreshPieceId(const std::string& stem) const {
  EditorSession* session = SessionOf(controller);
  // Collects ids across areas, passengers, props, set pieces and seats together, so that a new one
  // is unique in the whole level and not just in its own list.
  std::set<std::string> used;
  if (session) {
    const Json& level = session->Editor().Level();
    for (const char* list : {"areas", "characters", "props", "setPieces"})
      for (const Json& item : List(level, list)) {
        used.insert(item.value("id", ""));
        for (const Json& s : List(item, "seats")) used.insert(s.value("id", ""));
      }
  }
  // Takes the lowest free number: with sign1 and sign3 in use the result is sign2. It always ends,
  // as only finitely many ids are taken.
  for (int n = 1;; ++n)
    if (!used.count(stem + std::to_string(n))) return stem + std::to_string(n);
}

bool EditorTools::SetPieces(const std::string& list, const Json& items) {
  // Replaces the whole list at once; callers copy it, edit the copy and pass it in, so a refusal
  // leaves the level's own list intact. Going through text converts the editor's Json type to the
  // one operations use.
  return Do({{"op", "set"}, {"field", list}, {"value", nlohmann::json::parse(items.dump())}});
}

void EditorTools::AddProp() {
  EditorSession* session = SessionOf(controller);
  if (!session) return;
  Json props = List(session->Editor().Level(), "props");
  const std::string art = kPropArts[props.size() % std::size(kPropArts)];
  Json prop = Json::object();
  prop["id"] = FreshPieceId(art);
  prop["art"] = art;
  prop["position"] = Json::array({0.0, -3.0});
  if (art == "sign") prop["text"] = "";
  props.push_back(prop);
  Say("");
  if (SetPieces("props", props)) {
    // Props come first in the joined list, so the last prop's index there is the same as its index
    // among the props.
    piece_ = props.size() - 1;
    pieceField_ = 0;
    Say("A " + art + " added: pick a field and Edit it");
  }
  Refresh();
}

void EditorTools::AddSetPiece() {
  EditorSession* session = SessionOf(controller);
  if (!session) return;
  const Json& level = session->Editor().Level();
  Json pieces = List(level, "setPieces");
  // The counter moves on with each press, even if the level refuses the piece, so no kind can
  // block the way to the next.
  const std::string kind = kPieceKinds[setPieceKind_++ % std::size(kPieceKinds)];
  std::string firstArea, taxi, train;
  Json trainSeats = Json::array();
  // Looks for sensible starting values: the first area of any kind, the first taxi, and the first
  // train with all of its seats.
  for (const Json& a : List(level, "areas")) {
    if (firstArea.empty()) firstArea = a.value("id", "");
    if (taxi.empty() && a.value("look", "") == "taxi") taxi = a.value("id", "");
    if (train.empty() && a.value("look", "") == "train") {
      train = a.value("id", "");
      for (const Json& s : List(a, "seats")) trainSeats.push_back(s.value("id", ""));
    }
  }
  Json p = Json::object();
  p["kind"] = kind;
  p["id"] = FreshPieceId(kind == "TaxiMoveOut"               ? "taxiOut"
                         : kind == "CharacterSpawner"        ? "spawner"
                         : kind == "TrainMoveOnlySeated"     ? "trainOut"
                         : kind == "LevelCompletionAnimator" ? "turner"
                         : kind == "AreaCompletionTracker3D" ? "tracker"
                                                             : "links");
  // Each kind gets the fields it works with, already pointing at a fitting area. Where there is no
  // taxi or train the first area is used, and in a level without areas the ids are empty for the
  // designer to fill in.
  if (kind == "TaxiMoveOut") {
    p["on"] = taxi.empty() ? firstArea : taxi;
    p["triggerArea"] = taxi.empty() ? firstArea : taxi;
  } else if (kind == "CharacterSpawner") {
    p["triggerArea"] = firstArea;
    p["charactersToSpawn"] = Json::array();
  } else if (kind == "TrainMoveOnlySeated") {
    p["on"] = train.empty() ? firstArea : train;
    p["seatControllers"] = trainSeats;
    p["delayInSeconds"] = 120;
  } else if (kind == "AreaCompletionTracker3D") {
    // A plain number taken at this moment; adding or removing areas later does not update it here.
    p["totalAreasInLevel"] = List(level, "areas").size();
  } else if (kind == "AreaDependencyManager") {
    p["areaLinks"] = Json::array({Json{{"triggerArea", firstArea}}});
  }
  pieces.push_back(p);
  Say("");
  if (SetPieces("setPieces", pieces)) {
    // Set pieces follow the props in the joined list, so the new one is at props + set pieces - 1:
    // with two props and three set pieces now, index 4.
    piece_ = List(level, "props").size() + pieces.size() - 1;
    pieceField_ = 0;
    Say("A " + kind + " added (Set piece again for the next kind): pick a field and Edit it");
  }
  Refresh();
}

void EditorTools::PieceBy(int step) {
  const long n = static_cast<long>(Pieces().size());
  if (n == 0) return;
  // Steps with wrap-round in both directions, starting from the limited index so that one press
  // always shows a change when there is more than one item. The field goes back to the whole item,
  // since the next one may not have the same fields.
  piece_ = static_cast<size_t>(((static_cast<long>(std::min(piece_, size_t(n - 1))) + step) % n + n) % n);
  pieceField_ = 0;
  Refresh();
}

void EditorTools::NextPieceField() {
  pieceField_ = (pieceField_ + 1) % PieceFields().size();
  Refresh();
}

void EditorTools::EditPieceField() {
  std::string list;
  const Json* item = CurrentPiece(list);
  if (!item) return;
  const auto fields = PieceFields();
  const std::string field = fields[std::min(pieceField_, fields.size() - 1)];
  // A text field is typed as it reads; anything else as JSON.
  const Json value = field != "(whole)" && item->contains(field) ? (*item)[field] : Json();
  Field("piece", field == "(whole)"  ? item->dump()
                 : value.is_string() ? value.get<std::string>()
                 : value.is_null()   ? ""
                                     : value.dump());
}

void EditorTools::KeepPieceField(const std::string& text) {
  EditorSession* session = SessionOf(controller);
  std::string list;
  const Json* item = CurrentPiece(list);
  if (!session || !item) return;
  const auto fields = PieceFields();
  const std::string field = fields[std::min(pieceField_, fields.size() - 1)];
  // The type of the old value decides how the text is read: typing 12 into a text field stores the
  // string "12", into a number field the number 12.
  const bool wasText = field != "(whole)" && item->contains(field) && (*item)[field].is_string();
  // Parsing with exceptions turned off returns a discarded value for text that is not JSON. For
  // the whole item that ends the edit with nothing changed; for a single field the text itself is
  // taken as a string.
  Json value = wasText ? Json(text) : Json::parse(text, nullptr, false);
  if (value.is_discarded()) {
    if (field == "(whole)") {
      Say("That is not a JSON object: nothing changed");
      return;
    }
    value = text;  // a word typed without quotes is a string
  }
  // CurrentPiece gives the list and the item but not its index, so the index is worked out again
  // with the same limit. Both must use the same rule, or the edit would land on another item.
  const auto pieces = Pieces();
  const size_t index = pieces[std::min(piece_, pieces.size() - 1)].second;
  Json items = List(session->Editor().Level(), list.c_str());
  if (field == "(whole)")
    items[index] = value;
  else
    items[index][field] = value;
  if (SetPieces(list, items)) Say(field + " set");
}

void EditorTools::RemovePiece() {
  EditorSession* session = SessionOf(controller);
  std::string list;
  if (!session || !CurrentPiece(list)) return;
  // The index is found before anything is erased, and the erase is done on a copy that SetPieces
  // then sends as the new list.
  const auto pieces = Pieces();
  const size_t index = pieces[std::min(piece_, pieces.size() - 1)].second;
  Json items = List(session->Editor().Level(), list.c_str());
  items.erase(index);
  if (SetPieces(list, items)) Say("Removed");
  // Back to the first item, because the ones after the removed one have moved down by a place.
  piece_ = 0;
  pieceField_ = 0;
  Refresh();
}

}  // namespace game::editor
