// levelgen: proposes candidate levels for the designers. It plants a seating of the passengers on a board
// of one to four vehicles and zones, gives every passenger wishes that hold in it, then tightens the
// wishes until the solver finds at most --answers seatings of the passengers whose wishes bind, loosens
// what is not needed, and keeps candidates whose difficulty lies in the asked range. Each candidate is
// written with its solution and a time limit set from its difficulty; a designer picks, reorders and
// rewords them before they ship.
//   levelgen --out DIR --passengers 8 --areas 2 --count 5 --seed 7 [--min-difficulty 20 --max-difficulty 60]
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Content.hpp"
#include "engine/core/Log.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/data/WishWordings.hpp"
#include "game/solver/LevelCheck.hpp"
#include "game/solver/LevelSolver.hpp"
#include "game/solver/LevelTools.hpp"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace {

// One kind of area at one place on the board, with its seat grid. Write copies x and y into the
// level as the area's position and derives each seat's position from spotX and spotY: columns step
// 1.1 to the right, rows 1.1 down.
struct AreaSpot {
  const char* look;
  double x, y;
  int rows, cols;
  // Both offsets belong to the grid size. With two columns, -0.55 puts the seats at -0.55 and
  // 0.55, centred on the area; a different column count needs a different spotX.
  double spotX, spotY;  // seat spot of (0, 0) relative to the area
};

// These four fix the seat counts: a taxi has 4 seats, a bus 8, a train 10 and a zone 6. Which
// passenger counts a layout can hold follows from them.
AreaSpot Taxi(double x, double y) { return {"taxi", x, y, 2, 2, -0.55, 0.05}; }
AreaSpot Bus(double x, double y) { return {"bus", x, y, 4, 2, -0.55, 1.15}; }
AreaSpot Train(double x, double y) { return {"train", x, y, 5, 2, -0.55, 1.70}; }
AreaSpot Zone(double x, double y) { return {"zone", x, y, 3, 2, -0.55, 0.60}; }

// Boards that keep the layout rules: one area in the middle, two side by side, a column of two beside a
// tall one, or four in a square.
std::vector<std::vector<AreaSpot>> Layouts(int areas) {
  // Each case lists whole boards, from which Make draws one at random. The default stands for four
  // areas, since the --areas option admits 1 to 4. Coordinates are tuned per combination: a taxi
  // sits at y 2.6 beside a bus but at 3.3 above another taxi, so swapping an area for a taller one
  // means placing it again.
  switch (areas) {
    case 1:
      return {{Taxi(0, 1.5)}, {Zone(0, 1.5)}, {Bus(0, 1.6)}, {Train(0, 1.6)}};
    case 2:
      return {{Taxi(-2, 2.6), Bus(2, 1.6)},  {Zone(-2, 2.2), Zone(2, 2.2)},  {Train(-2, 1.7), Bus(2, 2.3)},
              {Taxi(-2, 3.3), Taxi(2, 3.3)}, {Zone(-2, 2.2), Train(2, 1.7)}, {Bus(-2, 2.3), Taxi(2, 3.3)}};
    case 3:
      return {{Taxi(-2, 3.3), Taxi(-2, -1.1), Bus(2, 2.3)},
              {Train(-2, 1.7), Taxi(2, 3.3), Zone(2, -1.2)},
              {Taxi(-2, 3.3), Zone(-2, -1.2), Train(2, 1.7)}};
    default:
      return {{Taxi(-2, 3.3), Zone(-2, -1.2), Zone(2, 3.2), Taxi(2, -1.3)},
              {Taxi(-2, 3.3), Taxi(-2, -1.1), Taxi(2, 3.3), Zone(2, -1.2)}};
  }
}

// ---- How passengers say their wishes: the game's phrasebook (game/data/WishWordings.hpp).
using game::wordings::Meaning;
using game::wordings::Say;
using game::wordings::Wordings;

// Picks wordings across a run so that none is used much more than another: the least used that fits a
// bubble comfortably (at most 56 characters), ties broken at random.
class Phrasebook {
 public:
  // Keeps a reference to the caller's random engine, so wording picks and puzzle picks draw from
  // one sequence. An extra draw here changes the levels that follow for the same seed.
  explicit Phrasebook(std::mt19937& rng) : rng_(rng) {}

  std::string Say(const Meaning& m) { return Least(Wordings(m)); }
  // The braces evaluate left to right, so the happy line is drawn first and a seed keeps giving
  // the same pair.
  std::pair<std::string, std::string> Reactions() {
    const std::vector<std::string>& happy = game::wordings::HappyLines();
    const std::vector<std::string>& unhappy = game::wordings::UnhappyLines();
    return {Least(Tagged("happy", happy)), Least(Tagged("unhappy", unhappy))};
  }

