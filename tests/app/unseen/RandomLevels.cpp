/*
 * Builds random level JSON, searches for a seating that clears a level, and keeps an independent
 * model of the board against which the game's results can be compared. MakeRandomLevel lays out
 * areas and seats first, then characters, then wishes, because wish targets are drawn from the ids
 * made before them. FindSolution climbs by Score on the parsed level, and Referee replays drops on
 * the same kind of parsed level, keeping the current seating and whether the level has been
 * cleared. Both judge single wishes through game::IsWishSatisfied; seat capture, emotions, area
 * completion and bubbles are worked out here. Randomness comes from the caller's generator, so
 * adding, removing or reordering draws changes everything generated after them for a given seed.
 */
#include "app/unseen/RandomLevels.hpp"

#include <algorithm>
#include <limits>

namespace unseen {
namespace {

constexpr float kAreaBottom = -4.8f;  // area pictures stay above the waiting row (figures reach -4.95)
constexpr float kAreaTop = 5.4f;
constexpr float kWaitingY = -6.2f;

// Both ends are included, so callers drawing an index pass size - 1 and need a non-empty range.
// Float arguments select the overload below.
int Uniform(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
float Uniform(std::mt19937& rng, float lo, float hi) {
  return std::uniform_real_distribution<float>(lo, hi)(rng);
}
bool Chance(std::mt19937& rng, double p) { return std::bernoulli_distribution(p)(rng); }

// The rules object is static, so the returned reference stays valid after the call. An unknown
// look falls back to the first shape.
const game::AreaLookShape& Shape(const std::string& look) {
  static const game::LevelLayoutRules rules;
  for (const auto& s : rules.looks)
    if (look == s.look) return s;
  return rules.looks.front();
}

// Shuffles its own copy and keeps the front, so no pool entry is drawn twice. A pool shorter than
// count is returned whole, and repeated values in the pool act as weights.
template <class T>
std::vector<T> Pick(std::mt19937& rng, std::vector<T> pool, size_t count) {
  std::shuffle(pool.begin(), pool.end(), rng);
  pool.resize(std::min(count, pool.size()));
  return pool;
}

struct PlacedArea {
  std::string look;
  eng::Vec2 position;
};

// Areas of different looks at positions whose pictures stay on the board and apart.
std::vector<PlacedArea> PlaceAreas(std::mt19937& rng) {
  int count = Uniform(rng, 1, 3);
  auto heightOf = [](const std::string& look) { return Shape(look).size.y; };
  // Draws a centre height that keeps a picture of height h inside lo..hi. With h = 4 and the board
  // limits above, the centre lies between -2.8 and 3.4.
  auto yIn = [&](float lo, float hi, float h) { return Uniform(rng, lo + h * 0.5f, hi - h * 0.5f); };
  std::vector<PlacedArea> out;
  if (count == 1) {
    std::string look = Pick(rng, std::vector<std::string>{"taxi", "bus", "train", "zone"}, 1)[0];
    float halfWidth = Shape(look).size.x * 0.5f;
    out.push_back(
        {look,
         {Uniform(rng, -4.2f + halfWidth, 4.2f - halfWidth), yIn(kAreaBottom, kAreaTop, heightOf(look))}});
  } else if (count == 2) {
    // The two looks stand in separate columns at x = -2 and x = 2, so their heights can be drawn
    // independently.
    auto looks = Pick(rng, std::vector<std::string>{"taxi", "bus", "train", "zone"}, 2);
    out.push_back({looks[0], {-2.f, yIn(kAreaBottom, kAreaTop, heightOf(looks[0]))}});
    out.push_back({looks[1], {2.f, yIn(kAreaBottom, kAreaTop, heightOf(looks[1]))}});
  } else {
    // One tall vehicle in one column, a taxi and a zone stacked in the other.
    std::string tall = Chance(rng, 0.5) ? "bus" : "train";
    auto stacked = Pick(rng, std::vector<std::string>{"taxi", "zone"}, 2);
    float side = Chance(rng, 0.5) ? 1.f : -1.f;
    out.push_back({tall, {-2.f * side, yIn(kAreaBottom, kAreaTop, heightOf(tall))}});
    float hLow = heightOf(stacked[0]), hHigh = heightOf(stacked[1]);
    // Free height left once both pictures and the minimum gap of 0.1 are taken out of the 10.2
    // available. It is shared out below and between the pictures, and the rest stays on top. With
    // heights 2 and 4 the slack is 4.1; if 1.1 goes below, the gap is between 0.1 and 3.1, so the
    // upper picture cannot pass kAreaTop.
    float slack = (kAreaTop - kAreaBottom) - hLow - hHigh - 0.1f;
    float below = Uniform(rng, 0.f, slack);
    float between = 0.1f + Uniform(rng, 0.f, slack - below);
    float yLow = kAreaBottom + below + hLow * 0.5f;
    float yHigh = yLow + hLow * 0.5f + between + hHigh * 0.5f;
    out.push_back({stacked[0], {2.f * side, yLow}});
    out.push_back({stacked[1], {2.f * side, yHigh}});
  }
  return out;
}

// Rounds to three decimals, so 1.23456 is written as 1.235. The search and the referee use
// positions parsed back from the JSON, so they see the rounded values too.
nlohmann::json Vec(eng::Vec2 v) {
  return {std::round(v.x * 1000.0) / 1000.0, std::round(v.y * 1000.0) / 1000.0};
}

// A target list: left out, given empty, or filled with 1-3 ids of `pool`.
enum class ListKind { Absent, Empty, Filled };

}  // namespace

nlohmann::json MakeRandomLevel(std::mt19937& rng, const std::vector<std::string>& personIds,
                               const std::string& levelId, double timeLimit) {
  nlohmann::json level = {
      {"format", 1},
      {"levelId", levelId},
      {"music", Pick(rng, std::vector<std::string>{"music_city", "music_park", ""}, 1)[0]},
      {"timeLimit", timeLimit}};
  std::vector<std::string> areaIds, seatIds, characterIds;
  nlohmann::json areas = nlohmann::json::array();
  int n = 0;
  for (const PlacedArea& placed : PlaceAreas(rng)) {
    const game::AreaLookShape& shape = Shape(placed.look);
    std::string id = "a" + std::to_string(n++) + "_" + placed.look;
    areaIds.push_back(id);
    std::vector<std::pair<int, int>> cells;
    // One density is drawn per area, not per cell. For a grid of 8 cells, 0.35 gives 2.8 seats on
    // average and 0.75 gives 6.
    double density = Chance(rng, 0.5) ? 0.35 : 0.75;  // some areas small enough to fill
    for (int r = 0; r < shape.rows; ++r)
      for (int c = 0; c < shape.cols; ++c)
        if (Chance(rng, density)) cells.push_back({r, c});
    // Guarantees at least one seat per area. FindSolution needs a seat to draw from, and an area
    // without seats would count as complete from the start.
    if (cells.empty()) cells.push_back({Uniform(rng, 0, shape.rows - 1), Uniform(rng, 0, shape.cols - 1)});
    std::shuffle(cells.begin(), cells.end(), rng);  // the file's seat order need not follow the grid
    nlohmann::json seats = nlohmann::json::array();
    for (auto [r, c] : cells) {
      std::string seatId = id + "_r" + std::to_string(r) + "c" + std::to_string(c);
      seatIds.push_back(seatId);
      // Columns step right and rows step down by 1.1 from the spot of row 0, column 0. Row 1,
      // column 2 is therefore 2.2 to the right and 1.1 lower.
      eng::Vec2 spot{shape.spot00.x + 1.1f * c, shape.spot00.y - 1.1f * r};
      seats.push_back({{"id", seatId}, {"row", r}, {"col", c}, {"position", Vec(spot)}});
    }
    areas.push_back({{"id", id},
                     {"name", "Area " + id},
                     {"look", placed.look},
                     {"position", Vec(placed.position)},
                     {"seats", seats}});
  }
  level["areas"] = areas;

  int count = Uniform(rng, 3, 8);
  characterIds = Pick(rng, personIds, size_t(count));
  // Pick returns fewer ids when there are fewer people than asked for, so the row must be spaced
  // by the real number.
  count = int(characterIds.size());
  // Centres the waiting row on x = 0 and caps its width at 7.2. Three characters stand 1.4 apart
  // from -1.4 to 1.4; eight stand about 1.03 apart from -3.6 to 3.6. A single character skips the
  // division by zero.
  float spacing = count > 1 ? std::min(1.4f, 7.2f / float(count - 1)) : 0.f;
  float x0 = -spacing * float(count - 1) * 0.5f;
  nlohmann::json characters = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    const std::string& id = characterIds[size_t(i)];
    characters.push_back({{"id", id},
                          {"person", id},
                          {"position", Vec({x0 + spacing * float(i), kWaitingY})},
                          {"initialEmotion", "Neutral"},
                          {"textSatisfaction", id + " likes this seat"},
                          {"textUnsatisfied", id + " dislikes this seat"},
                          {"active", true}});
  }
  level["characters"] = characters;

