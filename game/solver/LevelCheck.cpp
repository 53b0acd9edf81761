/*
 * Checks a level file without playing it. The layout check compares positions with the board, the
 * seat grids and the required distances; the solution check replays the listed drops and lets
 * spawners and taxis react after each; the word check compares areas and colours named in texts
 * with those the level shows. Findings are appended to the caller's list with a path into the
 * file. CheckLevel joins the first two, while CheckLevelWords is called on its own and gives
 * warnings. Wishes are judged by the wishes functions, which work on indices, so ids are
 * translated through a PuzzleModel first.
 */
#include "game/solver/LevelCheck.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "game/data/AreaLooks.hpp"
#include "game/data/WishRules.hpp"
#include "game/solver/LevelSolver.hpp"

namespace game {

namespace {

// For messages only; the comparisons use the unrounded values. A distance of 0.996 is therefore
// printed as 1.00 although it may have failed against 1.
std::string Fixed(float v) {
  std::ostringstream s;
  s.setf(std::ios::fixed);
  s.precision(2);
  s << v;
  return s.str();
}

std::string Point(eng::Vec2 p) { return "(" + Fixed(p.x) + ", " + Fixed(p.y) + ")"; }

// An axis-aligned box; an empty one (min == max) overlaps nothing.
struct Box {
  eng::Vec2 min, max;
  bool Overlaps(const Box& o) const {
    // Without this test an empty box lying inside another would pass the comparisons below and
    // count as an overlap.
    if (min == max || o.min == o.max) return false;
    // Boxes that merely touch do not overlap, and the small margin keeps rounding from changing
    // that: x ranges 0 to 1.00005 and 1 to 2 still count as apart.
    return min.x < o.max.x - 1e-4f && o.min.x < max.x - 1e-4f && min.y < o.max.y - 1e-4f &&
           o.min.y < max.y - 1e-4f;
  }
};

// Gives null for an unknown look, which callers must handle. The pointer leads into `rules`, so it
// is valid only while that lives.
const AreaLookShape* FindShape(const LevelLayoutRules& rules, const std::string& look) {
  for (const AreaLookShape& s : rules.looks) {
    if (look == s.look) return &s;
  }
  return nullptr;
}

// Builds the path of a list entry, counted from zero: At("solution", 3) gives "$.solution[3]".
std::string At(const char* list, std::size_t i) {
  return std::string("$.") + list + "[" + std::to_string(i) + "]";
}

}  // namespace

namespace {

// The position in the model's id list is the index the wish rules use; an unknown id gives
// wishes::kNone.
int IndexOf(const std::vector<std::string>& ids, const std::string& id) {
  auto it = std::find(ids.begin(), ids.end(), id);
  return it == ids.end() ? wishes::kNone : static_cast<int>(it - ids.begin());
}

// The seating over the model's indices, for the wish rules of play.
wishes::Seating ToIndices(const solver::PuzzleModel& model, const Seating& seating) {
  // Fills both directions, character to seat and seat to character, starting from kNone for
  // everyone. Pairs with an unknown id are skipped, since kNone cannot index the lists. If two
  // characters hold one seat, both keep it in seatOf, but occupantOf names just the one visited
  // last.
  wishes::Seating played;
  played.seatOf.assign(model.CharacterCount(), wishes::kNone);
  played.occupantOf.assign(model.SeatCount(), wishes::kNone);
  for (const auto& [character, seat] : seating) {
    const int c = IndexOf(model.characterIds, character);
    const int s = IndexOf(model.seatIds, seat);
    if (c == wishes::kNone || s == wishes::kNone) continue;
    played.seatOf[c] = s;
    played.occupantOf[s] = c;
  }
  return played;
}

// An unknown target stays in its list as kNone instead of being dropped, so the number of targets
// is unchanged.
wishes::Wish ToWish(const solver::PuzzleModel& model, const RequirementDef& requirement) {
  wishes::Wish w;
  w.character = IndexOf(model.characterIds, requirement.character);
  w.type = requirement.wishType;
  for (const std::string& t : requirement.targetCharacters)
    w.targetCharacters.push_back(IndexOf(model.characterIds, t));
  for (const std::string& t : requirement.targetSeats) w.targetSeats.push_back(IndexOf(model.seatIds, t));
  for (const std::string& t : requirement.targetAreas) w.targetAreas.push_back(IndexOf(model.areaIds, t));
  return w;
}

}  // namespace

bool AreSeatsAdjacent(const LevelFile& level, const std::string& seatA, const std::string& seatB) {
  // The model is built anew at each call. For many questions about one level, build it once and
  // ask the wish rules directly, as CheckLevelSolution does.
  const solver::PuzzleModel model = solver::BuildPuzzleModel(level);
  return wishes::AreSeatsAdjacent(model.board, IndexOf(model.seatIds, seatA), IndexOf(model.seatIds, seatB));
}

bool IsWishSatisfied(const LevelFile& level, const RequirementDef& requirement, const Seating& seating) {
  const solver::PuzzleModel model = solver::BuildPuzzleModel(level);
  return wishes::IsWishSatisfied(model.board, ToWish(model, requirement), ToIndices(model, seating));
}

// Replays the solution from an empty seating. Except for a drop with unknown ids, a faulty step is
// reported and still carried out, so one run can show several problems; later reports may then
// follow from an earlier one.
void CheckLevelSolution(const LevelFile& level, std::vector<LevelProblem>& problems) {
  const std::string& file = level.sourcePath;
  // Stops here because an empty seating would only add a string of unsatisfied wishes to the same
  // finding.
  if (level.solution.empty()) {
    problems.push_back({file, "$.solution", "the level has no solution"});
    return;
  }
  // The set pieces that change what can be dropped: spawners put characters on the board, taxis take
  // their area's seats and passengers away. Trains leave on a timer, after the solution.
  std::set<std::string> onBoard, goneSeats, goneCharacters, firedSpawners, firedTaxis;
  std::map<std::string, std::string> releasedBy;  // character id -> the area whose completion releases it
  for (const CharacterDef& c : level.characters)
    if (c.active) onBoard.insert(c.id);
  // Serves the message alone: it names the area to complete first. Whether a character can be
  // dropped is decided by `onBoard`.
  for (const SetPieceDef& p : level.setPieces)
    if (p.kind == "CharacterSpawner")
      for (const std::string& c : p.charactersToSpawn) releasedBy[c] = p.triggerArea;

  // Wishes are judged by the rules of play themselves, over the level's indices.
  const solver::PuzzleModel model = solver::BuildPuzzleModel(level);
  Seating seating;
  // Happy when its last wish holds; a character without a wish keeps its starting emotion.
  auto isHappy = [&](const std::string& character) {
    // A later wish in the list replaces an earlier one: with wishes at 0 and 3, only number 3
    // decides the mood. The end of this function differs and tests each wish.
    int last = wishes::kNone;
    for (std::size_t i = 0; i < level.requirements.size(); ++i)
      if (level.requirements[i].character == character) last = static_cast<int>(i);
    if (last == wishes::kNone) {
      const CharacterDef* c = level.FindCharacter(character);
      return c && c->initialEmotion == EmotionState::Happy;
    }
    // model.wishes is read with an index into level.requirements, so the two lists must keep the
    // same order.
    return wishes::IsWishSatisfied(model.board, model.wishes[last], ToIndices(model, seating));
  };
  auto occupant = [&](const std::string& seat) -> std::string {
    for (const auto& [character, s] : seating)
      if (s == seat) return character;
    return {};
  };
  // Runs after each drop and looks at every area again, because one drop can make occupants
  // elsewhere happy. An area is complete when each seat has a happy occupant. It stays complete
  // over later drops, so the fired sets make a set piece react once.
  auto reactToCompleteAreas = [&] {
    for (const AreaDef& area : level.areas) {
      bool complete = true;
      for (const SeatDef& seat : area.seats) {
        const std::string who = occupant(seat.id);
        if (who.empty() || !isHappy(who)) complete = false;
      }
      if (!complete) continue;
      for (const SetPieceDef& p : level.setPieces) {
        if (p.triggerArea != area.id) continue;
        // The kind is tested before the insert, so an id is recorded only when its piece really
        // fires; `second` is true just the first time.
        if (p.kind == "CharacterSpawner" && firedSpawners.insert(p.id).second)
          onBoard.insert(p.charactersToSpawn.begin(), p.charactersToSpawn.end());
        if (p.kind == "TaxiMoveOut" && firedTaxis.insert(p.id).second) {
          // The area that leaves is `on`, which may differ from the area that triggered it. Its
          // empty seats go too, and whoever sits there at that moment goes along.
          if (const AreaDef* taxi = level.FindArea(p.on)) {
            for (const SeatDef& seat : taxi->seats) {
              goneSeats.insert(seat.id);
              const std::string who = occupant(seat.id);
              // Those who left remain in `seating`, so the wishes of others that refer to them are
              // still judged with them on their seats.
              if (!who.empty()) goneCharacters.insert(who);
            }
          }
        }
      }
    }
  };

  for (std::size_t i = 0; i < level.solution.size(); ++i) {
    const auto& [character, seat] = level.solution[i];
    const CharacterDef* c = level.FindCharacter(character);
    // Skipped altogether, as an unknown id has no place in the seating and would have no index for
    // the wish rules.
    if (!c || !level.FindSeat(seat)) {
      problems.push_back({file, At("solution", i), "drops an unknown character or onto an unknown seat"});
      continue;
    }
    // Two causes share this test: no spawner lists the character, or its spawner's area is not
    // complete yet.
    if (!onBoard.count(character)) {
      auto by = releasedBy.find(character);
      problems.push_back({file, At("solution", i),
                          by == releasedBy.end()
                              ? "'" + character + "' starts inactive and cannot be dragged"
                              : "'" + character + "' is not on the board yet: it appears when area '" +
                                    by->second + "' is complete"});
    }
    if (goneCharacters.count(character)) {
      problems.push_back({file, At("solution", i), "'" + character + "' has already driven off"});
    }
    if (goneSeats.count(seat)) {
      problems.push_back({file, At("solution", i), "seat '" + seat + "' has already driven off"});
    }
    // A seat holds one occupant; moving a character vacates its old seat.
    for (auto it = seating.begin(); it != seating.end(); ++it) {
      // Has to come before the assignment below, after which the dropped character would itself be
      // found on the seat.
      if (it->second == seat) {
        problems.push_back({file, At("solution", i), "seat '" + seat + "' is taken by '" + it->first + "'"});
        break;
      }
    }
    // Replacing the character's entry is what frees its old seat. On a taken seat both characters
    // are kept.
    seating[character] = seat;
    // Comes after the drop was judged, so what it releases or takes away counts from the next
    // drop: a character released by drop 3 can be used in drop 4.
    reactToCompleteAreas();
  }
  // Wishes are tested on the final seating only; one that failed halfway through the replay is no
  // problem if it holds at the end.
  const wishes::Seating played = ToIndices(model, seating);
  for (std::size_t i = 0; i < level.requirements.size(); ++i) {
    const RequirementDef& r = level.requirements[i];
    if (goneCharacters.count(r.character)) continue;  // it left happy; only those who stay count
    if (wishes::IsWishSatisfied(model.board, model.wishes[i], played)) continue;
    auto s = seating.find(r.character);
    std::string where = s == seating.end() ? "not seated" : "on seat '" + s->second + "'";
    problems.push_back({file, At("requirements", i),
                        "not satisfied by the solution: '" + r.character + "' (" + WishTypeName(r.wishType) +
                            ", \"" + r.description + "\") is " + where});
  }
}

void CheckLevelLayout(const LevelFile& level, std::vector<LevelProblem>& problems,
                      const LevelLayoutRules& rules) {
  const std::string& file = level.sourcePath;
  // The edges belong to the board, with a little slack so that a point placed exactly on one is
  // not refused through rounding.
  auto inBoard = [&](eng::Vec2 p) {
    return p.x >= rules.boardMinX - 1e-4f && p.x <= rules.boardMaxX + 1e-4f &&
           p.y >= rules.boardMinY - 1e-4f && p.y <= rules.boardMaxY + 1e-4f;
  };
  const std::string board = "x in [" + Fixed(rules.boardMinX) + ", " + Fixed(rules.boardMaxX) + "], y in [" +
                            Fixed(rules.boardMinY) + ", " + Fixed(rules.boardMaxY) + "]";

  // The seats of all areas in one list, in area order, for the distance checks further down; the
  // area index tells neighbours in one area from seats of another.
  struct WorldSeat {
    std::string id;
    std::size_t area;
    eng::Vec2 world;
  };
  std::vector<WorldSeat> seats;
  for (std::size_t a = 0; a < level.areas.size(); ++a) {
    const AreaDef& area = level.areas[a];
    for (std::size_t s = 0; s < area.seats.size(); ++s) {
      const SeatDef& seat = area.seats[s];
      const std::string at = At("areas", a) + ".seats[" + std::to_string(s) + "]";
      // Seat positions are relative to the area: an area at (2, 1) with a seat at (0.5, -0.5) puts
      // it at (2.5, 0.5).
      const eng::Vec2 world = area.position + seat.position;
      seats.push_back({seat.id, a, world});
      if (!inBoard(world)) {
        problems.push_back(
            {file, at + ".position", "seat at " + Point(world) + " is off the board (" + board + ")"});
      }
      // Seats sit on their look's grid; an unknown look only keeps the spacing of the area's first seat.
      const AreaLookShape* shape = FindShape(rules, area.look);
      const SeatDef& first = area.seats.front();
      // For an unknown look the place of row 0, col 0 is worked back from the first seat. With a
      // spacing of 1, a first seat at (3, 4) in row 1, col 2 gives (1, 5); a seat in row 2, col 2
      // is then expected at (3, 3), as rows run downwards.
      const eng::Vec2 origin = shape ? shape->spot00
                                     : eng::Vec2{first.position.x - first.col * rules.seatSpacing,
                                                 first.position.y + first.row * rules.seatSpacing};
      const eng::Vec2 expected{origin.x + seat.col * rules.seatSpacing,
                               origin.y - seat.row * rules.seatSpacing};
      // A seat outside the grid gets this report alone; its position is not compared as well.
      if (shape && (seat.row < 0 || seat.row >= shape->rows || seat.col < 0 || seat.col >= shape->cols)) {
        problems.push_back({file, at,
                            "row " + std::to_string(seat.row) + ", col " + std::to_string(seat.col) +
                                " is outside the " + area.look + "'s " + std::to_string(shape->cols) + " x " +
                                std::to_string(shape->rows) + " grid"});
      } else if (eng::Distance(seat.position, expected) > 0.01f) {
        problems.push_back({file, at + ".position",
                            "position " + Point(seat.position) + " does not match row " +
                                std::to_string(seat.row) + ", col " + std::to_string(seat.col) +
                                " (expected " + Point(expected) + ")"});
      }
    }
  }
  // Area pictures stay on the board and apart.
  std::vector<Box> frames;
  for (std::size_t a = 0; a < level.areas.size(); ++a) {
    const AreaDef& area = level.areas[a];
    const AreaLookShape* shape = FindShape(rules, area.look);
    if (!shape) {
      // The empty box keeps `frames` in step with level.areas, whose indices are used for both,
      // and it overlaps nothing in the checks below.
      frames.push_back({});
      continue;
    }
    const Box box{area.position - shape->size * 0.5f, area.position + shape->size * 0.5f};
    frames.push_back(box);
    if (box.min.x < rules.boardMinX - 1e-4f || box.max.x > rules.boardMaxX + 1e-4f ||
        box.min.y < rules.boardMinY - 1e-4f || box.max.y > rules.boardMaxY + 1e-4f) {
      problems.push_back({file, At("areas", a) + ".position",
                          "the " + area.look + " spans " + Point(box.min) + " to " + Point(box.max) +
                              ", off the board (" + board + ")"});
    }
    // Compares with earlier areas only, so a pair is reported once, at the later of the two.
    for (std::size_t o = 0; o < a; ++o) {
      if (box.Overlaps(frames[o])) {
        problems.push_back({file, At("areas", a) + ".position", "overlaps area '" + level.areas[o].id + "'"});
      }
    }
  }
  // Seats of different areas stay a grid step apart, so no drop can be ambiguous between vehicles.
  for (std::size_t i = 0; i < seats.size(); ++i) {
    for (std::size_t j = i + 1; j < seats.size(); ++j) {
      const float d = eng::Distance(seats[i].world, seats[j].world);
      // Pairs within one area are left to the grid check above. With a spacing of 1, a distance of
      // 0.9995 still passes and 0.99 is reported.
      if (seats[i].area != seats[j].area && d < rules.seatSpacing - 1e-3f) {
        problems.push_back({file, At("areas", seats[j].area),
                            "seat '" + seats[j].id + "' is only " + Fixed(d) + " from seat '" + seats[i].id +
                                "' of another area"});
      }
    }
  }
  for (std::size_t c = 0; c < level.characters.size(); ++c) {
    const CharacterDef& ch = level.characters[c];
    const std::string at = At("characters", c) + ".position";
    // The position is the middle of the figure's lower edge: a figure of 1 x 2 at (3, 0) covers
    // (2.5, 0) to (3.5, 2).
    const Box figure{ch.position - eng::Vec2{rules.figureSize.x * 0.5f, 0.f},
                     ch.position + eng::Vec2{rules.figureSize.x * 0.5f, rules.figureSize.y}};
    if (!inBoard(figure.min) || !inBoard(figure.max)) {
      problems.push_back(
          {file, at,
           "'" + ch.id + "' standing at " + Point(ch.position) + " reaches off the board (" + board + ")"});
    }
    for (std::size_t a = 0; a < frames.size(); ++a) {
      if (figure.Overlaps(frames[a])) {
        problems.push_back({file, at, "'" + ch.id + "' stands on area '" + level.areas[a].id + "'"});
      }
    }
    const eng::Vec2 seatPoint = ch.position + eng::Vec2{0.f, rules.seatPointLift};
    for (const WorldSeat& s : seats) {
      const float d = eng::Distance(seatPoint, s.world);
      // A distance equal to the clearance is reported too; the character has to wait farther away
      // than that. The measure is taken from the lifted seat point, not from the feet.
      if (d <= rules.waitingClearance) {
        problems.push_back({file, at,
                            "'" + ch.id + "' waits " + Fixed(d) + " from seat '" + s.id +
                                "' (its seat point must be over " + Fixed(rules.waitingClearance) +
                                " away)"});
      }
    }
    // Earlier characters only, so each pair is measured once. Unlike the clearance above, a
    // distance equal to the required spacing is enough.
    for (std::size_t o = 0; o < c; ++o) {
      const float d = eng::Distance(ch.position, level.characters[o].position);
      if (d < rules.characterSpacing - 1e-4f) {
        problems.push_back({file, at,
                            "'" + ch.id + "' overlaps '" + level.characters[o].id + "' (" + Fixed(d) +
                                " apart, need " + Fixed(rules.characterSpacing) + ")"});
      }
    }
  }
}

bool CheckLevel(const LevelFile& level, std::vector<LevelProblem>& problems, const LevelLayoutRules& rules) {
  // The list may already hold problems of other levels, so the result depends on whether it grew,
  // not on whether it is empty. Both checks run even if the first finds something.
  const std::size_t before = problems.size();
  CheckLevelLayout(level, problems, rules);
  CheckLevelSolution(level, problems);
  return problems.size() == before;
}

namespace {

// Lower-case words of a text: runs of ASCII letters and apostrophes ("left-hand" is two words).
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> out;
  std::string word;
  for (char ch : text) {
    // std::isalpha is undefined for negative values, which a plain char can have for bytes beyond
    // ASCII.
    const unsigned char c = static_cast<unsigned char>(ch);
    // An apostrophe counts only inside a word, so an opening quote does not become part of it.
    if (std::isalpha(c) || (ch == '\'' && !word.empty())) {
      word += static_cast<char>(std::tolower(c));
    } else if (!word.empty()) {
      out.push_back(word);
      word.clear();
    }
  }
  if (!word.empty()) out.push_back(word);
  for (std::string& w : out) {
    // "The taxi's left-hand seats" ends as the, taxi, left, hand, seats, so a possessive is
    // matched like the plain noun.
    if (w.size() > 2 && w.compare(w.size() - 2, 2, "'s") == 0) w.resize(w.size() - 2);  // "taxi's"
    while (!w.empty() && w.back() == '\'') w.pop_back();
  }
  return out;
}

// The singular of `word` when it is `area` or its plural (taxis, buses, benches), else empty.
bool IsForm(const std::string& word, const std::string& area) {
  if (word == area || word == area + "s") return true;
  // The "es" plural is accepted only after s or h: "buses" and "benches" match, "taxies" does not.
  return word == area + "es" && (area.back() == 's' || area.back() == 'h');
}

// The result points into the list of known words, not at `word`, so both singular and plural lead
// to the same entry.
const std::string* AreaWordOf(const std::string& word) {
  for (const std::string& w : KnownAreaWords())
    if (IsForm(word, w)) return &w;
  return nullptr;
}

bool Has(const std::vector<std::string>& list, const std::string& w) {
  return std::find(list.begin(), list.end(), w) != list.end();
}

// Joins for a sentence: three entries a, b, c become "a, b and c", two become "a and b".
std::string Shown(const std::vector<std::string>& list) {
  std::string out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (i > 0) out += i + 1 == list.size() ? " and " : ", ";
    out += list[i];
  }
  return out.empty() ? "none" : out;
}

}  // namespace

