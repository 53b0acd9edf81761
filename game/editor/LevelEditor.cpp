/*
 * Edits one game level held as JSON: operations come in as JSON objects, change level_, and the
 * result is written with a fixed key order and line layout. Apply handles undo, redo, new, open
 * and recover itself and passes other operations to Edit, which changes level_ in place. On
 * success Commit records the old level and autosaves; on failure Apply puts the old level back.
 * Helpers check operation fields, drop removed ids from wishes, and word a wish as a sentence a
 * passenger says. Save and AddToOrder write files through a temporary file and a rename.
 */
#include "game/editor/LevelEditor.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "engine/platform/UserFiles.hpp"
#include "game/data/Enums.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/WishWordings.hpp"
#include "game/solver/LevelCheck.hpp"

namespace fs = std::filesystem;

namespace game::editor {
namespace {

// The key lists below give the order in which keys are written, not which keys are allowed. A key
// missing from its list is still saved, after the listed ones.
const std::vector<std::string> kTopKeys = {"format",     "levelId",      "music", "timeLimit", "areas",
                                           "characters", "requirements", "props", "setPieces", "solution"};
const std::vector<std::string> kAreaKeys = {"id", "name", "look", "variant", "position", "seats"};
const std::vector<std::string> kSeatKeys = {"id", "row", "col", "position"};
const std::vector<std::string> kCharacterKeys = {
    "id", "person", "position", "initialEmotion", "textSatisfaction", "textUnsatisfied", "active"};
const std::vector<std::string> kWishKeys = {"character",   "wishType",    "targetCharacters",
                                            "targetSeats", "targetAreas", "description"};
const std::vector<std::string> kPropKeys = {"id", "art", "position", "scale", "rotation", "active", "text"};
const std::vector<std::string> kSetPieceKeys = {"kind", "id", "on"};

// Reaction lines a new passenger starts with, in turn.
Json Reorder(const Json& object, const std::vector<std::string>& keys) {
  // Anything but an object passes through unchanged, so a malformed entry in a list is kept rather
  // than lost.
  if (!object.is_object()) return object;
  Json out = Json::object();
  // Listed keys go first, in list order, and the second loop appends the remaining ones in the
  // order they had. With kSeatKeys, {"col":1,"x":2,"id":"s"} becomes id, col, x. This relies on
  // Json keeping insertion order.
  for (const std::string& k : keys)
    if (object.contains(k)) out[k] = object[k];
  for (auto it = object.begin(); it != object.end(); ++it)
    if (!out.contains(it.key())) out[it.key()] = it.value();
  return out;
}

void ReorderEach(Json& level, const char* key, const std::vector<std::string>& keys) {
  // A missing or non-array list is left alone, so ordering a level adds no keys to it.
  if (!level.contains(key) || !level[key].is_array()) return;
  for (Json& item : level[key]) item = Reorder(item, keys);
}

// Compact JSON spaced the way the authored files are: ", " and ": " outside strings.
std::string Inline(const Json& value) {
  // dump() without an indent puts no spaces between tokens, so a space can be added after
  // separators without doubling one: {"a":[1,2]} becomes {"a": [1, 2]}.
  const std::string compact = value.dump();
  std::string out;
  out.reserve(compact.size() + compact.size() / 4);
  bool inString = false, escaped = false;
  for (char ch : compact) {
    out += ch;
    if (inString) {
      if (escaped)
        escaped = false;
      else if (ch == '\\')
        escaped = true;
      else if (ch == '"')
        inString = false;
      // Skipping the rest matters for the closing quote too: it has just cleared inString, and the
      // test below would take it for an opening quote.
      continue;
    }
    if (ch == '"') inString = true;
    if (ch == ',' || ch == ':') out += ' ';
  }
  return out;
}

// Keeps computed coordinates short in the file: 1.1 * 3 gives 3.3000000000000003 in doubles, which
// comes out as 3.3.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }

bool ReadPosition(const nlohmann::json& op, const char* key, Json& out, std::string& error) {
  // An absent key is no error and leaves out untouched. Callers pass a null Json and test
  // is_null() to tell "not given" from a position.
  if (!op.contains(key)) return true;
  const auto& p = op[key];
  // The size is tested before p[0] and p[1] are read, and the type before get<double>(). Exactly
  // 1000 or -1000 is still accepted.
  if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number() ||
      std::fabs(p[0].get<double>()) > 1000 || std::fabs(p[1].get<double>()) > 1000) {
    error = std::string("\"") + key + "\" must be [x, y], two numbers of world units within ±1000";
    return false;
  }
  out = Json::array({Round2(p[0].get<double>()), Round2(p[1].get<double>())});
  return true;
}

// When the key is absent and not required, out keeps the value the caller put in it, which is how
// defaults work: seats starts as "all" and stays so unless the operation says otherwise. error is
// set whenever the result is false.
bool ReadString(const nlohmann::json& op, const char* key, std::string& out, std::string& error,
                bool required) {
  if (!op.contains(key)) {
    if (required) error = std::string("the operation needs \"") + key + "\"";
    return !required;
  }
  if (!op[key].is_string()) {
    error = std::string("\"") + key + "\" must be a string";
    return false;
  }
  out = op[key].get<std::string>();
  return true;
}

bool ReadIdList(const nlohmann::json& op, const char* key, Json& out, std::string& error) {
  // As with positions, an absent list leaves out null. An empty list is a real value, which the
  // wish code takes as "remove these targets".
  if (!op.contains(key)) return true;
  if (!op[key].is_array()) {
    error = std::string("\"") + key + "\" must be a list of ids";
    return false;
  }
  for (const auto& v : op[key])
    if (!v.is_string()) {
      error = std::string("\"") + key + "\" must be a list of ids";
      return false;
    }
  // Converts from nlohmann::json to the level's Json type. The ids are checked to be strings but
  // not looked up in the level.
  out = Json(op[key]);
  return true;
}

// The result points into the level itself, so writing through it edits the level. It holds only
// until that list is changed; null means no entry has the id.
Json* FindById(Json& level, const char* list, const std::string& id) {
  if (!level.contains(list) || !level[list].is_array()) return nullptr;
  for (Json& item : level[list])
    if (item.is_object() && item.value("id", "") == id) return &item;
  return nullptr;
}

// Drops `ids` from every wish's target lists.
void ForgetTargets(Json& level, const std::set<std::string>& ids) {
  if (!level.contains("requirements") || !level["requirements"].is_array()) return;
  for (Json& r : level["requirements"]) {
    // One set of ids is matched against the three kinds of target, so removing an area can pass
    // the area's id and its seats' ids together. This relies on ids being unique across kinds,
    // which UsedIds checks for new areas and passengers.
    for (const char* key : {"targetCharacters", "targetSeats", "targetAreas"}) {
      if (!r.contains(key) || !r[key].is_array()) continue;
      Json kept = Json::array();
      for (const Json& t : r[key])
        if (!t.is_string() || !ids.count(t.get<std::string>())) kept.push_back(t);
      // A list that has lost its last target is erased, not left as []. With {"p1"} forgotten,
      // ["p1","p2"] becomes ["p2"], and ["p1"] loses its key.
      if (kept.empty())
        r.erase(key);
      else
        r[key] = kept;
    }
  }
}

const AreaLookShape* ShapeOf(const std::string& look) {
  // Static because the returned pointer leads into rules.looks and has to outlive the call. Null
  // means the look is unknown, and addArea uses that as its check of the look.
  static const LevelLayoutRules rules;
  for (const AreaLookShape& s : rules.looks)
    if (look == s.look) return &s;
  return nullptr;
}

// Seat ids follow from area, row and column: row 1, column 0 of "taxi1" is "taxi1_r1c0". Removing
// a seat and adding it back with toggleSeat therefore gives the same generated id.
Json MakeSeat(const std::string& areaId, const AreaLookShape& shape, int row, int col) {
  Json seat = Json::object();
  seat["id"] = areaId + "_r" + std::to_string(row) + "c" + std::to_string(col);
  seat["row"] = row;
  seat["col"] = col;
  // Starts from the look's spot for row 0, column 0 and steps 1.1 in x for each column and -1.1 in
  // y for each row, so higher rows lie at lower y. The area's own position is not added in.
  seat["position"] = Json::array({Round2(shape.spot00.x + 1.1 * col), Round2(shape.spot00.y - 1.1 * row)});
  return seat;
}

std::string NameOf(const Json& level, const PeopleTable& people, const std::string& characterId) {
  if (level.contains("characters") && level["characters"].is_array())
    for (const Json& c : level["characters"])
      if (c.is_object() && c.value("id", "") == characterId) {
        // An unknown person or an empty name falls through to the id, so the result is still
        // something that can be shown.
        const PersonDef* p = people.Find(c.value("person", ""));
        if (p && !p->name.empty()) return p->name;
      }
  return characterId;
}

// The area as a passenger calls it, as levelgen says it: "the red taxi" (by its colour), "the bus" (the
// only one), else by the side of the board only it is on: "the left park", "the top taxi".
std::string AreaPhrase(const Json& level, const std::string& areaId) {
  const Json* area = nullptr;
  // The conditional mixes an element with a new array, so it yields a copy, which the reference
  // keeps alive to the end of the function. area and &other below both point into that copy, which
  // makes comparing them valid.
  const Json& areas = level.contains("areas") && level["areas"].is_array() ? level["areas"] : Json::array();
  for (const Json& a : areas)
    if (a.is_object() && a.value("id", "") == areaId) area = &a;
  if (!area) return "that area";
  const std::string look = area->value("look", std::string("area"));
  const std::string variant = area->value("variant", "");
  // "platform" is a variant that replaces the noun, while other variants are put in front of it as
  // an adjective: variant "red" with look "taxi" gives "the red taxi", variant "platform" gives
  // "the platform".
  const std::string word = variant == "platform" ? "platform" : look == "zone" ? "park" : look;
  if (!variant.empty() && variant != "platform") return "the " + variant + " " + word;
  // A missing or malformed position counts as 0, which the tests below place on the right and at
  // the bottom.
  auto at = [](const Json& a) {
    const Json& p = a.value("position", Json::array({0.0, 0.0}));
    return std::pair<double, double>{
        p.is_array() && p.size() == 2 && p[0].is_number() ? p[0].get<double>() : 0,
        p.is_array() && p.size() == 2 && p[1].is_number() ? p[1].get<double>() : 0};
  };
  const auto [x, y] = at(*area);
  // Looks for the shortest phrase that still singles the area out among those of the same look and
  // variant. Taxis at (-3, 2) and (3, 2) differ by side, giving "the left taxi"; at (-3, 2) and
  // (-3, -2) they share a side, giving "the top taxi" for the first.
  bool alone = true, aloneOnSide = true, aloneOnLevel = true;
  for (const Json& other : areas) {
    if (&other == area || other.value("look", "") != look || other.value("variant", "") != variant) continue;
    alone = false;
    const auto [ox, oy] = at(other);
    // Both coordinates are compared by sign alone, with the same cut as the words below: x of 0 is
    // right, y of 0 is bottom. Changing one test without the other would give phrases that fit two
    // areas.
    if ((ox < 0) == (x < 0)) aloneOnSide = false;
    if ((oy > 0) == (y > 0)) aloneOnLevel = false;
  }
  if (alone) return "the " + word;
  const std::string side = x < 0 ? "left" : "right", height = y > 0 ? "top" : "bottom";
  if (aloneOnSide) return "the " + side + " " + word;
  if (aloneOnLevel) return "the " + height + " " + word;
  // Reached when one area shares the side and one shares the height, so both words are needed, as
  // in "the top-left taxi".
  return "the " + height + "-" + side + " " + word;
}

// The side ("front", "back", "left", "right") whose seats of one area are exactly `seatIds`, with that
// area's id; "" when the seats are not one whole row or column.
std::string SeatSide(const Json& level, const std::vector<std::string>& seatIds, std::string& areaId) {
  if (seatIds.empty() || !level.contains("areas") || !level["areas"].is_array()) return "";
  // As a set, so the order of the wish's targets and repeated ids make no difference to the match.
  const std::set<std::string> wanted(seatIds.begin(), seatIds.end());
  for (const Json& a : level["areas"]) {
    if (!a.is_object() || !a.contains("seats") || !a["seats"].is_array()) continue;
    // The last row and column come from the seats present, not from the look's full grid. If the
    // third row of an area has been removed, its second row counts as the back.
    int lastRow = 0, lastCol = 0;
    for (const Json& s : a["seats"]) {
      lastRow = std::max(lastRow, s.value("row", 0));
      lastCol = std::max(lastCol, s.value("col", 0));
    }
    // The order settles ties: in an area with a single row, front and back select the same seats
    // and "front" wins.
    const std::pair<const char*, std::function<bool(const Json&)>> sides[] = {
        {"front", [](const Json& s) { return s.value("row", 0) == 0; }},
        {"back", [lastRow](const Json& s) { return s.value("row", 0) == lastRow; }},
        {"left", [](const Json& s) { return s.value("col", 0) == 0; }},
        {"right", [lastCol](const Json& s) { return s.value("col", 0) == lastCol; }}};
    for (const auto& [side, in] : sides) {
      std::set<std::string> group;
      for (const Json& s : a["seats"])
        if (in(s)) group.insert(s.value("id", ""));
      // The groups must be equal, not merely overlap: one seat of a two-seat row is no side, nor
      // are a row and one seat more. areaId is written only on a match.
      if (group == wanted) {
        areaId = a.value("id", "");
        return side;
      }
    }
  }
  return "";
}

std::string JoinWith(const std::vector<std::string>& names, const char* last) {
  // The last name is joined with the given word and earlier ones with commas: {"A","B","C"} with
  // "or" gives "A, B or C", two names give "A or B", one stays bare and an empty list gives "".
  std::string out;
  for (size_t i = 0; i < names.size(); ++i)
    out += (i == 0                  ? ""
            : i + 1 == names.size() ? std::string(" ") + last + " "
                                    : std::string(", ")) +
           names[i];
  return out;
}

// "the front left seat of the red taxi": the seat's row and side in its area, as the player sees it.
std::string SeatWords(const Json& level, const std::string& seatId) {
  if (level.contains("areas") && level["areas"].is_array())
    for (const Json& a : level["areas"]) {
      if (!a.is_object() || !a.contains("seats") || !a["seats"].is_array()) continue;
      int lastRow = 0;
      // Needs a pass of its own, since the row word of a seat depends on the largest row in its
      // area.
      for (const Json& s : a["seats"]) lastRow = std::max(lastRow, s.value("row", 0));
      for (const Json& s : a["seats"]) {
        if (s.value("id", "") != seatId) continue;
        const int row = s.value("row", 0);
        // A park's rows are its top and bottom, its seats benches (as its wishes say).
        const bool park = a.value("look", "") == "zone";
        // Row 0 is tested first, so the seats of a single-row area are "front" and not "back". In
        // an area with rows 0 to 2, row 1 is "middle".
        const std::string rowWord = row == 0         ? (park ? "top" : "front")
                                    : row == lastRow ? (park ? "bottom" : "back")
                                                     : "middle";
        const std::string side = s.value("col", 0) == 0 ? "left" : "right";
        return "the " + rowWord + " " + side + (park ? " bench of " : " seat of ") +
               AreaPhrase(level, a.value("id", ""));
      }
    }
  // SeatName compares with this exact text to see that nothing was found, so the two must change
  // together.
  return "that seat";
}

}  // namespace

