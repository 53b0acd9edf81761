/*
 * Turns the JSON text of one level into a LevelFile, or into a list of problems that each carry a
 * path into the document. ParseLevelText parses into a local level, and CheckLevelDocument fills
 * it section by section, collecting problems instead of stopping at the first. Ids are declared in
 * one shared IdTable before references to them are checked, so areas, characters, props and set
 * piece ids come first, then requirements, set piece fields, cross-links and the solution. The
 * caller's level is replaced only when no problem was added. LoadLevelOrder separately resolves
 * the ordered list of level files in a directory.
 */
#include "game/data/LevelFile.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "engine/core/Content.hpp"
#include "game/data/AreaLooks.hpp"

namespace game {

using nlohmann::json;

// Linear search, so the first entry wins if an id occurs twice while a level is still being
// checked. The result points into this level's own list: adding areas or destroying the level can
// leave it dangling.
const AreaDef* LevelFile::FindArea(const std::string& id) const {
  for (const AreaDef& a : areas) {
    if (a.id == id) return &a;
  }
  return nullptr;
}

// Searches the seats of all areas, since seat ids are unique across the level and not just within
// an area. `areaOf` may be null; it is written only when the seat is found, so callers must
// initialise it themselves.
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

const PropDef* LevelFile::FindProp(const std::string& id) const {
  for (const PropDef& p : props) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

const SetPieceDef* LevelFile::FindSetPiece(const std::string& id) const {
  for (const SetPieceDef& p : setPieces) {
    if (p.id == id) return &p;
  }
  return nullptr;
}

// Gives the actions an onActivate call may use on an object. The key is "prop" for any prop,
// otherwise the set piece's kind, and CheckSetPieceLinks builds it that way. A kind with no row
// here accepts no calls at all, so a new callable action must be added to this table to pass the
// level check.
const std::vector<std::string>& ActionsOf(const std::string& objectKind) {
  static const std::map<std::string, std::vector<std::string>> actions = {
      {"prop", {"Show", "Hide", "Pulse"}},
      {"LevelCompletionAnimator", {"ResetState"}},
      {"AreaCompletionTracker3D", {"ResetTracker", "UpdateText"}},
  };
  // Static because the function returns a reference: an empty list local to the call would be gone
  // by the time the caller reads it.
  static const std::vector<std::string> none;
  auto it = actions.find(objectKind);
  return it == actions.end() ? none : it->second;
}

namespace {
// The single source for both directions: ParseEase reads it from name to value, EaseName from
// value to name. A curve without a row is refused in level files and printed as "?".
constexpr std::pair<eng::Ease, const char*> kEaseNames[] = {
    {eng::Ease::Linear, "Linear"},         {eng::Ease::InQuad, "InQuad"},   {eng::Ease::OutQuad, "OutQuad"},
    {eng::Ease::InOutQuad, "InOutQuad"},   {eng::Ease::InCubic, "InCubic"}, {eng::Ease::OutCubic, "OutCubic"},
    {eng::Ease::InOutCubic, "InOutCubic"}, {eng::Ease::InBack, "InBack"},   {eng::Ease::OutBack, "OutBack"},
    {eng::Ease::InOutBack, "InOutBack"},   {eng::Ease::InSine, "InSine"},   {eng::Ease::OutSine, "OutSine"},
    {eng::Ease::InOutSine, "InOutSine"},
};
}  // namespace

// The match is exact, including upper and lower case. On failure `out` is left alone, so a caller
// that passes a field with a default keeps that default.
bool ParseEase(const std::string& name, eng::Ease& out) {
  for (const auto& [ease, text] : kEaseNames) {
    if (name == text) {
      out = ease;
      return true;
    }
  }
  return false;
}

// The reverse lookup. The returned text is a string literal, so it stays valid for the whole run
// and must not be freed.
const char* EaseName(eng::Ease ease) {
  for (const auto& [e, text] : kEaseNames)
    if (e == ease) return text;
  return "?";
}

namespace {

// What an id can name. All kinds share one set of ids, so a prop and an area may not use the same
// id even though they live in different lists.
enum class IdKind { Area, Seat, Character, Prop, SetPiece };

// The word used for a kind in problem messages. The switch has no default, which lets a compiler
// warn when a new kind is not handled; the "?" after it covers values outside the enum.
const char* KindName(IdKind k) {
  switch (k) {
    case IdKind::Area:
      return "area";
    case IdKind::Seat:
      return "seat";
    case IdKind::Character:
      return "character";
    case IdKind::Prop:
      return "prop";
    case IdKind::SetPiece:
      return "set piece";
  }
  return "?";
}

// The article with its trailing space, so that messages read "is an area, not a seat". Only "area"
// starts with a vowel; a new kind that does too needs a case here.
const char* Article(IdKind k) { return k == IdKind::Area ? "an " : "a "; }

// Every id of the level, with what it names and where it was declared.
class IdTable {
 public:
  // Keeps a reference to the problem reporter, which must therefore outlive the table.
  explicit IdTable(JsonFields& f) : f_(f) {}

  // Records an id, or reports it when it is taken. `emplace` does not overwrite, so the first
  // declaration stays in force: if "a1" is an area and later a prop, the prop is reported and
  // references to "a1" are still judged as naming an area.
  void Declare(const std::string& id, IdKind kind, const std::string& path) {
    auto [it, inserted] = ids_.emplace(id, Entry{kind, path});
    if (!inserted) {
      f_.Problem(path, "duplicate id '" + id + "' (already used by the " + KindName(it->second.kind) +
                           " at " + it->second.path + ")");
    }
  }

  // Reports an id that is unknown or names something of another kind.
  bool Expect(const std::string& id, IdKind kind, const std::string& path) {
    // An unknown id and an id of the wrong kind get different messages, because the first is
    // usually a typing slip and the second a mixed-up reference.
    auto it = ids_.find(id);
    if (it == ids_.end()) {
      f_.Problem(path, std::string("unknown ") + KindName(kind) + " '" + id + "'");
      return false;
    }
    if (it->second.kind != kind) {
      f_.Problem(path, "'" + id + "' is " + Article(it->second.kind) + KindName(it->second.kind) + ", not " +
                           Article(kind) + KindName(kind));
      return false;
    }
    return true;
  }

  // Like Expect, for an id that may name either of two kinds; `out` receives the kind found.
  bool ExpectEither(const std::string& id, IdKind a, IdKind b, const std::string& path,
                    IdKind* out = nullptr) {
    auto it = ids_.find(id);
    if (it == ids_.end()) {
      f_.Problem(path, std::string("unknown ") + KindName(a) + " or " + KindName(b) + " '" + id + "'");
      return false;
    }
    if (it->second.kind != a && it->second.kind != b) {
      f_.Problem(path, "'" + id + "' is " + Article(it->second.kind) + KindName(it->second.kind) + ", not " +
                           Article(a) + KindName(a) + " or " + Article(b) + KindName(b));
      return false;
    }
    // Written only on success; after a false result the caller's value is unchanged.
    if (out) *out = it->second.kind;
    return true;
  }

  bool Has(const std::string& id) const { return ids_.count(id) > 0; }

 private:
  struct Entry {
    // The kind judges later references; the path only serves the duplicate message, which points
    // back to the first declaration.
    IdKind kind;
    std::string path;
  };
  JsonFields& f_;
  std::map<std::string, Entry> ids_;
};

// The sensible ranges of the set pieces' numbers: far beyond any authored level, and small enough that
// nothing sums or multiplies them into infinity (a turntable turns by its angle once per area).
constexpr float kMaxSeconds = 3600.f;     // durations and delays
constexpr float kMaxDegrees = 360.f;      // angles, either way
constexpr float kMaxDistance = 100.f;     // distances in world units, either way
constexpr float kMaxPropScale = 100.f;    // a prop's scale
constexpr float kMaxCoordinate = 1000.f;  // a position's x and y, world units, either way

// Formats a number for a message. Stream output drops trailing zeros, so 3600.f becomes "3600",
// where std::to_string would give "3600.000000".
std::string RangeText(float v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

// A position [x, y] within ±kMaxCoordinate on both axes.
void ReadPosition(JsonFields& f, const json& item, const std::string& at, eng::Vec2& out) {
  // The range test is written as "not within" rather than "outside", because every comparison with
  // NaN is false: this form refuses NaN, while `> kMaxCoordinate` would let it through. Exactly
  // 1000 and -1000 are accepted.
  if (f.Vec2(item, at, "position", out) &&
      !(std::fabs(out.x) <= kMaxCoordinate && std::fabs(out.y) <= kMaxCoordinate))
    f.Problem(JsonFields::Key(at, "position"), "x and y must be -" + RangeText(kMaxCoordinate) + " to " +
                                                   RangeText(kMaxCoordinate) + " units");
}

// Reads one seat into `area`. `cells` maps each (row, col) already used in this area to the path
// of the seat there, and is shared by all calls for the same area.
void ReadSeat(JsonFields& f, IdTable& ids, const json& item, const std::string& at, AreaDef& area,
              std::map<std::pair<int, int>, std::string>& cells) {
  if (!f.Object(item, at)) return;
  f.OnlyKeys(item, at, {"id", "row", "col", "position"});
  SeatDef seat;
  if (f.String(item, at, "id", seat.id, true, true))
    ids.Declare(seat.id, IdKind::Seat, JsonFields::Key(at, "id"));
  // Both reads are stored first instead of being joined with &&, so a bad row does not hide a bad
  // column.
  bool row = f.Int(item, at, "row", seat.row);
  bool col = f.Int(item, at, "col", seat.col);
  // The cell is compared only when both numbers were read; otherwise a leftover default could
  // collide with a real seat and produce a misleading message.
  if (row && col) {
    auto [it, inserted] = cells.emplace(std::make_pair(seat.row, seat.col), at);
    if (!inserted) {
      f.Problem(at, "row " + std::to_string(seat.row) + ", col " + std::to_string(seat.col) +
                        " is already taken by the seat at " + it->second);
    }
  }
  ReadPosition(f, item, at, seat.position);
  // The seat is kept even when a problem was found, so that later checks can still look it up; the
  // reported problem is what refuses the level.
  area.seats.push_back(std::move(seat));
}

// Reads one area with its seats, declaring their ids on the way. Like the other readers it appends
// its result despite problems, and gives up early only when the item is not an object.
void ReadArea(JsonFields& f, IdTable& ids, const json& item, const std::string& at, LevelFile& level) {
  if (!f.Object(item, at)) return;
  f.OnlyKeys(item, at, {"id", "name", "look", "variant", "position", "seats"});
  AreaDef area;
  if (f.String(item, at, "id", area.id, true, true))
    ids.Declare(area.id, IdKind::Area, JsonFields::Key(at, "id"));
  f.String(item, at, "name", area.name);
  if (f.String(item, at, "look", area.look)) {
    // `==` compares the text, since `area.look` is a std::string; two character pointers would
    // only compare addresses.
    bool known = std::any_of(std::begin(kAreaLooks), std::end(kAreaLooks),
                             [&](const char* l) { return area.look == l; });
    // The looks in this message are typed out, so it needs editing along with kAreaLooks.
    if (!known)
      f.Problem(JsonFields::Key(at, "look"), "unknown look '" + area.look + "' (taxi, bus, train or zone)");
    // The variant is matched only when the look is known. With an unknown look no variant could
    // match, and one mistake would be reported twice.
    if (f.String(item, at, "variant", area.variant, false) && known &&
        !FindAreaLook(area.look, area.variant)) {
      const std::string variants = VariantsOf(area.look);
      f.Problem(JsonFields::Key(at, "variant"), "unknown variant '" + area.variant + "' of the look '" +
                                                    area.look + "' (" +
                                                    (variants.empty() ? "it has none" : variants) + ")");
    }
  }
  ReadPosition(f, item, at, area.position);
  if (const json* seats = f.Array(item, at, "seats")) {
    const std::string seatsPath = JsonFields::Key(at, "seats");
    if (seats->empty()) f.Problem(seatsPath, "an area needs at least one seat");
    // Created anew for each area, so row 0, col 0 may exist once in every area but not twice in
    // one. Seat ids, in contrast, go into the level-wide table.
    std::map<std::pair<int, int>, std::string> cells;
    for (std::size_t i = 0; i < seats->size(); ++i) {
      ReadSeat(f, ids, (*seats)[i], JsonFields::Index(seatsPath, i), area, cells);
    }
  }
  level.areas.push_back(std::move(area));
}

// Reads one character. `person` refers to the people table, which comes from outside the level, so
// it can be checked at once without waiting for other ids. The `active` flag read here decides
// later whether a spawner must or must not list the character.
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
  ReadPosition(f, item, at, c.position);
  std::string emotion;
  // The text is read into a local first; ParseEmotionState then converts it into the enum field.
  if (f.String(item, at, "initialEmotion", emotion) && !ParseEmotionState(emotion, c.initialEmotion)) {
    f.Problem(JsonFields::Key(at, "initialEmotion"),
              "unknown emotion '" + emotion + "' (Neutral, Happy or Angry)");
  }
  f.String(item, at, "textSatisfaction", c.textSatisfaction);
  f.String(item, at, "textUnsatisfied", c.textUnsatisfied);
  f.Bool(item, at, "active", c.active);
  level.characters.push_back(std::move(c));
}

// Reads one list of ids (`required`: the list must be there) and checks that each entry names something
// of `kind` and is listed once; `each(id, path)` is then asked about every entry that passed, in order.
// Returns every id listed.
template <class Each>
std::set<std::string> ReadIdList(JsonFields& f, IdTable& ids, const json& item, const std::string& at,
                                 const char* key, IdKind kind, bool required, std::vector<std::string>& out,
                                 Each each) {
  // Runs parallel to `out` and holds the position in the file's array for each entry. Using `k`
  // itself would name the wrong element whenever an earlier one had been left out of `out`.
  std::vector<std::size_t> index;
  f.StringList(item, at, key, out, required, &index);
  std::set<std::string> seen;
  for (std::size_t k = 0; k < out.size(); ++k) {
    const std::string& id = out[k];
    const std::string path = JsonFields::Index(JsonFields::Key(at, key), index[k]);
    // A repeated id is reported as such and skipped, so an unknown id listed twice gives one
    // "unknown" and one "listed twice", and `each` does not see it again. It does stay in `out`.
    if (!seen.insert(id).second) {
      f.Problem(path, "'" + id + "' is listed twice");
      continue;
    }
    if (ids.Expect(id, kind, path)) each(id, path);
  }
  // Includes ids that failed the kind check, so a caller can ask whether something was listed at
  // all, right or wrong.
  return seen;
}

// Reads one target list, checks that each entry names something of `kind`, listed once.
void ReadTargets(JsonFields& f, IdTable& ids, const json& item, const std::string& at, const char* key,
                 IdKind kind, std::vector<std::string>& out) {
  // The list is optional and nothing further is asked about its entries, hence the empty callback.
  // Its ids must already be declared.
  ReadIdList(f, ids, item, at, key, kind, false, out, [](const std::string&, const std::string&) {});
}

// Reads one character's wish. The fields and references are checked first, then the combination of
// wish type and targets is judged, which needs all three target lists to be read.
void ReadRequirement(JsonFields& f, IdTable& ids, const json& item, const std::string& at, LevelFile& level) {
  if (!f.Object(item, at)) return;
  f.OnlyKeys(item, at,
             {"character", "wishType", "targetCharacters", "targetSeats", "targetAreas", "description"});
  RequirementDef r;
  if (f.String(item, at, "character", r.character, true, true)) {
    ids.Expect(r.character, IdKind::Character, JsonFields::Key(at, "character"));
  }
  std::string wish;
  // Stays false when the wish type is missing or unknown. The target checks below are then
  // skipped, because `r.wishType` would still hold its default and say nothing about the file.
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
  // An empty character name is excluded, so a failed read of "character" cannot match anything in
  // the target list.
  const bool ownTarget =
      !r.character.empty() && std::find(r.targetCharacters.begin(), r.targetCharacters.end(), r.character) !=
                                  r.targetCharacters.end();
  if (wishKnown) {
    // The difference matters for a list that names only the character itself: for "c1" with
    // targetCharacters ["c1"], `anyTarget` is true but `otherTarget` is false. A seat or an area
    // as target makes both true.
    const bool anyTarget = !r.targetCharacters.empty() || !r.targetSeats.empty() || !r.targetAreas.empty();
    // A character is never next to itself: as a target of its own it counts for nothing.
    const bool otherTarget = !r.targetSeats.empty() || !r.targetAreas.empty() ||
                             std::any_of(r.targetCharacters.begin(), r.targetCharacters.end(),
                                         [&](const std::string& t) { return t != r.character; });
    // The first matching branch wins, so a requirement gets at most one of these messages. Keep
    // the refusing branches ahead of the own-target warning, or a wish that can never hold would
    // only be warned about.
    if ((r.wishType == WishType::Alone || r.wishType == WishType::Special) && anyTarget) {
      warn(at, std::string(WishTypeName(r.wishType)) + " takes no targets; they are ignored");
    } else if (r.wishType == WishType::NextTo && !otherTarget) {
      // Both cases lack a usable neighbour; `anyTarget` only picks the wording that tells the
      // author which one it is.
      f.Problem(at, anyTarget ? "NextTo with only the character itself as target can never hold"
                              : "NextTo without targets can never hold");
    } else if (r.wishType == WishType::NextToAll && !r.targetCharacters.empty() &&
               std::all_of(r.targetCharacters.begin(), r.targetCharacters.end(),
                           [&](const std::string& t) { return t == r.character; })) {
      // The non-empty test in this condition is needed because `all_of` is true for an empty list:
      // without it, NextToAll with no targets would be refused here instead of getting the milder
      // warning below. Only targetCharacters counts, so an added seat or area target does not
      // avoid this refusal.
      f.Problem(at, "NextToAll with only the character itself as target can never hold");
    } else if ((r.wishType == WishType::NotNextTo || r.wishType == WishType::NextToAll) && !anyTarget) {
      warn(at, std::string(WishTypeName(r.wishType)) + " without targets holds on any seat; use Special");
    } else if (ownTarget) {
      // Reached when the own target is harmless, for example NextTo with ["c1", "c2"] for "c1",
      // where "c2" still gives the wish a meaning, or NotNextTo with only itself.
      warn(JsonFields::Key(at, "targetCharacters"),
           "a character is its own target; that target counts for nothing");
    }
  }
  level.requirements.push_back(std::move(r));
}

// A duration or delay in seconds: optional, 0 to kMaxSeconds.
void ReadSeconds(JsonFields& f, const json& item, const std::string& at, const char* key, float& out) {
  // An absent key leaves `out` at the default its field already has. Zero is allowed, and the
  // negated test refuses NaN as well.
  if (f.Number(item, at, key, out, false) && !(out >= 0.f && out <= kMaxSeconds))
    f.Problem(JsonFields::Key(at, key),
              "must be 0 to " + RangeText(kMaxSeconds) + " seconds, not " + RangeText(out));
}

// An optional signed number within ±limit (an angle in degrees, a distance in world units).
void ReadSigned(JsonFields& f, const json& item, const std::string& at, const char* key, float& out,
                float limit, const char* unit) {
  // Both ends are included: with a limit of 360, -360 and 360 pass and 360.5 is refused.
  if (f.Number(item, at, key, out, false) && !(std::fabs(out) <= limit))
    f.Problem(JsonFields::Key(at, key), "must be -" + RangeText(limit) + " to " + RangeText(limit) + " " +
                                            unit + ", not " + RangeText(out));
}

// Reads one prop. Props must be read before set pieces, which look them up with FindProp to see
// whether they carry text.
void ReadProp(JsonFields& f, IdTable& ids, const json& item, const std::string& at, LevelFile& level) {
  if (!f.Object(item, at)) return;
  f.OnlyKeys(item, at, {"id", "art", "position", "scale", "rotation", "active", "text"});
  PropDef p;
  if (f.String(item, at, "id", p.id, true, true)) ids.Declare(p.id, IdKind::Prop, JsonFields::Key(at, "id"));
  if (f.String(item, at, "art", p.art)) {
    bool known =
        std::any_of(std::begin(kPropArts), std::end(kPropArts), [&](const char* a) { return p.art == a; });
    if (!known) {
      std::string names;
      // Joins the names with commas: the separator is empty for the first one and ", " for each
      // that follows. The same pattern builds the other lists in this code.
      for (const char* a : kPropArts) names += (names.empty() ? "" : ", ") + std::string(a);
      f.Problem(JsonFields::Key(at, "art"), "unknown prop art '" + p.art + "' (" + names + ")");
    }
  }
  ReadPosition(f, item, at, p.position);
  // Zero is refused, unlike in ReadSeconds, as it would shrink the prop to nothing; a negative
  // scale is refused too.
  if (f.Number(item, at, "scale", p.scale, false) && !(p.scale > 0.f && p.scale <= kMaxPropScale))
    f.Problem(JsonFields::Key(at, "scale"), "must be more than 0 and at most " + RangeText(kMaxPropScale));
  ReadSigned(f, item, at, "rotation", p.rotation, kMaxDegrees, "degrees");
  f.Bool(item, at, "active", p.active, false);
  // Records whether the file gave a text, separately from what it says. Signs and counters may
  // only refer to props where this is true.
  p.hasText = f.String(item, at, "text", p.text, false);
  level.props.push_back(std::move(p));
}

// An optional curve name; when it is absent or unknown the field keeps its default. The message
// shows a selection only, while kEaseNames holds the full set.
void ReadEase(JsonFields& f, const json& item, const std::string& at, const char* key, eng::Ease& out) {
  std::string name;
  if (f.String(item, at, key, name, false) && !ParseEase(name, out)) {
    f.Problem(JsonFields::Key(at, key), "unknown easing curve '" + name +
                                            "' (Linear, InQuad, OutQuad, InOutQuad, InBack, OutBack, ...)");
  }
}

// Reads a set piece's fields. Cross-references that need every set piece (targets of onActivate calls,
// one departure per area, one spawner per character) are checked afterwards by CheckSetPieceLinks.
void ReadSetPiece(JsonFields& f, IdTable& ids, const json& item, const std::string& at, LevelFile& level) {
  if (!f.Object(item, at)) return;
  SetPieceDef p;
  f.String(item, at, "id", p.id, true, true);  // declared with the other ids before references are read
  // Without a kind there is no telling which keys are allowed, so the remaining fields are not
  // examined. The entry is still appended so that those after it do not move up, because
  // CheckSetPieceLinks builds its paths from list positions.
  if (!f.String(item, at, "kind", p.kind)) {
    level.setPieces.push_back(std::move(p));
    return;
  }
  const std::string kindPath = JsonFields::Key(at, "kind");
  auto key = [&](const char* k) { return JsonFields::Key(at, k); };
  if (p.kind == "TaxiMoveOut") {
    f.OnlyKeys(item, at, {"kind", "id", "on", "triggerArea"});
    // The area that drives off. CheckSetPieceLinks later makes sure no second set piece moves the
    // same one.
    if (f.String(item, at, "on", p.on, true, true)) ids.Expect(p.on, IdKind::Area, key("on"));
    if (f.String(item, at, "triggerArea", p.triggerArea, true, true))
      ids.Expect(p.triggerArea, IdKind::Area, key("triggerArea"));
  } else if (p.kind == "CharacterSpawner") {
    f.OnlyKeys(
        item, at,
        {"kind", "id", "triggerArea", "charactersToSpawn", "spawnDelay", "animationDuration", "easeType"});
    if (f.String(item, at, "triggerArea", p.triggerArea, true, true))
      ids.Expect(p.triggerArea, IdKind::Area, key("triggerArea"));
    // The callback refuses characters that start active. CheckSetPieceLinks checks the opposite
    // direction, that each inactive character is released by a spawner, so changing a character's
    // "active" also means changing a spawner's list.
    ReadIdList(f, ids, item, at, "charactersToSpawn", IdKind::Character, true, p.charactersToSpawn,
               [&](const std::string& id, const std::string& path) {
                 const CharacterDef* c = level.FindCharacter(id);
                 if (c && c->active) {
                   f.Problem(path, "'" + id +
                                       "' is active from the start; a spawner releases only characters "
                                       "with \"active\": false");
                 }
               });
    // Tests for the key first, since a missing list is already covered by the read of a required
    // one and should not be reported a second time.
    if (item.contains("charactersToSpawn") && p.charactersToSpawn.empty())
      f.Problem(key("charactersToSpawn"), "a spawner needs at least one character");
    ReadSeconds(f, item, at, "spawnDelay", p.spawnDelay);
    ReadSeconds(f, item, at, "animationDuration", p.animationDuration);
    ReadEase(f, item, at, "easeType", p.easeType);
  } else if (p.kind == "TrainMoveOnlySeated") {
    f.OnlyKeys(item, at,
               {"kind", "id", "on", "delayInSeconds", "moveDistance", "moveDuration", "seatControllers",
                "departureSign", "waitingText", "leavingText", "leftText", "leaveWhenFull"});
    // True only when the train's own area was read and exists. The seat checks below depend on it;
    // otherwise one wrong "on" would bring a complaint for every seat.
    bool onKnown = f.String(item, at, "on", p.on, true, true) && ids.Expect(p.on, IdKind::Area, key("on"));
    ReadSeconds(f, item, at, "delayInSeconds", p.delayInSeconds);
    ReadSigned(f, item, at, "moveDistance", p.moveDistance, kMaxDistance, "units");
    ReadSeconds(f, item, at, "moveDuration", p.moveDuration);
    if (f.String(item, at, "departureSign", p.departureSign, false, true) &&
        ids.Expect(p.departureSign, IdKind::Prop, key("departureSign"))) {
      const PropDef* prop = level.FindProp(p.departureSign);
      // The wait is written into the prop's text, so a prop declared without one cannot serve as
      // the sign.
      if (prop && !prop->hasText)
        f.Problem(key("departureSign"),
                  "prop '" + p.departureSign + "' has no \"text\" to write the wait on");
    }
    f.Bool(item, at, "leaveWhenFull", p.leaveWhenFull, false);
    f.String(item, at, "waitingText", p.waitingText, false);
    f.String(item, at, "leavingText", p.leavingText, false);
    f.String(item, at, "leftText", p.leftText, false);
    // The first valid seat fixes the area the others are compared with. That finds a mixed list
    // even when "on" itself is wrong.
    std::string firstArea, firstSeat;
    const std::set<std::string> seen = ReadIdList(
        f, ids, item, at, "seatControllers", IdKind::Seat, true, p.seatControllers,
        [&](const std::string& id, const std::string& path) {
          const AreaDef* area = nullptr;
          if (!level.FindSeat(id, &area) || !area) return;
          if (firstArea.empty()) {
            firstArea = area->id;
            firstSeat = id;
          } else if (area->id != firstArea) {
            f.Problem(path, "seat '" + id + "' is in area '" + area->id + "' but seat '" + firstSeat +
                                "' is in area '" + firstArea + "': a train's seats belong to one area");
            // One message per seat is enough: a seat from a foreign area would otherwise also be
            // reported below as not being on the train.
            return;
          }
          if (onKnown && area->id != p.on)
            f.Problem(path,
                      "seat '" + id + "' is in area '" + area->id + "', not on the train '" + p.on + "'");
        });
    if (item.contains("seatControllers") && p.seatControllers.empty())
      f.Problem(key("seatControllers"), "a train needs at least one seat");
    // The whole train leaves: a seat it does not list would stay behind with nothing under it.
    if (onKnown && item.contains("seatControllers")) {
      // Compares in the other direction: the callback above found listed seats that are not on the
      // train, this finds seats of the train that are not listed. With seats s1, s2 and s3 and a
      // list of s1 and s3, `missing` becomes "'s2'".
      if (const AreaDef* train = level.FindArea(p.on)) {
        std::string missing;
        for (const SeatDef& seat : train->seats)
          if (!seen.count(seat.id)) missing += (missing.empty() ? "'" : ", '") + seat.id + "'";
        if (!missing.empty())
          f.Problem(
              key("seatControllers"),
              "the train '" + p.on + "' leaves with all its seats; list every one (" + missing + " missing)");
      }
    }
  } else if (p.kind == "LevelCompletionAnimator") {
    f.OnlyKeys(item, at,
               {"kind", "id", "objectToRotate", "rotationAnglePerStep", "rotationDuration", "rotationEase"});
    // Either an area or a prop can be turned, and the check is the same for both, so the kind
    // found is not asked for.
    if (f.String(item, at, "objectToRotate", p.objectToRotate, false, true))
      ids.ExpectEither(p.objectToRotate, IdKind::Area, IdKind::Prop, key("objectToRotate"));
    ReadSigned(f, item, at, "rotationAnglePerStep", p.rotationAnglePerStep, kMaxDegrees, "degrees");
    ReadSeconds(f, item, at, "rotationDuration", p.rotationDuration);
    ReadEase(f, item, at, "rotationEase", p.rotationEase);
  } else if (p.kind == "AreaCompletionTracker3D") {
    f.OnlyKeys(item, at, {"kind", "id", "displayText", "totalAreasInLevel", "textFormat"});
    if (f.String(item, at, "displayText", p.displayText, false, true) &&
        ids.Expect(p.displayText, IdKind::Prop, key("displayText"))) {
      // As with a train's sign, the count needs a prop that was declared with text.
      const PropDef* prop = level.FindProp(p.displayText);
      if (prop && !prop->hasText)
        f.Problem(key("displayText"), "prop '" + p.displayText + "' has no \"text\" to write the count on");
    }
    f.Int(item, at, "totalAreasInLevel", p.totalAreasInLevel, false);
    f.String(item, at, "textFormat", p.textFormat, false);
  } else if (p.kind == "AreaDependencyManager") {
    f.OnlyKeys(item, at, {"kind", "id", "areaLinks"});
    if (const json* links = f.Array(item, at, "areaLinks")) {
      for (std::size_t i = 0; i < links->size(); ++i) {
        const std::string lat = JsonFields::Index(key("areaLinks"), i);
        const json& l = (*links)[i];
        if (!f.Object(l, lat)) continue;
        f.OnlyKeys(l, lat, {"triggerArea", "targetObjectToActivate", "onActivate"});
        AreaLinkDef link;
        if (f.String(l, lat, "triggerArea", link.triggerArea, true, true))
          ids.Expect(link.triggerArea, IdKind::Area, JsonFields::Key(lat, "triggerArea"));
        if (f.String(l, lat, "targetObjectToActivate", link.targetObjectToActivate, false, true))
          ids.Expect(link.targetObjectToActivate, IdKind::Prop,
                     JsonFields::Key(lat, "targetObjectToActivate"));
        if (const json* calls = f.Array(l, lat, "onActivate", false)) {
          const std::string cpath = JsonFields::Key(lat, "onActivate");
          for (std::size_t c = 0; c < calls->size(); ++c) {
            const std::string cat = JsonFields::Index(cpath, c);
            const json& call = (*calls)[c];
            if (!f.Object(call, cat)) continue;
            f.OnlyKeys(call, cat, {"object", "action"});
            ActionCallDef def;
            // The call is only stored here. Whether the action exists depends on the target's
            // kind, and a call may name a set piece further down the list whose kind has not been
            // read yet, so CheckSetPieceLinks judges it.
            f.String(call, cat, "object", def.object, true, true);
            f.String(call, cat, "action", def.action, true, true);
            link.onActivate.push_back(std::move(def));
          }
        }
        p.areaLinks.push_back(std::move(link));
      }
    }
  } else {
    // The list in the message comes from kSetPieceKinds, while acceptance depends on the branches
    // above. A new kind needs both an entry there and a branch here.
    std::string names;
    for (const char* k : kSetPieceKinds) names += (names.empty() ? "" : ", ") + std::string(k);
    f.Problem(kindPath, "unknown set piece kind '" + p.kind + "' (" + names + ")");
  }
  level.setPieces.push_back(std::move(p));
}

// Checks that need every set piece: onActivate calls name a prop or a set piece and one of its actions; an
// area drives off at most once; a character is released by one spawner; every inactive character is
// released by some spawner.
void CheckSetPieceLinks(JsonFields& f, IdTable& ids, LevelFile& level) {
  // Both map an id to the path of the set piece that claimed it first, so the message for a later
  // claim can point back to it.
  std::map<std::string, std::string> departures, spawnedBy;
  for (std::size_t i = 0; i < level.setPieces.size(); ++i) {
    const SetPieceDef& p = level.setPieces[i];
    const std::string at = JsonFields::Index("$.setPieces", i);
    // An unknown area was already reported while reading, so two set pieces naming the same
    // missing area are not also accused of sharing a departure.
    if ((p.kind == "TaxiMoveOut" || p.kind == "TrainMoveOnlySeated") && level.FindArea(p.on)) {
      auto [it, inserted] = departures.emplace(p.on, at);
      if (!inserted)
        f.Problem(JsonFields::Key(at, "on"),
                  "area '" + p.on + "' already drives off with the set piece at " + it->second);
    }
    if (p.kind == "CharacterSpawner") {
      for (std::size_t k = 0; k < p.charactersToSpawn.size(); ++k) {
        auto [it, inserted] = spawnedBy.emplace(p.charactersToSpawn[k], at);
        // The same path means one spawner lists the character twice, which ReadIdList has
        // reported; only a second, different spawner is a new problem.
        if (!inserted && it->second != at) {
          f.Problem(JsonFields::Index(JsonFields::Key(at, "charactersToSpawn"), k),
                    "'" + p.charactersToSpawn[k] + "' is already released by the spawner at " + it->second);
        }
      }
    }
    for (std::size_t l = 0; l < p.areaLinks.size(); ++l) {
      for (std::size_t c = 0; c < p.areaLinks[l].onActivate.size(); ++c) {
        const ActionCallDef& call = p.areaLinks[l].onActivate[c];
        const std::string cat = JsonFields::Key(at, "areaLinks") + "[" + std::to_string(l) + "].onActivate[" +
                                std::to_string(c) + "]";
        // A call without an object or an action has nothing to look up.
        if (call.object.empty() || call.action.empty()) continue;
        IdKind kind = IdKind::Prop;
        if (!ids.ExpectEither(call.object, IdKind::Prop, IdKind::SetPiece, JsonFields::Key(cat, "object"),
                              &kind))
          continue;
        // Must match the key used for props in ActionsOf; for a set piece it is replaced by that
        // piece's kind.
        std::string objectKind = "prop";
        if (kind == IdKind::SetPiece) {
          const SetPieceDef* target = level.FindSetPiece(call.object);
          objectKind = target ? target->kind : "";
        }
        const std::vector<std::string>& actions = ActionsOf(objectKind);
        // For example, "Show" on an AreaCompletionTracker3D is refused with "(ResetTracker,
        // UpdateText)", while any action on a TaxiMoveOut is refused with "(it has none)".
        if (std::find(actions.begin(), actions.end(), call.action) == actions.end()) {
          std::string names;
          for (const std::string& a : actions) names += (names.empty() ? "" : ", ") + a;
          f.Problem(JsonFields::Key(cat, "action"),
                    "'" + call.object + "' (" + (kind == IdKind::Prop ? std::string("a prop") : objectKind) +
                        ") has no action '" + call.action + "'" +
                        (names.empty() ? std::string(" (it has none)") : " (" + names + ")"));
        }
      }
    }
  }
  for (std::size_t i = 0; i < level.characters.size(); ++i) {
    const CharacterDef& c = level.characters[i];
    // Such a character would have no way into the level. Characters without an id are passed over,
    // as no spawner could name them.
    if (!c.active && !c.id.empty() && !spawnedBy.count(c.id)) {
      f.Problem(JsonFields::Key(JsonFields::Index("$.characters", i), "active"),
                "'" + c.id + "' starts inactive but no CharacterSpawner releases it");
    }
  }
}

// Reads the solution as an ordered list of drops. Checked are the form of each pair, that its ids
// exist, and that no character or seat is used twice; whether the drops actually fulfil the
// requirements is not tested here.
void ReadSolution(JsonFields& f, IdTable& ids, const json& list, const std::string& at, LevelFile& level) {
  std::map<std::string, std::string> seatUsedAt, characterUsedAt;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string path = JsonFields::Index(at, i);
    const json& drop = list[i];
    // The order of these tests matters: the elements may be indexed only once the value is known
    // to be an array of two, and `get<std::string>()` below would throw on anything but a string.
    if (!drop.is_array() || drop.size() != 2 || !drop[0].is_string() || !drop[1].is_string()) {
      f.Problem(path, std::string("expected [character id, seat id], found ") + JsonFields::TypeName(drop));
      continue;
    }
    std::string character = drop[0].get<std::string>(), seat = drop[1].get<std::string>();
    const std::string charPath = JsonFields::Index(path, 0), seatPath = JsonFields::Index(path, 1);
    // Character and seat are checked independently, so a drop with two wrong ids yields two
    // problems.
    if (ids.Expect(character, IdKind::Character, charPath)) {
      auto [it, inserted] = characterUsedAt.emplace(character, path);
      if (!inserted) f.Problem(charPath, "'" + character + "' is already dropped at " + it->second);
    }
    if (ids.Expect(seat, IdKind::Seat, seatPath)) {
      auto [it, inserted] = seatUsedAt.emplace(seat, path);
      if (!inserted) f.Problem(seatPath, "seat '" + seat + "' is already taken at " + it->second);
    }
    // The strings are moved out, so this has to stay after the last use of both; the maps above
    // hold their own copies.
    level.solution.emplace_back(std::move(character), std::move(seat));
  }
}

// Runs all checks on a parsed document and returns true when they added no problem. `level` is
// filled along the way even if the result is false, so the caller must discard it in that case.
bool CheckLevelDocument(const json& doc, JsonFields& f, const PeopleTable& people, LevelFile& level) {
  // The reporter may already hold problems on entry, so success is judged by comparing counts and
  // not by an empty list.
  const std::size_t before = f.ProblemCount();
  if (!doc.is_object()) {
    f.Problem("$", std::string("expected a level object, found ") + JsonFields::TypeName(doc));
    return false;
  }
  f.OnlyKeys(doc, "$",
             {"format", "levelId", "music", "timeLimit", "areas", "characters", "props", "requirements",
              "setPieces", "solution"});
  // An unsupported format is reported but reading goes on, so a file in another format can show
  // further problems that follow from it.
  if (f.Int(doc, "$", "format", level.format) && level.format != kLevelFormat) {
    f.Problem("$.format", "unsupported format " + std::to_string(level.format) + " (this game reads format " +
                              std::to_string(kLevelFormat) + ")");
  }
  f.String(doc, "$", "levelId", level.levelId, true, true);
  f.String(doc, "$", "music", level.music);
  // Exactly -1 means untimed, and comparing for equality works because a float holds -1 exactly.
  // Other negative values and 0 are refused: 0.5 and 3600 pass, -2 and 3601 do not.
  if (f.Number(doc, "$", "timeLimit", level.timeLimit) && level.timeLimit != -1.f &&
      !(level.timeLimit > 0.f && level.timeLimit <= kMaxSeconds)) {
    f.Problem("$.timeLimit",
              "must be -1 (untimed) or more than 0 and at most " + RangeText(kMaxSeconds) + " seconds");
  }

  // Lives for this one document. Areas, characters and props fill it first; anything that refers
  // to their ids must be read further down.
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
  if (const json* props = f.Array(doc, "$", "props", false)) {
    for (std::size_t i = 0; i < props->size(); ++i)
      ReadProp(f, ids, (*props)[i], JsonFields::Index("$.props", i), level);
  }
  // Set piece ids are declared before any reference is checked, so calls may name a later set piece.
  const json* setPieces = f.Array(doc, "$", "setPieces", false);
  if (setPieces) {
    for (std::size_t i = 0; i < setPieces->size(); ++i) {
      const json& item = (*setPieces)[i];
      // This early pass skips malformed entries silently, because ReadSetPiece looks at the same
      // items later and reports them. `contains` has to come before `item["id"]`: on a const
      // object, indexing a missing key is undefined.
      if (item.is_object() && item.contains("id") && item["id"].is_string() &&
          !item["id"].get<std::string>().empty())
        ids.Declare(item["id"].get<std::string>(), IdKind::SetPiece,
                    JsonFields::Key(JsonFields::Index("$.setPieces", i), "id"));
    }
  }
  // References are checked once every id is declared.
  if (const json* requirements = f.Array(doc, "$", "requirements")) {
    for (std::size_t i = 0; i < requirements->size(); ++i) {
      ReadRequirement(f, ids, (*requirements)[i], JsonFields::Index("$.requirements", i), level);
    }
  }
  if (setPieces) {
    // The second pass over the same array. By now areas, characters and props are also complete in
    // `level`, which the text, seat and active checks rely on.
    for (std::size_t i = 0; i < setPieces->size(); ++i)
      ReadSetPiece(f, ids, (*setPieces)[i], JsonFields::Index("$.setPieces", i), level);
  }
  CheckSetPieceLinks(f, ids, level);
  if (const json* solution = f.Array(doc, "$", "solution", false))
    ReadSolution(f, ids, *solution, "$.solution", level);
  // Warnings are kept in `level.warnings` and do not count here, so a level with nothing but
  // warnings is accepted.
  return f.ProblemCount() == before;
}

}  // namespace

// Works on text already in memory; `path` is used only for messages and as the level's source
// path. Problems are appended to `problems`, and on failure `out` keeps its earlier contents.
bool ParseLevelText(const std::string& text, const std::string& path, const PeopleTable& people,
                    LevelFile& out, std::vector<LevelProblem>& problems) {
  json doc;
  if (!ParseJsonText(text, path, doc, problems)) return false;
  JsonFields f(path, problems);
  LevelFile level;
  level.sourcePath = path;
  // Returning here drops the half-filled local level together with its warnings; only the problems
  // reach the caller.
  if (!CheckLevelDocument(doc, f, people, level)) return false;
  out = std::move(level);
  return true;
}

// Reads the file and hands its text to ParseLevelText. A failed read is reported at "$", the
// document root, since there is no place inside the file to point at.
bool LoadLevelFile(const std::string& path, const PeopleTable& people, LevelFile& out,
                   std::vector<LevelProblem>& problems) {
  std::string text, error;
  if (!eng::Content::ReadFile(path, text, &error)) {
    problems.push_back({path, "$", error});
    return false;
  }
  return ParseLevelText(text, path, people, out, problems);
}

// Reads order.json in `dir` and returns the listed levels as paths joined with `dir`, in list
// order. The level files themselves are not opened or parsed. It is all or nothing: `files` is
// cleared at the start and stays empty on failure.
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
    // Both kinds of slash are refused whatever the platform, as are "." and "..", so an entry
    // names something directly in `dir` and an order file means the same everywhere.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name == "." || name == "..") {
      f.Problem(at, "'" + name + "' must be a plain file name in " + dir);
      continue;
    }
    // Compares the exact spelling, so names that differ only in case count as two entries.
    if (!seen.insert(name).second) {
      f.Problem(at, "'" + name + "' is listed twice");
      continue;
    }
    const std::string full = (std::filesystem::path(dir) / name).string();
    std::error_code ec;
    // The overload with an error code does not throw on file system errors. It returns false
    // instead, so a file that cannot be examined gets the same message as a missing one.
    if (!std::filesystem::is_regular_file(full, ec)) {
      f.Problem(at, "no such level file: " + full);
      continue;
    }
    found.push_back(full);
  }
  // Checked after the loop so that all bad entries are reported in one run. A single one refuses
  // the whole order instead of leaving a gap in it.
  if (f.ProblemCount() != before) return false;
  files = std::move(found);
  return true;
}

}  // namespace game