void CheckLevelWords(const LevelFile& level, std::vector<LevelProblem>& warnings) {
  std::vector<const AreaLook*> looks;
  std::vector<std::string> colours, kinds;
  for (const AreaDef& a : level.areas) {
    const AreaLook* look = FindAreaLook(a.look, a.variant);
    // An area whose look is unknown adds no words or colours, so a text that names it may be
    // warned about.
    if (!look) continue;
    looks.push_back(look);
    for (const std::string& c : look->colours)
      if (!Has(colours, c)) colours.push_back(c);
    // Only a look's first word is listed in messages, while the tests below accept each of its
    // words.
    if (!Has(kinds, look->words.front())) kinds.push_back(look->words.front());
  }
  // "the bench" names one bench: wrong where every zone of the level is a park of several.
  const bool parksOfBenches = std::any_of(level.areas.begin(), level.areas.end(),
                                          [](const AreaDef& a) { return a.look == "zone"; }) &&
                              std::none_of(level.areas.begin(), level.areas.end(), [](const AreaDef& a) {
                                // A zone with one seat is one bench, and a single such zone makes
                                // the phrase acceptable throughout the level.
                                return a.look == "zone" && a.seats.size() == 1;
                              });
  // Tries each word as a bench phrase, then as an area word, then as a colour, and the first that
  // applies settles it. A word thus gives at most one warning, but a text can give several.
  auto check = [&](const std::string& text, const std::string& path) {
    const std::vector<std::string> words = Words(text);
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::string& w = words[i];
      auto article = [&](std::size_t k) {
        return words[k] == "the" || words[k] == "this" || words[k] == "that";
      };
      // The index tests come first because `i` is unsigned and i - 1 would wrap at the first word.
      // Looking two words back also catches "the long bench", where an adjective stands between.
      if (w == "bench" && parksOfBenches && ((i > 0 && article(i - 1)) || (i > 1 && article(i - 2)))) {
        // "a front seat in the bench": a park of several benches is not one bench.
        warnings.push_back({level.sourcePath, path,
                            "calls an area \"the bench\", but no area of the level is a single bench (say "
                            "\"the park\" or \"the benches\"): \"" +
                                text + "\""});
        continue;
      }
      if (const std::string* kind = AreaWordOf(w)) {
        const bool shown =
            std::any_of(looks.begin(), looks.end(), [&](const AreaLook* l) { return Has(l->words, *kind); });
        if (!shown)
          warnings.push_back({level.sourcePath, path,
                              "names a " + *kind + ", but the level shows no " + *kind +
                                  " (its areas: " + Shown(kinds) + "): \"" + text + "\""});
        continue;
      }
      if (!Has(KnownColourWords(), w)) continue;
      // Looks one word ahead: in "yellow taxi" the colour belongs to the taxi, while in "red and
      // yellow taxis" the word red is judged alone.
      const std::string* kind = i + 1 < words.size() ? AreaWordOf(words[i + 1]) : nullptr;
      if (kind) {
        // Colour and kind must belong to the same look. With a yellow bus and a red taxi, "yellow
        // taxi" is warned about although the level has both words.
        const bool shown = std::any_of(looks.begin(), looks.end(), [&](const AreaLook* l) {
          return Has(l->colours, w) && Has(l->words, *kind);
        });
        if (!shown)
          warnings.push_back({level.sourcePath, path,
                              "names a " + w + " " + *kind + ", but no " + *kind + " of the level is " + w +
                                  ": \"" + text + "\""});
        ++i;  // the kind was judged with its colour
      } else if (!Has(colours, w)) {
        // A colour not followed by an area word, as in "the yellow one", is accepted if some area
        // of the level has it.
        warnings.push_back({level.sourcePath, path,
                            "names the colour " + w + ", but no area of the level is " + w +
                                " (its colours: " + Shown(colours) + "): \"" + text + "\""});
      }
    }
  };
  // The index in the path is the place in the level file's list, so a warning leads straight to
  // the text. A text without words passes unnoticed.
  for (std::size_t i = 0; i < level.requirements.size(); ++i)
    check(level.requirements[i].description, "$.requirements[" + std::to_string(i) + "].description");
  for (std::size_t i = 0; i < level.characters.size(); ++i) {
    const std::string at = "$.characters[" + std::to_string(i) + "].";
    check(level.characters[i].textSatisfaction, at + "textSatisfaction");
    check(level.characters[i].textUnsatisfied, at + "textUnsatisfied");
  }
}

}  // namespace game