// Holds the keys the rest of the editor counts on, with -1 for an untimed level. "props" and
// "setPieces" are left out, which matches how the set operation drops them once they are empty.
Json EmptyLevel(const std::string& levelId) {
  Json level = Json::object();
  level["format"] = kLevelFormat;
  level["levelId"] = levelId;
  level["music"] = "";
  level["timeLimit"] = -1;
  level["areas"] = Json::array();
  level["characters"] = Json::array();
  level["requirements"] = Json::array();
  return level;
}

// Works on a copy and changes only the order of keys, not values or the order of lists. Ordering
// an ordered level gives the same result, so it does no harm that Apply and FormatLevel both do
// it.
Json OrderedLevel(const Json& input) {
  Json level = Reorder(input, kTopKeys);
  if (level.contains("areas") && level["areas"].is_array()) {
    for (Json& a : level["areas"]) {
      a = Reorder(a, kAreaKeys);
      if (a.is_object() && a.contains("seats") && a["seats"].is_array())
        for (Json& s : a["seats"]) s = Reorder(s, kSeatKeys);
    }
  }
  ReorderEach(level, "characters", kCharacterKeys);
  ReorderEach(level, "requirements", kWishKeys);
  ReorderEach(level, "props", kPropKeys);
  ReorderEach(level, "setPieces", kSetPieceKeys);
  return level;
}