 private:
  // Builds (usage key, text) pairs. The tag in front of the key keeps the counts of happy and
  // unhappy lines apart, even if both lists hold the same text.
  static std::vector<std::pair<std::string, std::string>> Tagged(const std::string& tag,
                                                                 const std::vector<std::string>& texts) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& t : texts) out.emplace_back(tag + t, t);
    return out;
  }

  // Collects the options tied for the lowest use count, draws one and counts it. With uses 2, 1
  // and 1, the draw is between the last two. The list must not be empty, or there is nothing to
  // draw from.
  std::string Least(const std::vector<std::pair<std::string, std::string>>& options) {
    std::vector<const std::pair<std::string, std::string>*> best;
    int fewest = 0;
    // The second pass, which drops the length limit, runs when no option has 56 characters or
    // fewer, so a meaning with long wordings alone still gets one.
    for (bool shortOnly : {true, false}) {
      for (const auto& o : options) {
        if (shortOnly && o.second.size() > 56) continue;
        // Indexing the map adds an unseen key with count 0, so a new wording counts as unused.
        const int used = uses_[o.first];
        if (best.empty() || used < fewest) {
          // A lower count discards the ties gathered so far. The stored pointers refer into
          // `options`, which outlives them.
          best = {&o};
          fewest = used;
        } else if (used == fewest) {
          best.push_back(&o);
        }
      }
      if (!best.empty()) break;
    }
    const auto* pick = best[std::uniform_int_distribution<std::size_t>(0, best.size() - 1)(rng_)];
    ++uses_[pick->first];
    return pick->second;
  }

  std::mt19937& rng_;
  std::map<std::string, int> uses_;
};

// A seat on the current board. Its place in seats_ is the number used for it in planted_,
// SeatGroup, Candidate and the solver's model.
struct SeatInfo {
  std::string id;
  int area, row, col;
};

// A group of seats the wishes can name: a whole row or side of one area.
struct SeatGroup {
  // Indexes into seats_, not seat ids.
  std::vector<int> seats;
  std::string side;  // "front", "back", "left", "right"
};

// One wish a passenger could make that is true in the planted seating. Candidates builds these,
// Make swaps them in and out, and Model and Write translate the chosen ones for the solver and for
// the level.
struct Candidate {
  game::WishType type = game::WishType::Special;
  // Indexes of passengers, seats and areas. They turn into ids in Write; an empty list means the
  // wish has no target of that kind.
  std::vector<int> chars, seats, areas;
  Meaning meaning;   // what the passenger says; worded when the level is written
  // A hand-set rank from 0 (Special) to 9 (a seat group beside a given passenger). It steers the
  // search alone; whether a wish really narrows the answers is decided by Count.
  int strength = 0;  // rough: how much it binds
};

// Builds one level per Make call. The layout, seats, names and planted seating are replaced on
// each call and must be set in that order, because BuildSeats reads the layout, and Candidates
// reads the seats, names and planting. The random engine and the wording counts carry over from
// call to call.
class Generator {
 public:
  // The engine and the people table are held by reference and must outlive the generator.
  Generator(std::mt19937& rng, const game::PeopleTable& people) : rng_(rng), people_(people), words_(rng) {}
  bool verbose = false;

  // Both ends are included, so Pick(0, 3) != 0 is true three times in four.
  int Pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // Returns a reference into v, which must not be empty and must live as long as the result is
  // used.
  template <class T>
  const T& Any(const std::vector<T>& v) {
    return v[Pick(0, static_cast<int>(v.size()) - 1)];
  }