  const char* types[] = {"Alone", "NextTo", "NotNextTo", "Special", "NextToAll"};
  nlohmann::json requirements = nlohmann::json::array();
  for (const std::string& who : characterIds) {
    // The repeated ones are weights: one character in five gets no wish, three get one and one
    // gets two, on average.
    int wishes = Pick(rng, std::vector<int>{0, 1, 1, 1, 2}, 1)[0];
    for (int w = 0; w < wishes; ++w) {
      std::string type = types[Uniform(rng, 0, 4)];
      nlohmann::json req = {{"character", who}, {"wishType", type}};
      bool targeted = type != "Alone" && type != "Special";
      std::vector<std::string> others;
      for (auto& c : characterIds)
        if (c != who) others.push_back(c);
      const std::pair<const char*, const std::vector<std::string>*> lists[] = {
          {"targetCharacters", &others}, {"targetSeats", &seatIds}, {"targetAreas", &areaIds}};
      ListKind kinds[3];
      bool anyFilled = false;
      for (auto& k : kinds) {
        // Relies on the order of ListKind: an upper bound of 1 leaves only Absent and Empty, while
        // 2 also allows Filled.
        k = ListKind(Uniform(rng, 0, targeted ? 2 : 1));  // Alone and Special take no targets
        anyFilled = anyFilled || k == ListKind::Filled;
      }
      // When no list was drawn as Filled, one of the three is forced, so that a targeted wish is
      // not left without a target list to fill.
      if (targeted && !anyFilled) kinds[Uniform(rng, 0, 2)] = ListKind::Filled;
      std::string description = who + " wish " + std::to_string(w) + ": " + type;
      for (int l = 0; l < 3; ++l) {
        if (kinds[l] == ListKind::Absent) continue;
        nlohmann::json ids = nlohmann::json::array();
        if (kinds[l] == ListKind::Filled)
          for (auto& id : Pick(rng, *lists[l].second, size_t(Uniform(rng, 1, 3)))) ids.push_back(id);
        req[lists[l].first] = ids;
        // Only lists with ids are spelled out. The wish number keeps two wishes of one character
        // apart, which matters because BubbleAfterDrop returns this text as the expected bubble.
        if (!ids.empty()) description += std::string(" ") + lists[l].first + "=" + ids.dump();
      }
      req["description"] = description;
      requirements.push_back(req);
    }
  }
  level["requirements"] = requirements;
  return level;
}

namespace {

// How good a seating is for the search: every wish that holds counts most, then every full area whose
// occupants are all happy (so that clearing drops also complete areas).
int Score(const game::LevelFile& level, const game::Seating& seating) {
  int score = 0;
  std::map<std::string, bool> unhappy;
  for (const auto& r : level.requirements) {
    bool holds = game::IsWishSatisfied(level, r, seating);
    score += holds ? 100 : 0;
    unhappy[r.character] = !holds;  // the last wish decides the emotion
  }
  for (const auto& a : level.areas) {
    bool complete = true;
    for (const auto& s : a.seats) {
      const std::string* occupant = nullptr;
      for (const auto& [who, seat] : seating)
        if (seat == s.id) occupant = &who;
      auto it = occupant ? unhappy.find(*occupant) : unhappy.end();
      // An empty seat or an occupant without wishes spoils the area, since neither has an entry in
      // the map. This matches Referee::AreaComplete, where a character without wishes stays
      // Neutral.
      complete = complete && it != unhappy.end() && !it->second;
    }
    score += complete ? 1 : 0;
  }
  return score;
}

}  // namespace

// The level needs at least one seat and one character, because both are drawn by index. The tries
// are split over 20 restarts, so 20000 gives 1000 steps each. An empty result is what the caller
// takes as no solution known.
game::Seating FindSolution(std::mt19937& rng, const game::LevelFile& level, int tries) {
  std::vector<std::string> seats, characters;
  for (const auto& a : level.areas)
    for (const auto& s : a.seats) seats.push_back(s.id);
  for (const auto& c : level.characters) characters.push_back(c.id);
  const int allHold = 100 * int(level.requirements.size());
  game::Seating best;
  // Starts below zero so that a level without wishes, where the target score is 0, can still yield
  // a seating.
  int bestScore = -1;
  // Restarts of a small local search: move one character to a random seat (swapping with its occupant)
  // or off the board, keep the move unless it makes things worse.
  for (int restart = 0; restart < 20; ++restart) {
    game::Seating seating;
    int score = Score(level, seating);
    for (int step = 0; step < tries / 20; ++step) {
      game::Seating next = seating;
      const std::string& who = characters[size_t(Uniform(rng, 0, int(characters.size()) - 1))];
      if (Chance(rng, 0.15)) {
        next.erase(who);
      } else {
        const std::string& seat = seats[size_t(Uniform(rng, 0, int(seats.size()) - 1))];
        std::string occupant;
        for (const auto& [other, theirs] : next)
          if (theirs == seat && other != who) occupant = other;
        // The displaced occupant takes the mover's old seat, or leaves the board if the mover had
        // none. This must happen before the mover's entry is overwritten, and it keeps each seat
        // to one character.
        if (!occupant.empty()) {
          auto mine = next.find(who);
          if (mine != next.end())
            next[occupant] = mine->second;
          else
            next.erase(occupant);
        }
        next[who] = seat;
      }
      int nextScore = Score(level, next);
      // Equal scores are accepted too, so the search can drift across seatings of the same worth
      // instead of stopping at the first plateau.
      if (nextScore >= score) {
        seating = std::move(next);
        score = nextScore;
      }
    }
    // Checking only the last seating of a restart is enough, because its score never falls during
    // the steps. With 3 wishes the target is 300; a seating scoring 302 also completes two areas
    // and replaces one scoring 300.
    if (score >= allHold && score > bestScore) {
      best = seating;
      bestScore = score;
    }
  }
  return best;
}

// Seat positions are stored relative to their area, so the area's position is added once here for
// the distance checks.
Referee::Referee(const game::LevelFile& level) : level_(level) {
  for (const auto& a : level.areas)
    for (const auto& s : a.seats) seats_.push_back({s.id, a.id, a.position + s.position});
}

const Referee::WorldSeat* Referee::Seat(const std::string& id) const {
  for (const auto& s : seats_)
    if (s.id == id) return &s;
  return nullptr;
}

// With a single seat the second distance stays at the float maximum, so a caller's test for a
// clearly nearest seat passes. Two equally near seats give equal distances.
std::pair<float, float> Referee::NearestTwo(eng::Vec2 point) const {
  float first = std::numeric_limits<float>::max(), second = first;
  for (const auto& s : seats_) {
    float d = eng::Distance(point, s.world);
    if (d < first) {
      second = first;
      first = d;
    } else if (d < second) {
      second = d;
    }
  }
  return {first, second};
}

// Only the nearest seat is considered. A point 0.5 from a taken seat and 0.65 from a free one is
// refused, and the character ends up unseated. Erasing first lets a character be dropped back on
// its own seat.
Referee::Drop Referee::DropAt(const std::string& character, eng::Vec2 seatPoint) {
  seating_.erase(character);  // picked up: its seat is free again
  const WorldSeat* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (const auto& s : seats_) {
    float d = eng::Distance(seatPoint, s.world);
    if (d < best) {
      best = d;
      nearest = &s;
    }
  }
  Drop drop;
  if (nearest && best <= 0.75f) {
    bool taken = false;
    for (const auto& [who, seat] : seating_) taken = taken || seat == nearest->id;
    if (!taken) {
      seating_[character] = nearest->id;
      drop.accepted = true;
      drop.seat = nearest->id;
    }
  }
  // Checked after refused drops as well, since picking a character up can change which wishes
  // hold. Once set, complete_ stays set, so only one drop reports clears even if later drops break
  // the wishes again.
  if (!complete_ && AllWishesHold()) complete_ = drop.clears = true;
  return drop;
}

bool Referee::AllWishesHold() const {
  for (const auto& r : level_.requirements)
    if (!game::IsWishSatisfied(level_, r, seating_)) return false;
  return true;
}

// Each wish overwrites the result of the one before, so the last one decides. For a seated
// character, a wish that holds followed by one that fails gives Angry; the reverse order gives
// Happy. A failed wish leaves an unseated character Neutral.
game::EmotionState Referee::Emotion(const std::string& character) const {
  game::EmotionState e = game::EmotionState::Neutral;  // every generated character starts neutral
  for (const auto& r : level_.requirements) {
    if (r.character != character) continue;
    if (game::IsWishSatisfied(level_, r, seating_))
      e = game::EmotionState::Happy;
    else
      e = seating_.count(character) ? game::EmotionState::Angry : game::EmotionState::Neutral;
  }
  return e;
}

bool Referee::AreaComplete(const std::string& area) const {
  for (const auto& s : seats_) {
    if (s.area != area) continue;
    const std::string* occupant = nullptr;
    for (const auto& [who, seat] : seating_)
      if (seat == s.id) occupant = &who;
    if (!occupant || Emotion(*occupant) != game::EmotionState::Happy) return false;
  }
  return true;
}

// A seated character with wishes is Happy or Angry, so the description is the answer for refused
// drops. It comes from the first wish, although the emotion follows the last. Null means the
// character has no wishes, and the caller then expects no particular text.
const std::string* Referee::BubbleAfterDrop(const std::string& character, bool accepted) const {
  const game::CharacterDef* def = level_.FindCharacter(character);
  const game::RequirementDef* first = nullptr;
  for (const auto& r : level_.requirements)
    if (r.character == character) {
      first = &r;
      break;
    }
  if (accepted && def) {
    game::EmotionState e = Emotion(character);
    if (e == game::EmotionState::Angry) return &def->textUnsatisfied;
    if (e == game::EmotionState::Happy) return &def->textSatisfaction;
  }
  return first ? &first->description : nullptr;
}

}  // namespace unseen