// Puts each top-level key on its own line, each entry of a non-empty list on one line, and the
// seats of an area on one line apiece. A change to one seat or passenger then touches few lines of
// the file.
std::string FormatLevel(const Json& input) {
  const Json level = OrderedLevel(input);
  if (!level.is_object()) return Inline(level) + "\n";
  std::string out = "{\n";
  bool first = true;
  for (auto it = level.begin(); it != level.end(); ++it) {
    // The comma is written before the next key instead of after the current one, so the last key
    // has none, which JSON requires.
    out += first ? "" : ",\n";
    first = false;
    out += "  " + Inline(Json(it.key())) + ": ";
    const Json& v = it.value();
    // Plain values, objects and empty lists stay on the key's line, so an empty list reads [] and
    // not a bracket pair over two lines.
    if (!v.is_array() || v.empty()) {
      out += Inline(v);
      continue;
    }
    out += "[\n";
    for (size_t i = 0; i < v.size(); ++i) {
      const Json& item = v[i];
      if (it.key() == "areas" && item.is_object() && item.contains("seats") && item["seats"].is_array() &&
          !item["seats"].empty()) {
        // The area is written without its seats first, and those follow by hand. This also puts
        // "seats" last in the area, behind keys that kAreaKeys does not list.
        Json head = item;
        head.erase("seats");
        std::string h = Inline(head);
        // Removes the closing brace so that "seats" can still go inside the object; the "]}" below
        // closes it again. An area with nothing but seats leaves just "{", hence no comma in that
        // case.
        h.pop_back();
        out += "    " + h + (head.empty() ? "" : ", ") + "\"seats\": [\n";
        const Json& seats = item["seats"];
        for (size_t s = 0; s < seats.size(); ++s)
          out += "      " + Inline(seats[s]) + (s + 1 < seats.size() ? ",\n" : "\n");
        out += "    ]}";
      } else {
        out += "    " + Inline(item);
      }
      out += i + 1 < v.size() ? ",\n" : "\n";
    }
    out += "  ]";
  }
  out += "\n}\n";
  return out;
}