  // One candidate level, or an empty object when this attempt did not converge.
  ordered_json Make(const std::string& levelId, int passengers, int areaCount, int answers, bool allowAlone) {
    // The layouts are a temporary, so the chosen one has to be copied within this statement.
    layout_ = Any(Layouts(areaCount));
    BuildSeats();
    // An early exit returns a null JSON value, which main skips. With 8 passengers on one area, a
    // taxi (4 seats) or zone (6) ends here, while a bus (8) or train (10) goes on; the next
    // attempt draws a new layout.
    if (passengers > static_cast<int>(seats_.size())) return {};
    // People and the planted seating.
    std::vector<int> personOrder(people_.people.size());
    for (std::size_t i = 0; i < personOrder.size(); ++i) personOrder[i] = static_cast<int>(i);
    // Taking the front of a shuffled index list gives distinct people. The seats below are drawn
    // the same way, so no two passengers share one.
    std::shuffle(personOrder.begin(), personOrder.end(), rng_);
    if (passengers > static_cast<int>(personOrder.size())) return {};
    names_.clear();
    ids_.clear();
    for (int i = 0; i < passengers; ++i) {
      const game::PersonDef& p = people_.people[personOrder[i]];
      ids_.push_back(p.id);
      names_.push_back(p.name);
    }
    std::vector<int> seatOrder(seats_.size());
    for (std::size_t i = 0; i < seatOrder.size(); ++i) seatOrder[i] = static_cast<int>(i);
    std::shuffle(seatOrder.begin(), seatOrder.end(), rng_);
    // Plant passengers in clusters: an area is filled from a corner more often than not.
    planted_.assign(passengers, -1);
    // The planted seating is the level's guaranteed answer: the pools are built from it. It is not
    // stored in the level; main stores the sequence the solver finds.
    for (int c = 0; c < passengers; ++c) planted_[c] = seatOrder[c];

    std::vector<std::vector<Candidate>> pools(passengers);
    for (int c = 0; c < passengers; ++c) pools[c] = Candidates(c, allowAlone);
    // Everyone starts with one of their strongest true wishes (big boards) or a weak one (small boards);
    // then wishes get stronger until few answers are left.
    std::vector<Candidate> chosen(passengers);
    for (int c = 0; c < passengers; ++c) chosen[c] = passengers >= 9 ? Strong(pools[c]) : Weakest(pools[c]);
    // Counted well past the goal, so every step that narrows the answers shows.
    const int guide = 40;
    int count = Count(chosen, guide);
    // Bounded at 60 rounds per passenger, so 480 for 8 passengers, each with at most one solver
    // call. An attempt that runs out of rounds is dropped below.
    for (int round = 0; round < 60 * passengers && count > answers; ++round) {
      const int c = Pick(0, passengers - 1);
      const Candidate& next = Any(pools[c]);
      // A weaker wish is tried one time in four. Those tries let the search leave a set of strong
      // wishes that no single stronger swap improves.
      if (next.strength < chosen[c].strength && Pick(0, 3) != 0) continue;
      Candidate old = chosen[c];
      chosen[c] = next;
      const int now = Count(chosen, guide);
      // Keeps a swap that lowers the count, and one in three that leaves it equal, so the search
      // can drift across a plateau. From 12 answers, 7 is kept, 12 is sometimes kept, and 15 or 0
      // restores the old wish.
      if (now == 0 || now > count || (now == count && Pick(0, 2) != 0)) {
        chosen[c] = old;
      } else {
        count = now;
      }
    }
    if (verbose) std::cerr << "attempt: " << passengers << " passengers, " << count << " answer(s) left\n";
    if (count == 0 || count > answers) return {};
    // Loosen what the answer does not need, so the puzzle asks for reasoning rather than reading.
    std::vector<int> order(passengers);
    for (int c = 0; c < passengers; ++c) order[c] = c;
    // Loosening one wish can make another indispensable, so a fixed order would favour the same
    // positions each time.
    std::shuffle(order.begin(), order.end(), rng_);
    for (int c : order) {
      std::vector<Candidate> weaker;
      for (const Candidate& k : pools[c])
        if (k.strength < chosen[c].strength) weaker.push_back(k);
      // Weakest first, so the first wish that keeps the count within bounds is the weakest that
      // will do, and the loop stops there. If none fits, the passenger keeps the wish from the
      // search.
      std::sort(weaker.begin(), weaker.end(),
                [](const Candidate& a, const Candidate& b) { return a.strength < b.strength; });
      for (const Candidate& k : weaker) {
        Candidate old = chosen[c];
        chosen[c] = k;
        // Counting to answers + 1 is enough to tell "within the limit" from "too many", and is
        // cheaper than the guide count.
        if (Count(chosen, answers + 1) <= answers && Count(chosen, answers + 1) > 0) break;
        chosen[c] = old;
      }
    }
    return Write(levelId, chosen);
  }

 private:
  // Seats are numbered area by area, row by row. In a lone bus, row r and column c is seat 2r + c,
  // so row 3, column 1 is seat 7. Model and Groups keep this numbering.
  void BuildSeats() {
    seats_.clear();
    for (std::size_t a = 0; a < layout_.size(); ++a) {
      const AreaSpot& spot = layout_[a];
      for (int r = 0; r < spot.rows; ++r)
        for (int c = 0; c < spot.cols; ++c)
          seats_.push_back({AreaId(static_cast<int>(a)) + "_r" + std::to_string(r) + "c" + std::to_string(c),
                            static_cast<int>(a), r, c});
    }
  }

