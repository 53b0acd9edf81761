#pragma once
// The level editor's model: the level as it stands, held in the documented level format, every edit an
// operation with undo and redo, opening any file (a broken one opens with its problems listed), saving
// the format with a stable key order and the shortest solution stored, adding the level to a folder's
// order.json, and an autosave beside the file after every edit (FILE.autosave).
//
// Operations are small JSON objects {"op": NAME, ...}; Apply() answers what the operation made (a new
// id, a proposal) or an error naming what is wrong. The figures of the level (can it be cleared, how
// many seatings clear it, ...) are the panel's (EditorPanel.hpp).
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/data/ContentProblem.hpp"
#include "game/data/People.hpp"

namespace game::editor {

using Json = nlohmann::ordered_json;

// What an empty level is: format 1, no areas, passengers or wishes, untimed, no music.
Json EmptyLevel(const std::string& levelId = "new_level");

// The level file text as the designers write it: the fields in the documented order (unknown ones
// after them, as they were), one line per area head, seat, passenger, wish, prop, set piece and drop.
std::string FormatLevel(const Json& level);
// The same level with its keys in the documented order (used by FormatLevel).
Json OrderedLevel(const Json& level);

// A wish description in the game's voice for a wish of `type` on `character` with these targets; `vary`
// picks among several wordings. Names come from the level (passengers by their person's name).
std::string SuggestWording(const Json& level, const PeopleTable& people, const std::string& type,
                           const std::vector<std::string>& targetCharacters,
                           const std::vector<std::string>& targetSeats,
                           const std::vector<std::string>& targetAreas, int vary);

// What the designer sees on the board, for the editor's lines: a passenger by their person's name
// ("Ana"), an area by its name ("Red taxi"), a seat as the player reads it ("the front left seat of the
// red taxi"); the id itself when there is no such thing.
std::string PassengerName(const Json& level, const PeopleTable& people, const std::string& id);
std::string AreaName(const Json& level, const std::string& id);
std::string SeatName(const Json& level, const std::string& seatId);
// A wish type as the toolbar names it: "next to", "not next to", "next to all of", "alone", "anywhere".
std::string WishTypeWords(const std::string& type);

class LevelEditor {
 public:
  explicit LevelEditor(PeopleTable people);

  // Applies one operation. Edits go on the undo list, clear the redo list and write the autosave.
  // Returns false with `error` set (the level unchanged) when the operation is wrong.
  bool Apply(const nlohmann::json& op, nlohmann::json& answer, std::string& error);

  const Json& Level() const { return level_; }
  // The level's text as it would be saved now (without a solution: the panel finds it).
  std::string Text() const { return FormatLevel(level_); }
  // Increases with every change of the level (edits, undo, redo, open).
  long Version() const { return version_; }
  const std::string& Path() const { return path_; }
  // What was wrong with the file last opened, if it could not be read as a level at all.
  const std::vector<LevelProblem>& OpenProblems() const { return openProblems_; }
  size_t UndoCount() const { return undo_.size(); }
  size_t RedoCount() const { return redo_.size(); }
  const PeopleTable& People() const { return people_; }

  // Where the autosave of `path` goes.
  static std::string AutosavePath(const std::string& path) { return path + ".autosave"; }
  // Where a level that has no file yet autosaves ("" for nowhere); `recover` without a path reads it.
  void SetUnsavedAutosave(std::string path) { unsavedAutosave_ = std::move(path); }
  const std::string& UnsavedAutosave() const { return unsavedAutosave_; }
  // The autosave written now: beside the file, or the unsaved level's.
  std::string AutosaveTarget() const { return path_.empty() ? unsavedAutosave_ : AutosavePath(path_); }

  // Writes the level with `solution` (pairs of character id, seat id) to `path`; false with `error`.
  bool Save(const std::string& path, const std::vector<std::pair<std::string, std::string>>& solution,
            std::string& error);
  // Adds the file name of `levelPath` to DIR/order.json (created when missing) unless it is listed.
  static bool AddToOrder(const std::string& dir, const std::string& levelPath, std::string& error);

  // The proposal of "make it unique" waiting for accept or reject (null when none); set by the caller.
  nlohmann::json proposal;

 private:
  bool Edit(const nlohmann::json& op, nlohmann::json& answer, std::string& error);
  // Reads `source` as the level of file `path` ("" for a level that has no file yet).
  bool Open(const std::string& path, const std::string& source, std::string& error);
  void Commit(Json before);
  void WriteAutosave();
  std::string FreshId(const std::string& stem) const;
  std::set<std::string> UsedIds() const;

  PeopleTable people_;
  Json level_;
  std::vector<Json> undo_, redo_;
  std::string path_;
  std::string unsavedAutosave_;
  std::vector<LevelProblem> openProblems_;
  long version_ = 0;
  int wordings_ = 0;
};

}  // namespace game::editor