std::string PassengerName(const Json& level, const PeopleTable& people, const std::string& id) {
  return NameOf(level, people, id);
}

std::string AreaName(const Json& level, const std::string& id) {
  if (level.contains("areas") && level["areas"].is_array())
    for (const Json& a : level["areas"])
      if (a.is_object() && a.value("id", "") == id) {
        const std::string name = a.value("name", "");
        // An area without a name, like one that is not found, is shown by its id.
        return name.empty() ? id : name;
      }
  return id;
}

std::string SeatName(const Json& level, const std::string& seatId) {
  const std::string words = SeatWords(level, seatId);
  // Falls back to the id, because the placeholder phrase would not tell the designer which target
  // is meant.
  return words == "that seat" ? seatId : words;
}

std::string WishTypeWords(const std::string& type) {
  if (type == "NextTo") return "next to";
  if (type == "NotNextTo") return "not next to";
  if (type == "NextToAll") return "next to all of";
  if (type == "Alone") return "alone";
  if (type == "Special") return "anywhere";
  // An unknown type is returned as it stands, so it stays visible instead of turning into an empty
  // label.
  return type;
}

// Reduces the wish to a wordings::Meaning, which says what kind of sentence is needed and which
// names fill it, then picks one of the wordings for it. The kind depends on the type and on which
// target lists are filled, tested from the most specific to the least. The same arguments give the
// same sentence; a different vary can give another.
std::string SuggestWording(const Json& level, const PeopleTable& people, const std::string& type,
                           const std::vector<std::string>& targetCharacters,
                           const std::vector<std::string>& targetSeats,
                           const std::vector<std::string>& targetAreas, int vary) {
  using wordings::Say;
  std::vector<std::string> names;
  for (const std::string& c : targetCharacters) names.push_back(NameOf(level, people, c));
  std::vector<std::string> areas;
  for (const std::string& a : targetAreas) areas.push_back(AreaPhrase(level, a));
  std::string seatArea;
  // Targets that make up a whole row or column can be worded as a side, such as the front of the
  // bus, in place of a list of seats. Otherwise side and seatArea are empty.
  const std::string side = SeatSide(level, targetSeats, seatArea);
  const bool all = type == "NextToAll", apart = type == "NotNextTo";

  wordings::Meaning m;
  m.name = JoinWith(names, all ? "and" : "or");
  // Areas to avoid are joined with "and" because the wish rules out every one of them, while for a
  // positive wish one of them is enough, hence "or".
  m.area = JoinWith(areas, apart || all ? "and" : "or");
  m.side = side;
  const std::string areaOfSeats = side.empty() ? "" : seatArea;
  // A side belongs to one area, so that area replaces the phrase built from targetAreas. vehicle
  // is set only when a single area is meant, and is false for a "zone".
  if (!areaOfSeats.empty()) {
    m.area = AreaPhrase(level, areaOfSeats);
    for (const Json& a : level.value("areas", Json::array()))
      if (a.value("id", "") == areaOfSeats) m.vehicle = a.value("look", "") != "zone";
  } else if (targetAreas.size() == 1) {
    for (const Json& a : level.value("areas", Json::array()))
      if (a.value("id", "") == targetAreas.front()) m.vehicle = a.value("look", "") != "zone";
  }
  bool single = false;  // a seat list that is no whole row or column: worded seat by seat below
  if (type == "Special") {
    m.say = Say::Anywhere;
  } else if (type == "Alone") {
    m.say = Say::Alone;
  } else if (apart) {
    if (!names.empty())
      m.say = Say::Apart;
    else if (!areas.empty())
      m.say = Say::NotInArea;
    else if (!side.empty())
      m.say = Say::NotSeats;
    else
      single = true;
  } else if (!names.empty() && !areas.empty() && all) {
    m.say = Say::AreaBeside;
  } else if (!names.empty() && !side.empty() && all) {
    m.say = Say::SeatsBeside;
  } else if (!names.empty()) {
    // Only a plain choice between two people has its own sentence, with the names in separate
    // fields. Three people stay in one field as "A, B or C", and for NextToAll two are joined as
    // "A and B".
    m.say = names.size() == 2 && !all ? Say::BesideEither : Say::Beside;
    if (m.say == Say::BesideEither) {
      m.name = names[0];
      m.other = names[1];
    }
  } else if (!areas.empty()) {
    m.say = Say::InArea;
  } else if (!side.empty()) {
    m.say = Say::Seats;
  } else if (!targetSeats.empty()) {
    single = true;
  } else {
    m.say = Say::Anywhere;  // a wish with nothing to be next to holds nowhere: the panel says so
  }
  // The modulo below needs a number that is not negative, as a negative index would fall outside
  // the lists.
  const int v = std::abs(vary);
  if (single) {
    std::vector<std::string> seats;
    for (const std::string& s : targetSeats) seats.push_back(SeatWords(level, s));
    const std::string where = JoinWith(seats, apart ? "and" : "or");
    if (apart) {
      const char* options[] = {"Not ", "Anywhere but ", "Please, not "};
      // With v of 1 this is "Anywhere but the front left seat of the bus!"; 0 and 2 end in a full
      // stop.
      return options[v % 3] + where + (v % 3 == 1 ? "!" : ".");
    }
    const char* options[] = {"I want ", "My seat is ", "I always take "};
    std::string text = options[v % 3] + where + ".";
    return text;
  }
  // The wordings that fit a bubble first, then the rest; `vary` walks through them.
  std::vector<std::string> fits, longer;
  // The limit of 56 is measured with size(), which counts bytes, so a letter outside ASCII in a
  // name uses up more than one.
  for (const auto& [key, text] : wordings::Wordings(m)) (text.size() <= 56 ? fits : longer).push_back(text);
  const std::vector<std::string>& pool = fits.empty() ? longer : fits;
  // The modulo wraps around: with three wordings in the pool, vary 5 takes index 2. The fixed
  // sentence guards against an empty pool, where the modulo would divide by zero.
  return pool.empty() ? "I have a wish." : pool[static_cast<size_t>(v) % pool.size()];
}

LevelEditor::LevelEditor(PeopleTable people) : people_(std::move(people)), level_(EmptyLevel()) {}

std::string LevelEditor::FreshId(const std::string& stem) const {
  const std::set<std::string> used = UsedIds();
  // Takes the lowest free number, so a gap is filled again: with p1 and p3 in use the next is p2.
  // The loop ends because the set of used ids is finite.
  for (int n = 1;; ++n)
    if (!used.count(stem + std::to_string(n))) return stem + std::to_string(n);
}