  // Numbers an area's id from 1 when its look occurs more than once: two taxis and a bus become
  // taxi1, taxi2 and bus. Seat ids, the model and the written level all use this, so the ids
  // agree.
  std::string AreaId(int a) const {
    int same = 0, index = 0;
    for (std::size_t i = 0; i < layout_.size(); ++i) {
      if (std::string(layout_[i].look) != layout_[a].look) continue;
      if (static_cast<int>(i) < a) ++index;
      ++same;
    }
    return same > 1 ? std::string(layout_[a].look) + std::to_string(index + 1) : std::string(layout_[a].look);
  }

  // What the area's picture is called: its look's word.
  std::string Word(int a) const { return layout_[a].look == std::string("zone") ? "park" : layout_[a].look; }

  // Several taxis are told apart by colour: red, blue, then yellow (the plain taxi's colour).
  std::string Variant(int a) const {
    static const char* colours[] = {"red", "blue", "yellow"};
    if (layout_[a].look != std::string("taxi")) return "";
    int index = 0, same = 0;
    for (std::size_t i = 0; i < layout_.size(); ++i) {
      if (layout_[i].look != std::string("taxi")) continue;
      if (static_cast<int>(i) < a) ++index;
      ++same;
    }
    return same > 1 && index < 3 ? colours[index] : "";
  }

  // "the bus", "the red taxi", "the left park": by colour, else by the side of the board only it is on.
  std::string AreaPhrase(int a) const {
    const std::string word = Word(a);
    const std::string variant = Variant(a);
    if (!variant.empty()) return "the " + variant + " " + word;
    bool alone = true, aloneOnSide = true, aloneOnLevel = true;
    for (std::size_t i = 0; i < layout_.size(); ++i) {
      if (static_cast<int>(i) == a || layout_[i].look != layout_[a].look) continue;
      alone = false;
      if ((layout_[i].x < 0) == (layout_[a].x < 0)) aloneOnSide = false;
      if ((layout_[i].y > 0) == (layout_[a].y > 0)) aloneOnLevel = false;
    }
    if (alone) return "the " + word;
    const std::string side = layout_[a].x < 0 ? "left" : "right";
    const std::string level = layout_[a].y > 0 ? "top" : "bottom";
    if (aloneOnSide) return "the " + side + " " + word;
    if (aloneOnLevel) return "the " + level + " " + word;
    return "the " + level + "-" + side + " " + word;
  }

  // Row 0 is the front and column 0 the left. Groups overlap at the corners: in a lone taxi, front
  // is seats 0 and 1, and left is seats 0 and 2.
  std::vector<SeatGroup> Groups(int area) const {
    std::vector<SeatGroup> out;
    const AreaSpot& spot = layout_[area];
    auto seatsWhere = [&](auto pred) {
      std::vector<int> s;
      for (std::size_t i = 0; i < seats_.size(); ++i)
        if (seats_[i].area == area && pred(seats_[i])) s.push_back(static_cast<int>(i));
      return s;
    };
    out.push_back({seatsWhere([](const SeatInfo& s) { return s.row == 0; }), "front"});
    out.push_back({seatsWhere([&](const SeatInfo& s) { return s.row == spot.rows - 1; }), "back"});
    out.push_back({seatsWhere([](const SeatInfo& s) { return s.col == 0; }), "left"});
    out.push_back({seatsWhere([&](const SeatInfo& s) { return s.col == spot.cols - 1; }), "right"});
    return out;
  }

  // The meaning of a wish about area `a` (and its seats on `side`), with people d and e.
  Meaning About(Say say, int a = -1, const std::string& side = "", int d = -1, int e = -1) const {
    Meaning m;
    m.say = say;
    if (d >= 0) m.name = names_[d];
    if (e >= 0) m.other = names_[e];
    if (a >= 0) {
      m.area = AreaPhrase(a);
      m.word = Word(a);
      m.vehicle = layout_[a].look != std::string("zone");
    }
    m.side = side;
    return m;
  }

  // Neighbours share an area and differ by one step along a row or a column. (0,0) and (1,0) are
  // adjacent; (0,0) and (1,1), two steps apart, are not.
  bool Adjacent(int s, int t) const {
    const SeatInfo &a = seats_[s], &b = seats_[t];
    return a.area == b.area && std::abs(a.row - b.row) + std::abs(a.col - b.col) == 1;
  }

