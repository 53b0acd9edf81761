#include "game/data/LevelFile.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>

#include "engine/core/Content.hpp"

namespace game {

using nlohmann::json;

const AreaDef* LevelFile::FindArea(const std::string& id) const {
  for (const AreaDef& a : areas) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

const SeatDef* LevelFile::FindSeat(const std::string& id, const AreaDef** areaOf) const {
  for (const AreaDef& a : areas) {
    for (const SeatDef& s : a.seats) {
      if (s.id == id) {
        if (areaOf) *areaOf = &a;
        return &s;
      }
    }
  }
  return nullptr;
}

const CharacterDef* LevelFile::FindCharacter(const std::string& id) const {
  for (const CharacterDef& c : characters) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

namespace {

enum class IdKind { Area, Seat, Character };

const char* KindName(IdKind k) {
  switch (k) {
    case IdKind::Area:
      return "area";
    case IdKind::Seat:
      return "seat";
    case IdKind::Character:
      return "character";
  }
  return "?";
}

// Every id of the level, with what it names and where it was declared.
class IdTable {
 public:
  explicit IdTable(JsonFields& f) : f_(f) {}

  void Declare(const std::string& id, IdKind kind, const std::string& path) {
    auto [it, inserted] = ids_.emplace(id, Entry{kind, path});
    if (!inserted) {
      f_.Problem(path, "duplicate id '" + id + "' (already used by the " + KindName(it->second.kind) +
                           " at " + it->second.path + ")");
    }
  }

  // Reports an id that is unknown or names something of another kind.
  bool Expect(const std::string& id, IdKind kind, const std::string& path) {
    auto it = ids_.find(id);
    if (it == ids_.end()) {
      f_.Problem(path, std::string("unknown ") + KindName(kind) + " '" + id + "'");
      return false;
    }
    if (it->second.kind != kind) {
      f_.Problem(path, "'" + id + "' is " + (it->second.kind == IdKind::Area ? "an " : "a ") +
                           KindName(it->second.kind) + ", not " + (kind == IdKind::Area ? "an " : "a ") +
                           KindName(kind));
      return false;
    }
    return true;
  }

 private:
  struct Entry {
    IdKind kind;
    std::string path;
  };
  JsonFields& f_;
  std::map<std::string, Entry> ids_;
};

void ReadSeat(JsonFields& f, IdTable& ids, const json& item, const std::string& at, AreaDef& area,
              std::map<std::pair<int, int>, std::string>& cells) {
  if (!f.Object(item, at)) return;
  f.OnlyKeys(item, at, {"id", "row", "col", "position"});
  SeatDef seat;
  if (f.String(item, at, "id", seat.id, true, true))
    ids.Declare(seat.id, IdKind::Seat, JsonFields::Key(at, "id"));
  bool row = f.Int(item, at, "row", seat.row);
  bool col = f.Int(item, at, "col", seat.col);
  if (row && col) {
    auto [it, inserted] = cells.emplace(std::make_pair(seat.row, seat.col), at);
    if (!inserted) {
      f.Problem(at, "row " + std::to_string(seat.row) + ", col " + std::to_string(seat.col) +
                        " is already taken by the seat at " + it->second);
    }
  }
  f.Vec2(item, at, "position", seat.position);
  area.seats.push_back(std::move(seat));
}

void ReadArea(JsonFields& f, IdTable& ids, const json& item, const std::string& at, LevelFile& level) {
  if (!f.Object(item, at)) return;
  f.OnlyKeys(item, at, {"id", "name", "look", "position", "seats"});
  AreaDef area;
  if (f.String(item, at, "id", area.id, true, true))
    ids.Declare(area.id, IdKind::Area, JsonFields::Key(at, "id"));
  f.String(item, at, "name", area.name);
  if (f.String(item, at, "look", area.look)) {
    bool known = std::any_of(std::begin(kAreaLooks), std::end(kAreaLooks),
                             [&](const char* l) { return area.look == l; });
    if (!known)
      f.Problem(JsonFields::Key(at, "look"), "unknown look '" + area.look + "' (taxi, bus, train or zone)");
  }
  f.Vec2(item, at, "position", area.position);
  if (const json* seats = f.Array(item, at, "seats")) {
    const std::string seatsPath = JsonFields::Key(at, "seats");
    if (seats->empty()) f.Problem(seatsPath, "an area needs at least one seat");
    std::map<std::pair<int, int>, std::string> cells;
    for (std::size_t i = 0; i < seats->size(); ++i) {
      ReadSeat(f, ids, (*seats)[i], JsonFields::Index(seatsPath, i), area, cells);
    }
  }
  level.areas.push_back(std::move(area));
}

void ReadCharacter(JsonFields& f, IdTable& ids, const PeopleTable& people, const json& item,
                   const std::string& at, LevelFile& level) {
  if (!f.Object(item, at)) return;
  f.OnlyKeys(item, at,
             {"id", "person", "position", "initialEmotion", "textSatisfaction", "textUnsatisfied", "active"});
  CharacterDef c;
  if (f.String(item, at, "id", c.id, true, true))
    ids.Declare(c.id, IdKind::Character, JsonFields::Key(at, "id"));
  if (f.String(item, at, "person", c.person, true, true) && !people.Find(c.person)) {
    f.Problem(JsonFields::Key(at, "person"), "unknown person '" + c.person + "' (not in the people file)");
  }
  f.Vec2(item, at, "position", c.position);
  std::string emotion;
  if (f.String(item, at, "initialEmotion", emotion) && !ParseEmotionState(emotion, c.initialEmotion)) {
    f.Problem(JsonFields::Key(at, "initialEmotion"),
              "unknown emotion '" + emotion + "' (Neutral, Happy or Angry)");
  }
  f.String(item, at, "textSatisfaction", c.textSatisfaction);
  f.String(item, at, "textUnsatisfied", c.textUnsatisfied);
  f.Bool(item, at, "active", c.active);
  level.characters.push_back(std::move(c));
}

// Reads one target list, checks that each entry names something of `kind`, listed once.
void ReadTargets(JsonFields& f, IdTable& ids, const json& item, const std::string& at, const char* key,
                 IdKind kind, std::vector<std::string>& out) {
  std::vector<std::size_t> index;
  f.StringList(item, at, key, out, false, &index);
  std::set<std::string> seen;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const std::string path = JsonFields::Index(JsonFields::Key(at, key), index[k]);
    if (!seen.insert(out[k]).second) {
      f.Problem(path, "'" + out[k] + "' is listed twice");
      continue;
    }
    ids.Expect(out[k], kind, path);
  }
}

void ReadRequirement(JsonFields& f, IdTable& ids, const json& item, const std::string& at, LevelFile& level) {
  if (!f.Object(item, at)) return;
  f.OnlyKeys(item, at,
             {"character", "wishType", "targetCharacters", "targetSeats", "targetAreas", "description"});
  RequirementDef r;
  if (f.String(item, at, "character", r.character, true, true)) {
    ids.Expect(r.character, IdKind::Character, JsonFields::Key(at, "character"));
  }
  std::string wish;
  bool wishKnown = false;
  if (f.String(item, at, "wishType", wish)) {
    wishKnown = ParseWishType(wish, r.wishType);
    if (!wishKnown) {
      f.Problem(JsonFields::Key(at, "wishType"),
                "unknown wish type '" + wish + "' (Alone, NextTo, NotNextTo, Special or NextToAll)");
    }
  }
  ReadTargets(f, ids, item, at, "targetCharacters", IdKind::Character, r.targetCharacters);
  ReadTargets(f, ids, item, at, "targetSeats", IdKind::Seat, r.targetSeats);
  ReadTargets(f, ids, item, at, "targetAreas", IdKind::Area, r.targetAreas);
  f.String(item, at, "description", r.description, true, true);

  // Wishes the rules allow but that are most likely a slip are warnings (levelcheck prints them); only a
  // wish that can never hold, so that the level can never be cleared, refuses the level.
  auto warn = [&](const std::string& path, const std::string& message) {
    level.warnings.push_back({f.File(), path, message});
  };
  const bool ownTarget =
      !r.character.empty() && std::find(r.targetCharacters.begin(), r.targetCharacters.end(), r.character) !=
                                  r.targetCharacters.end();
  if (wishKnown) {
    const bool anyTarget = !r.targetCharacters.empty() || !r.targetSeats.empty() || !r.targetAreas.empty();
    // A character is never next to itself: as a target of its own it counts for nothing.
    const bool otherTarget = !r.targetSeats.empty() || !r.targetAreas.empty() ||
                             std::any_of(r.targetCharacters.begin(), r.targetCharacters.end(),
                                         [&](const std::string& t) { return t != r.character; });
    if ((r.wishType == WishType::Alone || r.wishType == WishType::Special) && anyTarget) {
      warn(at, std::string(WishTypeName(r.wishType)) + " takes no targets; they are ignored");
    } else if (r.wishType == WishType::NextTo && !otherTarget) {
      f.Problem(at, anyTarget ? "NextTo with only the character itself as target can never hold"
                              : "NextTo without targets can never hold");
    } else if (r.wishType == WishType::NextToAll && !r.targetCharacters.empty() &&
               std::all_of(r.targetCharacters.begin(), r.targetCharacters.end(),
                           [&](const std::string& t) { return t == r.character; })) {
      f.Problem(at, "NextToAll with only the character itself as target can never hold");
    } else if ((r.wishType == WishType::NotNextTo || r.wishType == WishType::NextToAll) && !anyTarget) {
      warn(at, std::string(WishTypeName(r.wishType)) + " without targets holds on any seat; use Special");
    } else if (ownTarget) {
      warn(JsonFields::Key(at, "targetCharacters"),
           "a character is its own target; that target counts for nothing");
    }
  }
  level.requirements.push_back(std::move(r));
}

void ReadSolution(JsonFields& f, IdTable& ids, const json& list, const std::string& at, LevelFile& level) {
  std::map<std::string, std::string> seatUsedAt, characterUsedAt;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = JsonFields::Index(at, i);
    const json& drop = list[i];
    if (!drop.is_array() || drop.size() != 2 || !drop[0].is_string() || !drop[1].is_string()) {
      f.Problem(path, std::string("expected [character id, seat id], found ") + JsonFields::TypeName(drop));
      continue;
    }
    std::string character = drop[0].get<std::string>(), seat = drop[1].get<std::string>();
    const std::string charPath = JsonFields::Index(path, 0), seatPath = JsonFields::Index(path, 1);
    if (ids.Expect(character, IdKind::Character, charPath)) {
      auto [it, inserted] = characterUsedAt.emplace(character, path);
      if (!inserted) f.Problem(charPath, "'" + character + "' is already dropped at " + it->second);
    }
    if (ids.Expect(seat, IdKind::Seat, seatPath)) {
      auto [it, inserted] = seatUsedAt.emplace(seat, path);
      if (!inserted) f.Problem(seatPath, "seat '" + seat + "' is already taken at " + it->second);
    }
    level.solution.emplace_back(std::move(character), std::move(seat));
  }
}

bool CheckLevelDocument(const json& doc, JsonFields& f, const PeopleTable& people, LevelFile& level) {
  const std::size_t before = f.ProblemCount();
  if (!doc.is_object()) {
    f.Problem("$", std::string("expected a level object, found ") + JsonFields::TypeName(doc));
    return false;
  }
  f.OnlyKeys(doc, "$",
             {"format", "levelId", "music", "timeLimit", "areas", "characters", "requirements", "setPieces",
              "solution"});
  if (f.Int(doc, "$", "format", level.format) && level.format != kLevelFormat) {
    f.Problem("$.format", "unsupported format " + std::to_string(level.format) + " (this game reads format " +
                              std::to_string(kLevelFormat) + ")");
  }
  f.String(doc, "$", "levelId", level.levelId, true, true);
  f.String(doc, "$", "music", level.music);
  if (f.Number(doc, "$", "timeLimit", level.timeLimit) && level.timeLimit != -1.f &&
      !(level.timeLimit > 0.f)) {
    f.Problem("$.timeLimit", "must be -1 (untimed) or more than 0 seconds");
  }

  IdTable ids(f);
  if (const json* areas = f.Array(doc, "$", "areas")) {
    if (areas->empty()) f.Problem("$.areas", "a level needs at least one area");
    for (std::size_t i = 0; i < areas->size(); ++i)
      ReadArea(f, ids, (*areas)[i], JsonFields::Index("$.areas", i), level);
  }
  if (const json* characters = f.Array(doc, "$", "characters")) {
    if (characters->empty()) f.Problem("$.characters", "a level needs at least one character");
    for (std::size_t i = 0; i < characters->size(); ++i) {
      ReadCharacter(f, ids, people, (*characters)[i], JsonFields::Index("$.characters", i), level);
    }
  }
  // References are checked once every id is declared.
  if (const json* requirements = f.Array(doc, "$", "requirements")) {
    for (std::size_t i = 0; i < requirements->size(); ++i) {
      ReadRequirement(f, ids, (*requirements)[i], JsonFields::Index("$.requirements", i), level);
    }
  }
  if (const json* setPieces = f.Array(doc, "$", "setPieces", false)) {
    for (std::size_t i = 0; i < setPieces->size(); ++i) {
      if (f.Object((*setPieces)[i], JsonFields::Index("$.setPieces", i)))
        level.setPieces.push_back((*setPieces)[i]);
    }
  }
  if (const json* solution = f.Array(doc, "$", "solution", false))
    ReadSolution(f, ids, *solution, "$.solution", level);
  return f.ProblemCount() == before;
}

}  // namespace

bool ParseLevelText(const std::string& text, const std::string& path, const PeopleTable& people,
                    LevelFile& out, std::vector<LevelProblem>& problems) {
  json doc;
  if (!ParseJsonText(text, path, doc, problems)) return false;
  JsonFields f(path, problems);
  LevelFile level;
  level.sourcePath = path;
  if (!CheckLevelDocument(doc, f, people, level)) return false;
  out = std::move(level);
  return true;
}

bool LoadLevelFile(const std::string& path, const PeopleTable& people, LevelFile& out,
                   std::vector<LevelProblem>& problems) {
  std::string text, error;
  if (!eng::Content::ReadFile(path, text, &error)) {
    problems.push_back({path, "$", error});
    return false;
  }
  return ParseLevelText(text, path, people, out, problems);
}

bool LoadLevelOrder(const std::string& dir, std::vector<std::string>& files,
                    std::vector<LevelProblem>& problems) {
  files.clear();
  const std::string orderPath = (std::filesystem::path(dir) / "order.json").string();
  json doc;
  if (!ReadJsonFile(orderPath, doc, problems)) return false;
  JsonFields f(orderPath, problems);
  const std::size_t before = f.ProblemCount();
  if (!doc.is_array()) {
    f.Problem("$", std::string("expected an array of level file names, found ") + JsonFields::TypeName(doc));
    return false;
  }
  if (doc.empty()) f.Problem("$", "the level order is empty");
  std::vector<std::string> found;
  std::set<std::string> seen;
  for (std::size_t i = 0; i < doc.size(); ++i) {
    const std::string at = JsonFields::Index("$", i);
    if (!doc[i].is_string()) {
      f.Problem(at, std::string("expected a file name, found ") + JsonFields::TypeName(doc[i]));
      continue;
    }
    const std::string name = doc[i].get<std::string>();
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name == "." || name == "..") {
      f.Problem(at, "'" + name + "' must be a plain file name in " + dir);
      continue;
    }
    if (!seen.insert(name).second) {
      f.Problem(at, "'" + name + "' is listed twice");
      continue;
    }
    const std::string full = (std::filesystem::path(dir) / name).string();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(full, ec)) {
      f.Problem(at, "no such level file: " + full);
      continue;
    }
    found.push_back(full);
  }
  if (f.ProblemCount() != before) return false;
  files = std::move(found);
  return true;
}

}  // namespace game