// Gathers the ids of areas, their seats, passengers, props and set pieces into one set, so a new
// id differs from every kind. Wishes are not searched: operations address them by their index in
// the list.
std::set<std::string> LevelEditor::UsedIds() const {
  std::set<std::string> used;
  auto collect = [&used](const Json& list) {
    if (!list.is_array()) return;
    for (const Json& item : list) {
      if (!item.is_object()) continue;
      if (item.contains("id") && item["id"].is_string()) used.insert(item["id"].get<std::string>());
      if (item.contains("seats") && item["seats"].is_array())
        for (const Json& s : item["seats"])
          if (s.is_object() && s.contains("id") && s["id"].is_string())
            used.insert(s["id"].get<std::string>());
    }
  };
  for (const char* key : {"areas", "characters", "props", "setPieces"})
    if (level_.contains(key)) collect(level_[key]);
  return used;
}

// Takes the level as it was before the edit; level_ must already hold the new one, since that is
// what gets autosaved. Clearing redo_ is needed because the undone levels no longer follow from
// the current one.
void LevelEditor::Commit(Json before) {
  undo_.push_back(std::move(before));
  redo_.clear();
  ++version_;
  WriteAutosave();
}

// Failures are silent by design of the flow: the edit itself has succeeded in memory and the
// caller gets no error from here. An empty target means there is nowhere to write.
void LevelEditor::WriteAutosave() {
  const std::string target = AutosaveTarget();
  if (target.empty()) return;
  // Written beside the target and renamed over it, so a write that breaks off leaves the previous
  // autosave intact. The inner block closes the stream before the rename.
  const std::string temp = target + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out << FormatLevel(level_);
    if (!out.flush()) return;
  }
  std::error_code ec;
  fs::rename(temp, target, ec);
  if (!ec) eng::UserFiles::Kept(target);
}

// source is the file that is read and path the one the level belongs to afterwards; they differ on
// recover, where the text comes from the autosave. It returns false only if source cannot be
// opened, and then nothing has changed. Unreadable JSON still returns true, with an empty level
// and the reasons in openProblems_.
bool LevelEditor::Open(const std::string& path, const std::string& source, std::string& error) {
  std::ifstream in(source, std::ios::binary);
  if (!in) {
    error = "cannot open " + source;
    return false;
  }
  std::stringstream text;
  text << in.rdbuf();
  std::vector<LevelProblem> problems;
  nlohmann::json parsed;
  Json level;
  if (ParseJsonText(text.str(), source, parsed, problems) && !parsed.is_object())
    problems.push_back({source, "$", "a level file holds one JSON object"});
  if (problems.empty()) {
    // Parsed a second time because the first result is a nlohmann::json, which sorts its keys.
    // Parsing into Json keeps the file's order for keys that the ordering lists do not know.
    level = Json::parse(text.str());
    level.erase("solution");  // found again at save
  } else {
    // The replacement level is named after the file: "levels/park3.json" gives the levelId
    // "park3".
    level = EmptyLevel(path.empty() ? std::string("new_level") : fs::path(path).stem().string());
  }
  level_ = OrderedLevel(level);
  openProblems_ = problems;
  path_ = path;
  // The stored steps belong to the level held before, so undo must not reach back past an open. No
  // autosave is written here, which leaves an existing one in place for a later recover.
  undo_.clear();
  redo_.clear();
  proposal = nullptr;
  ++version_;
  return true;
}

// Returns true when the operation was carried out, else false with error set and the level as it
// was. answer is not rolled back, as Edit may fill it before a later field is refused, so read it
// only after true.
bool LevelEditor::Apply(const nlohmann::json& op, nlohmann::json& answer, std::string& error) {
  if (!op.is_object() || !op.contains("op") || !op["op"].is_string()) {
    error = "an editor operation is a JSON object with \"op\"";
    return false;
  }
  const std::string name = op["op"].get<std::string>();
  if (name == "undo" || name == "redo") {
    // Undo and redo are one move in opposite directions: the current level goes onto one stack and
    // the top of the other becomes current. After edits A, B, C, undo_ holds A and B; one undo
    // makes B current, with A left in undo_ and C in redo_.
    auto& from = name == "undo" ? undo_ : redo_;
    auto& to = name == "undo" ? redo_ : undo_;
    if (from.empty()) {
      error = "nothing to " + name;
      return false;
    }
    to.push_back(level_);
    level_ = from.back();
    from.pop_back();
    // The number goes up on undo as well, so an earlier level that comes back does not get its old
    // version back.
    ++version_;
    WriteAutosave();
    return true;
  }
  if (name == "new") {
    std::string id = "new_level", path;
    // Both fields are read before anything is replaced, so a wrong type leaves the current level
    // untouched.
    if (!ReadString(op, "levelId", id, error, false) || !ReadString(op, "path", path, error, false))
      return false;
    level_ = EmptyLevel(id);
    path_ = path;
    openProblems_.clear();
    undo_.clear();
    redo_.clear();
    proposal = nullptr;
    ++version_;
    WriteAutosave();
    return true;
  }
  if (name == "open" || name == "recover") {
    // Starts as the current file, so recover may leave out "path" and means the open level. For
    // open the path is required.
    std::string path = path_;
    if (!ReadString(op, "path", path, error, name == "open")) return false;
    if (path.empty() && name == "recover") {  // the level that had no file yet
      if (unsavedAutosave_.empty()) {
        error = "recover needs \"path\" (no file is open)";
        return false;
      }
      if (!Open("", unsavedAutosave_, error)) return false;
      answer["problems"] = openProblems_.size();
      return true;
    }
    // The level's own path is kept even when the autosave is read, so a later save goes to the
    // real file and not to the autosave.
    if (!Open(path, name == "recover" ? AutosavePath(path) : path, error)) return false;
    answer["problems"] = openProblems_.size();
    std::error_code ec;
    // Reports that an autosave exists for the opened file, so that the caller can offer to recover
    // it. After a recover it is false.
    answer["autosave"] = name == "open" && fs::exists(AutosavePath(path), ec);
    return true;
  }
  // A full copy taken before the edit serves two ends: it is the way back when Edit fails halfway,
  // and the undo step when it succeeds.
  Json before = level_;
  if (!Edit(op, answer, error)) {
    level_ = std::move(before);
    return false;
  }
  level_ = OrderedLevel(level_);
  Commit(std::move(before));
  return true;
}