  // Lists wishes that hold for passenger c in the planted seating. A new kind of wish must keep to
  // that, or the planted seating stops being an answer and the search may end with none.
  std::vector<Candidate> Candidates(int c, bool allowAlone) {
    std::vector<Candidate> out;
    const int s = planted_[c];
    const int a = seats_[s].area;
    const int n = static_cast<int>(planted_.size());
    std::vector<int> beside, apart, otherArea;
    for (int d = 0; d < n; ++d) {
      if (d == c) continue;
      if (Adjacent(s, planted_[d])) {
        beside.push_back(d);
      } else {
        apart.push_back(d);
      }
    }
    for (int b = 0; b < static_cast<int>(layout_.size()); ++b)
      if (b != a) otherArea.push_back(b);

    // Must stay first: Weakest returns pool.front() as the free wish. It also keeps the pool from
    // being empty, which Any relies on.
    out.push_back({game::WishType::Special, {}, {}, {}, About(Say::Anywhere), 0});
    for (int d : beside)
      out.push_back({game::WishType::NextTo, {d}, {}, {}, About(Say::Beside, -1, "", d), 6});
    // Staying apart rules out more when both are planted in the same area, hence 4 rather than 2.
    for (int d : apart) {
      const bool sameArea = seats_[planted_[d]].area == a;
      out.push_back({game::WishType::NotNextTo, {d}, {}, {}, About(Say::Apart, -1, "", d), sameArea ? 4 : 2});
    }
    // Ranked 4, below the 6 of a single named neighbour, because either of the two satisfies it.
    // The pair is the first two neighbours by passenger number.
    if (beside.size() >= 2) {
      // Two friends, either of whom will do.
      std::vector<int> two = {beside[0], beside[1]};
      out.push_back(
          {game::WishType::NextTo, two, {}, {}, About(Say::BesideEither, -1, "", two[0], two[1]), 4});
    }
    // With a single area, "in this area" would say nothing, so area wishes need at least two.
    if (layout_.size() > 1) {
      out.push_back({game::WishType::NextTo, {}, {}, {a}, About(Say::InArea, a), 3});
      for (int b : otherArea)
        out.push_back({game::WishType::NotNextTo, {}, {}, {b}, About(Say::NotInArea, b), 1});
    }
    for (const SeatGroup& g : Groups(a)) {
      // A group covering the whole board would not restrict anyone.
      if (g.seats.empty() || g.seats.size() == seats_.size()) continue;
      const bool mine = std::find(g.seats.begin(), g.seats.end(), s) != g.seats.end();
      if (mine) {
        // A corner seat lies in two groups, so its passenger gets two such wishes. The wish names
        // the group, not the exact seat.
        out.push_back({game::WishType::NextTo, {}, g.seats, {}, About(Say::Seats, a, g.side), 5});
        for (int d : beside)
          out.push_back(
              {game::WishType::NextToAll, {d}, g.seats, {}, About(Say::SeatsBeside, a, g.side, d), 9});
      } else {
        out.push_back({game::WishType::NotNextTo, {}, g.seats, {}, About(Say::NotSeats, a, g.side), 2});
      }
    }
    if (layout_.size() > 1) {
      for (int d : beside)
        out.push_back({game::WishType::NextToAll, {d}, {}, {a}, About(Say::AreaBeside, a, "", d), 8});
    }
    // Offered when nobody else is planted in the same area, since otherwise the wish would be
    // false from the start.
    if (allowAlone) {
      bool alone = true;
      for (int d = 0; d < n; ++d)
        if (d != c && seats_[planted_[d]].area == a) alone = false;
      if (alone) out.push_back({game::WishType::Alone, {}, {}, {}, About(Say::Alone), 7});
    }
    return out;
  }

  // Draws among wishes of strength 1 to 3, but one time in six, or when there are none, takes the
  // free wish at the front of the pool.
  Candidate Weakest(const std::vector<Candidate>& pool) {
    std::vector<Candidate> nonSpecial;
    for (const Candidate& k : pool)
      if (k.type != game::WishType::Special && k.strength <= 3) nonSpecial.push_back(k);
    if (nonSpecial.empty() || Pick(0, 5) == 0) return pool.front();
    return Any(nonSpecial);
  }

  // Draws from strength 5 upwards, or from the pool's highest when that is lower. With a top of 9
  // the cutoff is still 5, which leaves more variety than taking the strongest.
  Candidate Strong(const std::vector<Candidate>& pool) {
    int top = 0;
    for (const Candidate& k : pool) top = std::max(top, k.strength);
    std::vector<Candidate> strong;
    for (const Candidate& k : pool)
      if (k.strength >= std::min(top, 5)) strong.push_back(k);
    return Any(strong);
  }