// May change level_ and then return false, for example when addArea has added the area and
// "variant" has the wrong type. It must therefore be called through Apply, which restores the
// level. Apply has also checked that "op" is a string.
bool LevelEditor::Edit(const nlohmann::json& op, nlohmann::json& answer, std::string& error) {
  const std::string name = op["op"].get<std::string>();
  // The three lists are created before the references below are taken: a missing list would break
  // them, and adding a key later could move the others in memory.
  for (const char* list : {"areas", "characters", "requirements"})
    if (!level_.contains(list) || !level_[list].is_array()) level_[list] = Json::array();
  Json& areas = level_["areas"];
  Json& characters = level_["characters"];
  Json& wishes = level_["requirements"];

  if (name == "set") {
    std::string field;
    if (!ReadString(op, "field", field, error, true)) return false;
    if (!op.contains("value")) {
      error = "set needs \"value\"";
      return false;
    }
    const auto& value = op["value"];
    if (field == "levelId" || field == "music") {
      if (!value.is_string()) {
        error = field + " must be a string";
        return false;
      }
    } else if (field == "timeLimit") {
      if (!value.is_number() ||
          (value.get<double>() != -1 && (value.get<double>() <= 0 || value.get<double>() > 3600))) {
        error = "timeLimit must be -1 (untimed) or seconds from 1 to 3600";
        return false;
      }
    } else if (field == "props" || field == "setPieces") {
      if (!value.is_array()) {
        error = field + " must be a list, as the level format has it";
        return false;
      }
    } else {
      error = "set: the field must be levelId, music, timeLimit, props or setPieces";
      return false;
    }
    // An empty list is stored as no key at all, so a level whose props were cleared is written
    // like one that had none.
    if ((field == "props" || field == "setPieces") && value.empty())
      level_.erase(field);
    else
      level_[field] = Json(value);
    return true;
  }

  if (name == "addArea" || name == "setArea") {
    Json* area = nullptr;
    std::string id, look;
    if (name == "addArea") {
      if (!ReadString(op, "look", look, error, true)) return false;
      if (!ShapeOf(look)) {
        error = "look must be taxi, bus, train or zone";
        return false;
      }
      if (!ReadString(op, "id", id, error, false)) return false;
      // Without an id the look serves as the stem: the first taxi becomes "taxi1", the next
      // "taxi2".
      if (id.empty()) id = FreshId(look);
      if (UsedIds().count(id)) {
        error = "the id \"" + id + "\" is taken";
        return false;
      }
      Json a = Json::object();
      a["id"] = id;
      // The default name is the look with a capital, "taxi" to "Taxi". look[0] exists because
      // ShapeOf has accepted the look. A "name" in the operation replaces it further down.
      a["name"] = std::string(1, static_cast<char>(std::toupper(look[0]))) + look.substr(1);
      a["look"] = look;
      a["position"] = Json::array({0.0, 0.0});
      a["seats"] = Json::array();
      std::string seats = "all";
      if (!ReadString(op, "seats", seats, error, false)) return false;
      if (seats == "all") {
        const AreaLookShape* shape = ShapeOf(look);
        // Row by row, then column by column, which is the grid order that toggleSeat relies on
        // when it inserts.
        for (int r = 0; r < shape->rows; ++r)
          for (int c = 0; c < shape->cols; ++c) a["seats"].push_back(MakeSeat(id, *shape, r, c));
      } else if (seats != "none") {
        error = "seats must be \"all\" or \"none\"";
        return false;
      }
      areas.push_back(a);
      // Points at the element in the list, not at the local a, so the shared part below changes
      // the level for both operations.
      area = &areas.back();
      answer["id"] = id;
    } else {
      if (!ReadString(op, "id", id, error, true)) return false;
      area = FindById(level_, "areas", id);
      if (!area) {
        error = "the level has no area \"" + id + "\"";
        return false;
      }
    }
    std::string text;
    if (op.contains("name")) {
      if (!ReadString(op, "name", text, error, true)) return false;
      (*area)["name"] = text;
    }
    if (op.contains("variant")) {
      if (!ReadString(op, "variant", text, error, true)) return false;
      // An empty variant removes the key, which is how a variant is taken off again.
      if (text.empty())
        area->erase("variant");
      else
        (*area)["variant"] = text;
    }
    Json position;
    if (!ReadPosition(op, "position", position, error)) return false;
    // Null means that no position was given, so a setArea that only renames leaves the area where
    // it is.
    if (!position.is_null()) (*area)["position"] = position;
    return true;
  }

  if (name == "toggleSeat") {
    std::string id;
    if (!ReadString(op, "area", id, error, true)) return false;
    Json* area = FindById(level_, "areas", id);
    if (!area) {
      error = "the level has no area \"" + id + "\"";
      return false;
    }
    const AreaLookShape* shape = ShapeOf(area->value("look", ""));
    // The order of the tests matters: the type is checked before get<int>() and the shape for null
    // before its rows and cols are read. For a shape of 2 rows, rows 0 and 1 are accepted.
    if (!op.contains("row") || !op.contains("col") || !op["row"].is_number_integer() ||
        !op["col"].is_number_integer() || !shape || op["row"].get<int>() < 0 || op["col"].get<int>() < 0 ||
        op["row"].get<int>() >= shape->rows || op["col"].get<int>() >= shape->cols) {
      error = "toggleSeat needs \"row\" and \"col\", a cell of the area's grid";
      return false;
    }
    const int row = op["row"].get<int>(), col = op["col"].get<int>();
    Json& seats = (*area)["seats"];
    if (!seats.is_array()) seats = Json::array();
    for (size_t i = 0; i < seats.size(); ++i) {
      if (seats[i].value("row", -1) == row && seats[i].value("col", -1) == col) {
        // The id is taken from the seat before the seat is erased. Wishes lose it as a target, and
        // toggling the seat back on does not give it back to them; undo does.
        ForgetTargets(level_, {seats[i].value("id", "")});
        seats.erase(i);
        // Null tells the caller that the seat was removed; an id, set further down, that it was
        // added.
        answer["seat"] = nullptr;
        return true;
      }
    }
    Json seat = MakeSeat(id, *shape, row, col);
    answer["seat"] = seat["id"];
    // Kept in grid order, as the authored files have them.
    size_t at = 0;
    // Finds the first seat that comes after the new one by row, then column. With (0,0), (0,1),
    // (1,1) present, (1,0) passes two seats and goes in at index 2.
    while (at < seats.size() && (seats[at].value("row", 0) < row ||
                                 (seats[at].value("row", 0) == row && seats[at].value("col", 0) < col)))
      ++at;
    seats.insert(seats.begin() + static_cast<std::ptrdiff_t>(at), seat);
    return true;
  }

  if (name == "removeArea") {
    std::string id;
    if (!ReadString(op, "id", id, error, true)) return false;
    for (size_t i = 0; i < areas.size(); ++i) {
      if (areas[i].value("id", "") != id) continue;
      // The area's id and its seats' ids are collected first, since they cannot be read once the
      // area is erased, and wishes may name either.
      std::set<std::string> gone = {id};
      if (areas[i].contains("seats") && areas[i]["seats"].is_array())
        for (const Json& s : areas[i]["seats"]) gone.insert(s.value("id", ""));
      areas.erase(i);
      ForgetTargets(level_, gone);
      return true;
    }
    error = "the level has no area \"" + id + "\"";
    return false;
  }

  if (name == "addPassenger" || name == "setPassenger") {
    Json* c = nullptr;
    std::string id, text;
    if (name == "addPassenger") {
      std::string person;
      if (!ReadString(op, "person", person, error, true)) return false;
      if (!people_.Find(person)) {
        error = "there is no person \"" + person + "\" in people.json";
        return false;
      }
      if (!ReadString(op, "id", id, error, false)) return false;
      if (id.empty()) id = FreshId("p");
      if (UsedIds().count(id)) {
        error = "the id \"" + id + "\" is taken";
        return false;
      }
      // Counted before the new passenger is added, so the first one has n of 0 and starts with the
      // first line of both lists.
      const int n = static_cast<int>(characters.size());
      Json ch = Json::object();
      ch["id"] = id;
      ch["person"] = person;
      ch["position"] = Json::array({0.0, -6.2});
      ch["initialEmotion"] = "Neutral";
      const auto& happy = wordings::HappyLines();
      const auto& unhappy = wordings::UnhappyLines();
      // Stepping by 7 here and by 5 below, wrapped at the list's length, moves through the two
      // lists at different paces: the third passenger takes entry 14 modulo the length here and 10
      // modulo the length there.
      ch["textSatisfaction"] = happy[static_cast<size_t>(n) * 7 % happy.size()];
      ch["textUnsatisfied"] = unhappy[static_cast<size_t>(n) * 5 % unhappy.size()];
      ch["active"] = true;
      characters.push_back(ch);
      c = &characters.back();
      answer["id"] = id;
    } else {
      if (!ReadString(op, "id", id, error, true)) return false;
      c = FindById(level_, "characters", id);
      if (!c) {
        error = "the level has no passenger \"" + id + "\"";
        return false;
      }
      if (op.contains("person")) {
        if (!ReadString(op, "person", text, error, true)) return false;
        if (!people_.Find(text)) {
          error = "there is no person \"" + text + "\" in people.json";
          return false;
        }
        (*c)["person"] = text;
      }
    }
    // Shared by both operations: a new passenger's defaults are overwritten by the fields that are
    // given, an existing passenger keeps those that are not.
    for (const char* key : {"textSatisfaction", "textUnsatisfied", "initialEmotion"}) {
      if (!op.contains(key)) continue;
      if (!ReadString(op, key, text, error, true)) return false;
      (*c)[key] = text;
    }
    if (op.contains("active")) {
      if (!op["active"].is_boolean()) {
        error = "\"active\" must be true or false";
        return false;
      }
      (*c)["active"] = op["active"].get<bool>();
    }
    Json position;
    if (!ReadPosition(op, "position", position, error)) return false;
    if (!position.is_null()) (*c)["position"] = position;
    return true;
  }

  if (name == "removePassenger") {
    std::string id;
    if (!ReadString(op, "id", id, error, true)) return false;
    for (size_t i = 0; i < characters.size(); ++i) {
      if (characters[i].value("id", "") != id) continue;
      characters.erase(i);
      // Two kinds of trace go: wishes this passenger makes are removed whole, while wishes of
      // others stay and only lose the passenger as a target.
      Json kept = Json::array();
      for (const Json& r : wishes)
        if (r.value("character", "") != id) kept.push_back(r);
      wishes = kept;
      ForgetTargets(level_, {id});
      return true;
    }
    error = "the level has no passenger \"" + id + "\"";
    return false;
  }

  if (name == "addWish" || name == "setWish") {
    Json* r = nullptr;
    if (name == "addWish") {
      std::string who;
      if (!ReadString(op, "character", who, error, true)) return false;
      if (!FindById(level_, "characters", who)) {
        error = "the level has no passenger \"" + who + "\"";
        return false;
      }
      Json w = Json::object();
      w["character"] = who;
      // "Special" needs no targets, so the wish is complete even if the operation gives nothing
      // but the character.
      w["wishType"] = "Special";
      wishes.push_back(w);
      r = &wishes.back();
      answer["index"] = wishes.size() - 1;
    } else {
      if (!op.contains("index") || !op["index"].is_number_integer() || op["index"].get<long>() < 0 ||
          op["index"].get<size_t>() >= wishes.size()) {
        error = "setWish needs \"index\", the number of a wish of the level (from 0)";
        return false;
      }
      r = &wishes[op["index"].get<size_t>()];
    }
    // Starts from the wish's present type, so a setWish that leaves out "wishType" keeps it. The
    // type is checked either way, including one that came from the file.
    std::string type = r->value("wishType", "Special");
    if (!ReadString(op, "wishType", type, error, false)) return false;
    WishType parsed;
    if (!ParseWishType(type, parsed)) {
      error = "wishType must be Alone, NextTo, NotNextTo, Special or NextToAll";
      return false;
    }
    (*r)["wishType"] = type;
    for (const char* key : {"targetCharacters", "targetSeats", "targetAreas"}) {
      Json ids;
      if (!ReadIdList(op, key, ids, error)) return false;
      // Three cases: an absent list leaves the targets alone, an empty one erases the key, a
      // filled one replaces it. Lists are replaced, not merged.
      if (!ids.is_null()) {
        if (ids.empty())
          r->erase(key);
        else
          (*r)[key] = ids;
      }
    }
    std::string description;
    if (!ReadString(op, "description", description, error, false)) return false;
    // A sentence is suggested when none is given, also on a setWish that changes only targets, so
    // the text follows the wish. To keep a hand-written text, send it along. This comes after the
    // type and targets are stored because the suggestion is built from them.
    if (description.empty() && (!op.contains("description") || name == "addWish")) {
      auto list = [r](const char* key) {
        std::vector<std::string> out;
        if (r->contains(key))
          for (const Json& t : (*r)[key]) out.push_back(t.get<std::string>());
        return out;
      };
      // wordings_ goes up with each suggestion, so asking again for the same wish moves on to the
      // next wording.
      description = SuggestWording(level_, people_, type, list("targetCharacters"), list("targetSeats"),
                                   list("targetAreas"), wordings_++);
    }
    // An empty "description" sent with setWish does not clear the text: the old one stays, and an
    // empty one is stored only if the wish had none.
    if (!description.empty() || !r->contains("description")) (*r)["description"] = description;
    answer["description"] = (*r)["description"];
    // "onlyWish": the passenger's other wishes go in the same edit (a passenger tells one wish).
    if (name == "setWish" && op.value("onlyWish", false)) {
      const Json kept = (*r);
      Json others = Json::array();
      // The wish to keep is recognised by its address, so a second wish with equal contents is
      // still dropped. Wishes of other passengers stay in order, but indexes after a dropped one
      // shift.
      for (const Json& w : wishes)
        if (&w == r || w.value("character", "") != kept.value("character", "")) others.push_back(w);
      // The assignment replaces the elements r points into, so r must not be used after it; the
      // answer was filled before for that reason.
      wishes = others;
    }
    return true;
  }

  if (name == "removeWish") {
    if (!op.contains("index") || !op["index"].is_number_integer() || op["index"].get<long>() < 0 ||
        op["index"].get<size_t>() >= wishes.size()) {
      error = "removeWish needs \"index\", the number of a wish of the level (from 0)";
      return false;
    }
    wishes.erase(op["index"].get<size_t>());
    return true;
  }

  error = "unknown editor operation \"" + name + "\"";
  return false;
}

// The solution goes into a copy, not into level_, where it would be out of date after the next
// edit. An empty solution writes a level without that key. Undo history is kept, so edits can
// still be undone after a save.
bool LevelEditor::Save(const std::string& path,
                       const std::vector<std::pair<std::string, std::string>>& solution, std::string& error) {
  Json out = level_;
  if (!solution.empty()) {
    Json drops = Json::array();
    // Each pair becomes a two-element list, so ("p1", "taxi1_r0c0") is written as ["p1",
    // "taxi1_r0c0"].
    for (const auto& [c, s] : solution) drops.push_back(Json::array({c, s}));
    out["solution"] = drops;
  }
  // A folder of the designer's own may not exist yet (--levels mylevels on a first run).
  std::error_code made;
  // A failure here does not stop the save at once. It shows when the file cannot be opened, and
  // the folder's error is then added to the message.
  if (const fs::path folder = fs::path(path).parent_path(); !folder.empty())
    fs::create_directories(folder, made);
  // The old level file stays whole until the rename, so a full disk or a break in writing does not
  // damage it.
  const std::string temp = path + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file) {
      error = "cannot write " + path + (made ? ": " + made.message() : std::string());
      return false;
    }
    file << FormatLevel(out);
    // Writes are buffered, so a full disk may show only when the data is flushed. Without this
    // check a cut-off file would be renamed over the good one.
    if (!file.flush()) {
      error = "cannot write " + path + " (is the disk full?)";
      return false;
    }
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    error = "cannot write " + path + ": " + ec.message();
    return false;
  }
  // Asked for while path_ still names the previous file, so that saving under a new name also
  // clears the autosave of the old one. The autosave of the new path is removed after path_ is
  // set. Errors are ignored, as the level is already saved.
  if (const std::string before = AutosaveTarget(); !before.empty()) fs::remove(before, ec);
  path_ = path;
  fs::remove(AutosavePath(path_), ec);
  eng::UserFiles::Written(path);
  return true;
}