  // Areas, seats and passengers are added in the generator's own order, so the indexes in a
  // Candidate are valid in the model without translation.
  game::solver::PuzzleModel Model(const std::vector<Candidate>& chosen) const {
    game::solver::PuzzleModel m;
    for (std::size_t a = 0; a < layout_.size(); ++a) {
      m.areaIds.push_back(AreaId(static_cast<int>(a)));
      // One list per area has to exist before the seat loop indexes into areaSeats.
      m.board.areaSeats.emplace_back();
    }
    for (std::size_t i = 0; i < seats_.size(); ++i) {
      m.seatIds.push_back(seats_[i].id);
      m.board.seats.push_back({seats_[i].area, seats_[i].row, seats_[i].col});
      m.board.areaSeats[seats_[i].area].push_back(static_cast<int>(i));
    }
    for (std::size_t c = 0; c < chosen.size(); ++c) {
      m.characterIds.push_back(ids_[c]);
      m.startsActive.push_back(true);
      m.wishes.push_back(
          {static_cast<int>(c), chosen[c].type, chosen[c].chars, chosen[c].seats, chosen[c].areas});
    }
    return m;
  }

  // Make calls this in its loops, so rating and the count over all passengers are switched off.
  // Results are comparable only between calls with the same cap.
  int Count(const std::vector<Candidate>& chosen, int cap) const {
    game::solver::SolveOptions options;
    options.countCap = cap;
    options.countEveryone = false;
    options.rate = false;
    return game::solver::SolvePuzzle(Model(chosen), options).bindingSeatings;
  }

  // Turns indexes into ids and picks music and wordings. Wordings count as used even if main later
  // rejects the level.
  ordered_json Write(const std::string& levelId, const std::vector<Candidate>& chosen) {
    ordered_json level;
    level["format"] = 1;
    level["levelId"] = levelId;
    level["music"] = Pick(0, 1) ? "music_city" : "music_park";
    // A placeholder for untimed. Main sets the real limit after solving; setting the key here
    // fixes its place in the file, because ordered_json keeps insertion order.
    level["timeLimit"] = -1;
    ordered_json areas = ordered_json::array();
    for (std::size_t a = 0; a < layout_.size(); ++a) {
      const AreaSpot& spot = layout_[a];
      ordered_json seats = ordered_json::array();
      for (const SeatInfo& s : seats_) {
        if (s.area != static_cast<int>(a)) continue;
        // Row 1, column 1 of a taxi lands at (-0.55 + 1.1, 0.05 - 1.1) = (0.55, -1.05), relative
        // to the area.
        seats.push_back({{"id", s.id},
                         {"row", s.row},
                         {"col", s.col},
                         {"position", {Round(spot.spotX + 1.1 * s.col), Round(spot.spotY - 1.1 * s.row)}}});
      }
      // Drops the leading "the " and capitalises: "the red taxi" becomes "Red taxi".
      std::string name = AreaPhrase(static_cast<int>(a)).substr(4);
      name[0] = static_cast<char>(std::toupper(name[0]));
      ordered_json area = {{"id", AreaId(static_cast<int>(a))}, {"name", name}, {"look", spot.look}};
      if (!Variant(static_cast<int>(a)).empty()) area["variant"] = Variant(static_cast<int>(a));
      area["position"] = {spot.x, spot.y};
      area["seats"] = seats;
      areas.push_back(area);
    }
    level["areas"] = areas;
    const int n = static_cast<int>(chosen.size());
    ordered_json characters = ordered_json::array();
    for (int c = 0; c < n; ++c) {
      const auto [happy, unhappy] = words_.Reactions();
      characters.push_back({{"id", ids_[c]},
                            {"person", ids_[c]},
                            {"position", WaitingSpot(c, n)},
                            {"initialEmotion", "Neutral"},
                            {"textSatisfaction", happy},
                            {"textUnsatisfied", unhappy},
                            {"active", true}});
    }
    level["characters"] = characters;
    ordered_json requirements = ordered_json::array();
    for (int c = 0; c < n; ++c) {
      ordered_json r = {{"character", ids_[c]}, {"wishType", game::WishTypeName(chosen[c].type)}};
      // Target keys are written only when there are targets, so a Special wish carries none.
      if (!chosen[c].chars.empty()) {
        r["targetCharacters"] = ordered_json::array();
        for (int d : chosen[c].chars) r["targetCharacters"].push_back(ids_[d]);
      }
      if (!chosen[c].seats.empty()) {
        r["targetSeats"] = ordered_json::array();
        for (int s : chosen[c].seats) r["targetSeats"].push_back(seats_[s].id);
      }
      if (!chosen[c].areas.empty()) {
        r["targetAreas"] = ordered_json::array();
        for (int a : chosen[c].areas) r["targetAreas"].push_back(AreaId(a));
      }
      r["description"] = words_.Say(chosen[c].meaning);
      requirements.push_back(r);
    }
    level["requirements"] = requirements;
    level["setPieces"] = ordered_json::array();
    return level;
  }