// Adds the level's file name to order.json in dir, creating that file if there is none. Only the
// bare name is stored, which is why the level must lie directly in dir.
bool LevelEditor::AddToOrder(const std::string& dir, const std::string& levelPath, std::string& error) {
  std::error_code ec;
  // Compared in canonical form, so that different spellings of one folder, such as "levels" and
  // "levels/../levels", count as equal.
  if (fs::weakly_canonical(fs::path(levelPath).parent_path(), ec) != fs::weakly_canonical(dir, ec)) {
    error = "the level file " + levelPath + " is not in the folder " + dir;
    return false;
  }
  const std::string name = fs::path(levelPath).filename().string();
  const fs::path orderPath = fs::path(dir) / "order.json";
  std::vector<std::string> names;
  if (fs::exists(orderPath, ec)) {
    std::vector<LevelProblem> problems;
    nlohmann::json order;
    // An order.json that cannot be read or is no array stops the operation, so it is not
    // overwritten with a list of one name.
    if (!ReadJsonFile(orderPath.string(), order, problems) || !order.is_array()) {
      error = problems.empty() ? orderPath.string() + ": $: order.json must be a JSON array of file names"
                               : FormatProblems(problems);
      return false;
    }
    for (const auto& n : order)
      if (n.is_string()) names.push_back(n.get<std::string>());
  }
  // A name already listed is not added twice, and the file is not rewritten, so calling this after
  // every save is harmless.
  if (std::find(names.begin(), names.end(), name) != names.end()) {
    eng::UserFiles::Written(orderPath.string());  // offered again (the browser's download of it)
    return true;
  }
  names.push_back(name);
  std::string text = "[\n";
  for (size_t i = 0; i < names.size(); ++i)
    text += "  " + nlohmann::json(names[i]).dump() + (i + 1 < names.size() ? ",\n" : "\n");
  text += "]\n";
  const std::string temp = orderPath.string() + ".tmp";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    if (!file || !(file << text).flush()) {
      error = "cannot write " + orderPath.string();
      return false;
    }
  }
  fs::rename(temp, orderPath, ec);
  if (ec) {
    error = "cannot write " + orderPath.string() + ": " + ec.message();
    return false;
  }
  eng::UserFiles::Written(orderPath.string());
  return true;
}

}  // namespace game::editor