  // Waiting spots: one row of up to seven at the bottom, or two staggered rows.
  static ordered_json WaitingSpot(int c, int n) {
    if (n <= 7) {
      const float step = n <= 5 ? 1.4 : 1.15;
      return {Round(-step * (n - 1) / 2.f + step * c), -6.2};
    }
    const int front = (n + 1) / 2;
    const int back = n - front;
    // Keeps the front row within 7 units. With 18 passengers, 9 stand in front, so the step
    // shrinks from 1.4 to 7 / 8 = 0.875.
    const double step = std::min(1.4, 7.0 / std::max(1, front - 1));
    if (c < front) return {Round(-step * (front - 1) / 2.0 + step * c), -6.2};
    const int i = c - front;
    return {Round(-step * (back - 1) / 2.0 + step * i), -4.85};
  }

  // Two decimals, so binary fractions such as a widened 1.15f do not reach the file as long digit
  // strings.
  static double Round(double v) { return std::round(v * 100.0) / 100.0; }

  std::mt19937& rng_;
  const game::PeopleTable& people_;
  std::vector<AreaSpot> layout_;
  std::vector<SeatInfo> seats_;
  std::vector<std::string> ids_, names_;
  std::vector<int> planted_;
  Phrasebook words_;  // across the whole run, so that candidates do not repeat each other
};

// Seconds on the countdown: room to read every wish and reason out the difficulty, never under twice a
// quick player's time for the shortest sequence, rounded up to five seconds, at most five minutes.
int TimeLimit(const game::solver::SolveResult& solved) {
  const double drops = static_cast<double>(solved.drops.size());
  const double quick = game::solver::kSecondsPerDrop * drops;
  double limit = 20.0 + 6.0 * drops + 0.8 * static_cast<double>(solved.difficulty);
  limit = std::min(limit, 300.0);
  limit = std::max(limit, 2.0 * quick);
  return static_cast<int>(std::ceil(limit / 5.0) * 5.0);
}

// Level files as the designers write them: one line per seat, character, wish and drop.
std::string Format(const ordered_json& level) {
  std::string out = "{\n";
  bool firstKey = true;
  for (auto it = level.begin(); it != level.end(); ++it) {
    out += firstKey ? "" : ",\n";
    firstKey = false;
    out += "  \"" + it.key() + "\": ";
    const ordered_json& v = it.value();
    if (!v.is_array() || v.empty()) {
      out += v.dump();
      continue;
    }
    out += "[\n";
    for (std::size_t i = 0; i < v.size(); ++i) {
      const ordered_json& item = v[i];
      if (it.key() == "areas") {
        // The area is dumped without its seats, its closing brace is removed, and the seats are
        // appended one per line before the brace is put back. Seats therefore come last in each
        // area.
        ordered_json head = item;
        head.erase("seats");
        std::string h = head.dump();
        h.pop_back();
        out += "    " + h + ", \"seats\": [\n";
        for (std::size_t s = 0; s < item["seats"].size(); ++s)
          out += "      " + item["seats"][s].dump() + (s + 1 < item["seats"].size() ? ",\n" : "\n");
        out += "    ]}";
      } else {
        out += "    " + item.dump();
      }
      out += i + 1 < v.size() ? ",\n" : "\n";
    }
    out += "  ]";
  }
  out += "\n}\n";
  // nlohmann writes compactly; space the separators the way the authored files do.
  std::string spaced;
  bool inString = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char ch = out[i];
    spaced += ch;
    // Tracks whether the scan is inside a string, so commas and colons in what passengers say stay
    // as they are. A quote after a backslash does not end the string. Outside strings,
    // {"row":0,"col":1} becomes {"row": 0, "col": 1}.
    if (ch == '"' && (i == 0 || out[i - 1] != '\\')) inString = !inString;
    if (!inString && (ch == ',' || ch == ':') && i + 1 < out.size() && out[i + 1] != '\n' &&
        out[i + 1] != ' ')
      spaced += ' ';
  }
  return spaced;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cli{"Proposes candidate levels with a planted solution and a target difficulty."};
  std::string outDir, peoplePath, prefix = "candidate";
  int passengers = 8, areas = 2, count = 5, answers = 1, tries = 400;
  unsigned seed = 1;
  long minDifficulty = 0, maxDifficulty = 1L << 40;
  bool alone = true;
  cli.add_option("--out", outDir, "Folder to write candidates and their order.json into")->required();
  cli.add_option("--people", peoplePath, "The people file (default: the game's)");
  cli.add_option("--passengers", passengers, "Passengers per level")->check(CLI::Range(2, 18));
  cli.add_option("--areas", areas, "Vehicles and zones per level")->check(CLI::Range(1, 4));
  cli.add_option("--count", count, "Candidates to write")->check(CLI::Range(1, 1000));
  cli.add_option("--answers", answers, "Most seatings of the binding passengers a candidate may have")
      ->check(CLI::Range(1, 50));
  cli.add_option("--min-difficulty", minDifficulty, "Smallest difficulty kept");
  cli.add_option("--max-difficulty", maxDifficulty, "Largest difficulty kept");
  cli.add_option("--seed", seed, "Random seed");
  cli.add_option("--tries", tries, "Attempts per candidate before giving up")->check(CLI::Range(1, 100000));
  cli.add_option("--prefix", prefix, "File and level id prefix");
  // The leading ! makes this a negated flag: giving --no-alone sets `alone` to false.
  cli.add_flag("!--no-alone", alone, "Leave out the Alone wish");
  bool verbose = false;
  cli.add_flag("--verbose", verbose, "Say how each attempt ended");
  CLI11_PARSE(cli, argc, argv);
  eng::Log::SetPrinting(false);

  std::vector<game::LevelProblem> problems;
  game::PeopleTable people =
      game::LoadPeople(peoplePath.empty() ? eng::Content::Path("people.json") : peoplePath, problems);
  if (!problems.empty()) {
    std::cerr << game::FormatProblems(problems);
    return 1;
  }
  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (ec) {
    std::cerr << outDir << ": cannot create the folder: " << ec.message() << "\n";
    return 1;
  }
  // Attempts draw from this one engine in turn, so the same seed and options repeat a run. Another
  // standard library may shuffle and draw differently from the same seed.
  std::mt19937 rng(seed);
  Generator gen(rng, people);
  gen.verbose = verbose;
  ordered_json order = ordered_json::array();
  int written = 0;
  // The attempts are one shared budget: 400 tries for 5 candidates allow 2000 in total, however
  // they fall.
  for (int attempt = 0; attempt < tries * count && written < count; ++attempt) {
    // The number comes from the levels written so far, so a rejected attempt leaves no gap. Files
    // of the same name from an earlier run are overwritten.
    const std::string id = prefix + std::to_string(written + 1);
    ordered_json level = gen.Make(id, passengers, areas, answers, alone);
    if (level.is_null()) continue;
    // Solve the written level the way levelcheck does, and keep it only in the asked range.
    game::LevelFile file;
    std::vector<game::LevelProblem> found;
    // Going through text and the loader tests what will be read back from disk, rather than the
    // generator's own picture of the level.
    if (!game::ParseLevelText(level.dump(), id + ".json", people, file, found)) {
      std::cerr << game::FormatProblems(found);
      continue;
    }
    game::CheckLevelLayout(file, found);
    if (!found.empty()) {
      if (verbose) std::cerr << game::FormatProblems(found);
      continue;
    }
    const game::solver::PuzzleModel model = game::solver::BuildPuzzleModel(file);
    // Make counts with rating switched off, so the difficulty and the drop sequence come from this
    // solve.
    const game::solver::SolveResult solved = game::solver::SolvePuzzle(model, {});
    if (!solved.solvable || solved.difficulty < minDifficulty || solved.difficulty > maxDifficulty) continue;
    level["timeLimit"] = TimeLimit(solved);
    ordered_json solution = ordered_json::array();
    // Each drop is a pair of indexes into the model, stored as [character id, seat id] in playing
    // order.
    for (auto [c, s] : solved.drops) solution.push_back({model.characterIds[c], model.seatIds[s]});
    level["solution"] = solution;
    const std::string name = id + ".json";
    std::ofstream(fs::path(outDir) / name) << Format(level);
    order.push_back(name);
    ++written;
    std::cout << name << ": " << passengers << " passengers, " << file.areas.size() << " area(s), difficulty "
              << solved.difficulty << ", " << solved.bindingSeatings << " answer(s), " << solved.seatings
              << (solved.seatingsMore ? "+" : "") << " seating(s), time " << level["timeLimit"] << " s\n";
  }
  // Lists the levels in the order they were found, not by difficulty. It is written even when
  // there are none.
  std::ofstream(fs::path(outDir) / "order.json") << order.dump(2) << "\n";
  if (written < count) {
    std::cerr << "only " << written << " of " << count
              << " candidates found; try more --tries or --answers\n";
    // A partial batch still counts as success; the exit code is 1 only when nothing was written.
    return written == 0 ? 1 : 0;
  }
  return 0;
}
