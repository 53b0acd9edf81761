#include "game/solver/LevelSolver.hpp"

#include <algorithm>
#include <limits>
#include <map>
#include <memory>

#include "game/data/LevelFile.hpp"

namespace game::solver {

using wishes::kNone;

PuzzleModel BuildPuzzleModel(const LevelFile& level) {
  PuzzleModel m;
  std::map<std::string, int> area, seat, character;
  for (const AreaDef& a : level.areas) {
    const int ai = static_cast<int>(m.areaIds.size());
    area[a.id] = ai;
    m.areaIds.push_back(a.id);
    m.board.areaSeats.emplace_back();
    for (const SeatDef& s : a.seats) {
      const int si = static_cast<int>(m.seatIds.size());
      seat[s.id] = si;
      m.seatIds.push_back(s.id);
      m.board.seats.push_back({ai, s.row, s.col});
      m.board.areaSeats[ai].push_back(si);
    }
  }
  for (const CharacterDef& c : level.characters) {
    character[c.id] = static_cast<int>(m.characterIds.size());
    m.characterIds.push_back(c.id);
    m.startsActive.push_back(c.active);
  }
  auto find = [](const std::map<std::string, int>& ids, const std::string& id) {
    auto it = ids.find(id);
    return it == ids.end() ? kNone : it->second;
  };
  for (const RequirementDef& r : level.requirements) {
    wishes::Wish w;
    w.character = find(character, r.character);
    w.type = r.wishType;
    for (const std::string& t : r.targetCharacters) w.targetCharacters.push_back(find(character, t));
    for (const std::string& t : r.targetSeats) w.targetSeats.push_back(find(seat, t));
    for (const std::string& t : r.targetAreas) w.targetAreas.push_back(find(area, t));
    m.wishes.push_back(std::move(w));
  }
  for (const SetPieceDef& p : level.setPieces) {
    if (p.kind == "CharacterSpawner") {
      PuzzleModel::Release release;
      release.triggerArea = find(area, p.triggerArea);
      for (const std::string& c : p.charactersToSpawn) release.characters.push_back(find(character, c));
      m.releases.push_back(std::move(release));
    } else if (p.kind == "TaxiMoveOut") {
      // The taxi takes its own seats and the trigger area's passengers away.
      for (const std::string& id : {p.triggerArea, p.on}) {
        const int a = find(area, id);
        if (a != kNone && std::find(m.leavingAreas.begin(), m.leavingAreas.end(), a) == m.leavingAreas.end())
          m.leavingAreas.push_back(a);
      }
    }
  }
  return m;
}

bool ClearsLevel(const PuzzleModel& model, const std::vector<int>& seatOf) {
  wishes::Seating seating;
  seating.seatOf = seatOf;
  seating.seatOf.resize(model.CharacterCount(), kNone);
  seating.occupantOf.assign(model.SeatCount(), kNone);
  for (int c = 0; c < model.CharacterCount(); ++c) {
    const int s = seating.seatOf[c];
    if (s == kNone) continue;
    if (s < 0 || s >= model.SeatCount() || seating.occupantOf[s] != kNone) return false;
    seating.occupantOf[s] = c;
  }
  for (const wishes::Wish& w : model.wishes)
    if (!wishes::IsWishSatisfied(model.board, w, seating)) return false;
  return true;
}

namespace {

// Plays a seating out as drops: everyone available goes straight to their seat; when that completes a
// spawner's trigger area, the spawner's passengers come into play and go to theirs. Empty when some
// passenger of the seating never comes into play.
bool PlanDrops(const PuzzleModel& model, const std::vector<int>& seatOf,
               std::vector<std::pair<int, int>>& drops) {
  drops.clear();
  const int n = model.CharacterCount();
  std::vector<bool> available(model.startsActive.begin(), model.startsActive.end());
  available.resize(n, true);
  std::vector<bool> placed(n, false), fired(model.releases.size(), false);
  wishes::Seating now;
  now.seatOf.assign(n, kNone);
  now.occupantOf.assign(model.SeatCount(), kNone);
  for (bool progress = true; progress;) {
    progress = false;
    for (int c = 0; c < n; ++c) {
      if (!available[c] || placed[c] || seatOf[c] == kNone) continue;
      placed[c] = true;
      now.seatOf[c] = seatOf[c];
      now.occupantOf[seatOf[c]] = c;
      drops.emplace_back(c, seatOf[c]);
    }
    for (std::size_t r = 0; r < model.releases.size(); ++r) {
      const PuzzleModel::Release& release = model.releases[r];
      if (fired[r] || release.triggerArea == kNone) continue;
      // Complete: full, and every occupant's wishes hold on the board as it is now.
      bool complete = true;
      for (int s : model.board.areaSeats[release.triggerArea]) {
        const int occupant = now.occupantOf[s];
        if (occupant == kNone) {
          complete = false;
          break;
        }
        for (const wishes::Wish& w : model.wishes)
          if (w.character == occupant && !wishes::IsWishSatisfied(model.board, w, now)) complete = false;
      }
      if (!complete) continue;
      fired[r] = true;
      progress = true;
      for (int c : release.characters)
        if (c >= 0 && c < n) available[c] = true;
    }
  }
  for (int c = 0; c < n; ++c)
    if (seatOf[c] != kNone && !placed[c]) return false;
  return true;
}

class Encoding {
 public:
  Encoding(const PuzzleModel& model, const SolveOptions& options) : m_(model) {
    C_ = model.CharacterCount();
    S_ = model.SeatCount();
    x_.resize(static_cast<std::size_t>(C_) * S_);
    sat.Reserve(C_ * S_ + C_ * static_cast<int>(model.areaIds.size()));
    for (int& v : x_) v = sat.NewVar();
    mustSeat_.assign(C_, false);
    binding_.assign(C_, false);
    alone_.assign(C_, false);
    for (const wishes::Wish& w : model.wishes) {
      if (w.character < 0 || w.character >= C_) continue;
      mustSeat_[w.character] = true;
      if (w.type != WishType::Special) binding_[w.character] = true;
      if (w.type == WishType::Alone) alone_[w.character] = true;
    }
    ok_ = Build(options);
    matchOfChar_.assign(C_, kNone);
    matchOfSeat_.assign(S_, kNone);
    stamp_.assign(std::max(S_, static_cast<int>(model.areaIds.size())), 0);
    areaMatchOfChar_.assign(C_, kNone);
    areaMatchOfArea_.assign(model.areaIds.size(), kNone);
    // The search decides by activity; on the seat of a passenger who must sit it always tries "sits
    // here" first, which settles far more at once than ruling one seat out. Passengers free to stand are
    // left standing where they can, so the drops stay few.
    for (int c = 0; c < C_; ++c)
      for (int t = 0; t < S_; ++t) sat.SetPhase(X(c, t), mustSeat_[c], true);
    sat.check = [this](const Sat& s) { return Check(s); };
  }

  bool Ok() const { return ok_; }
  bool Binding(int c) const { return binding_[c]; }
  int X(int c, int s) const { return x_[static_cast<std::size_t>(c) * S_ + s]; }

  std::vector<int> Read() const {
    std::vector<int> seatOf(C_, kNone);
    for (int c = 0; c < C_; ++c)
      for (int s = 0; s < S_; ++s)
        if (sat.ValueOf(Pos(X(c, s))) == Value::True) seatOf[c] = s;
    return seatOf;
  }

  // Rules out this seating of everyone.
  bool BlockSeating(const std::vector<int>& seatOf) {
    std::vector<Lit> clause;
    for (int c = 0; c < C_; ++c) {
      if (seatOf[c] != kNone) {
        clause.push_back(Neg(X(c, seatOf[c])));
      } else {
        for (int s = 0; s < S_; ++s) clause.push_back(Pos(X(c, s)));
      }
    }
    return sat.AddClauseAgainstAnswer(std::move(clause));
  }
  // Rules out every seating that puts the binding passengers where this one does. False when nothing
  // else can be found (no binding passenger, or no other seating of them).
  bool BlockBinding(const std::vector<int>& seatOf) {
    std::vector<Lit> clause;
    for (int c = 0; c < C_; ++c)
      if (binding_[c] && seatOf[c] != kNone) clause.push_back(Neg(X(c, seatOf[c])));
    if (clause.empty()) return false;
    return sat.AddClauseAgainstAnswer(std::move(clause));
  }

  Sat sat;

 private:
  void Add(std::vector<Lit> clause) {
    if (!sat.AddClause(std::move(clause))) ok_ = false;
  }
  void Add2(Lit a, Lit b) {
    if (!sat.AddBinary(a, b)) ok_ = false;
  }

  int AreaVar(int c, int area) {
    auto key = std::make_pair(c, area);
    auto it = inArea_.find(key);
    if (it != inArea_.end()) return it->second;
    const int v = sat.NewVar();
    inArea_[key] = v;
    for (int t : m_.board.areaSeats[area])
      if (t >= 0 && t < S_) Add2(Neg(X(c, t)), Pos(v));
    return v;
  }

  bool Build(const SolveOptions& options) {
    ok_ = true;
    const wishes::Board& b = m_.board;
    for (int c = 0; c < C_; ++c) {
      if (mustSeat_[c]) {
        std::vector<Lit> some;
        for (int s = 0; s < S_; ++s) some.push_back(Pos(X(c, s)));
        Add(some);
      }
      std::vector<Lit> seats;
      for (int s = 0; s < S_; ++s) seats.push_back(Pos(X(c, s)));
      if (!sat.AddAtMostOne(seats)) ok_ = false;
    }
    for (int s = 0; s < S_; ++s) {
      std::vector<Lit> sitters;
      for (int c = 0; c < C_; ++c) sitters.push_back(Pos(X(c, s)));
      if (!sat.AddAtMostOne(sitters)) ok_ = false;
    }

    std::vector<std::vector<int>> neighbours(S_);
    for (int s = 0; s < S_; ++s)
      for (int t = 0; t < S_; ++t)
        if (wishes::AreSeatsAdjacent(b, s, t)) neighbours[s].push_back(t);
    auto contains = [](const std::vector<int>& list, int v) {
      return v != kNone && std::find(list.begin(), list.end(), v) != list.end();
    };
    std::vector<Lit> near;  // someone of the targets beside s
    for (const wishes::Wish& w : m_.wishes) {
      const int c = w.character;
      if (c < 0 || c >= C_) continue;
      for (int s = 0; s < S_; ++s) {
        const int a = b.seats[s].area;
        const bool inSeats = contains(w.targetSeats, s);
        const bool inAreas = contains(w.targetAreas, a);
        near.clear();
        for (int d : w.targetCharacters) {
          if (d < 0 || d >= C_) continue;
          for (int t : neighbours[s]) near.push_back(Pos(X(d, t)));
        }
        const Lit here = Neg(X(c, s));
        switch (w.type) {
          case WishType::Alone:
            if (a < 0 || a >= static_cast<int>(b.areaSeats.size())) break;
            for (int d = 0; d < C_; ++d)
              if (d != c) Add2(here, Neg(AreaVar(d, a)));
            break;
          case WishType::NextTo:
            if (inSeats || inAreas) break;
            near.push_back(here);
            Add(near);
            break;
          case WishType::NotNextTo:
            if (inSeats || inAreas) {
              Add({here});
              break;
            }
            for (Lit l : near) Add2(here, Not(l));
            break;
          case WishType::Special:
            break;
          case WishType::NextToAll:
            if ((!w.targetSeats.empty() && !inSeats) || (!w.targetAreas.empty() && !inAreas)) {
              Add({here});
              break;
            }
            if (w.targetCharacters.empty()) break;
            near.push_back(here);
            Add(near);
            break;
        }
      }
    }
    // A spawner's trigger area ends full of passengers who were there before it fired.
    for (const PuzzleModel::Release& r : m_.releases) {
      if (r.triggerArea < 0 || r.triggerArea >= static_cast<int>(b.areaSeats.size())) continue;
      for (int t : b.areaSeats[r.triggerArea]) {
        std::vector<Lit> filled;
        for (int c = 0; c < C_; ++c) {
          if (std::find(r.characters.begin(), r.characters.end(), c) != r.characters.end()) {
            Add({Neg(X(c, t))});
          } else {
            filled.push_back(Pos(X(c, t)));
          }
        }
        Add(filled);
      }
    }
    for (int c = 0; c < C_ && c < static_cast<int>(options.keepSeat.size()); ++c) {
      const int s = options.keepSeat[c];
      if (s >= 0 && s < S_) Add({Pos(X(c, s))});
    }
    if (options.countCap <= 0) BreakSymmetries(options);
    return ok_;
  }

  // Only deciding (nothing is counted), the search may skip seatings that are mirror images of others.
  // Two buses of the same shape that no wish, set piece or kept seat names are interchangeable, and so are
  // the two halves of a bus that is the same turned front to back or left to right: swapping them keeps
  // every wish as it was, since wishes see only who sits beside whom and in which area. So among each
  // group of interchangeable areas the passengers' lowest numbers rise from area to area (the empty ones
  // last), and the lowest-numbered passenger of a symmetric area sits in its front left part. Any clearing
  // seating can be turned into one of these, so nothing that decides the level is lost.
  void BreakSymmetries(const SolveOptions& options) {
    const wishes::Board& b = m_.board;
    const int areas = static_cast<int>(b.areaSeats.size());
    std::vector<bool> plain(areas, true);
    auto spoil = [&](int area) {
      if (area >= 0 && area < areas) plain[area] = false;
    };
    auto spoilSeat = [&](int seat) {
      if (seat >= 0 && seat < S_) spoil(b.seats[seat].area);
    };
    for (const wishes::Wish& w : m_.wishes) {
      for (int t : w.targetSeats) spoilSeat(t);
      for (int a : w.targetAreas) spoil(a);
    }
    for (const PuzzleModel::Release& r : m_.releases) spoil(r.triggerArea);
    for (int a : m_.leavingAreas) spoil(a);
    for (int s : options.keepSeat) spoilSeat(s);
    // An area's seats sorted by place, and whether its list holds each seat once, all of it in the area.
    std::vector<std::vector<std::pair<int, int>>> shape(areas);
    for (int a = 0; a < areas; ++a) {
      std::vector<int> seats = b.areaSeats[a];
      std::sort(seats.begin(), seats.end(), [&](int x, int y) {
        return std::make_pair(b.seats[x].row, b.seats[x].col) <
               std::make_pair(b.seats[y].row, b.seats[y].col);
      });
      for (std::size_t k = 0; k < seats.size() && plain[a]; ++k) {
        const int t = seats[k];
        if (t < 0 || t >= S_ || b.seats[t].area != a) plain[a] = false;
        if (k > 0 && shape[a].back() == std::make_pair(b.seats[t].row, b.seats[t].col)) plain[a] = false;
        if (plain[a]) shape[a].emplace_back(b.seats[t].row, b.seats[t].col);
      }
      if (seats.empty()) plain[a] = false;
    }
    // someoneUpTo[a][c]: somebody numbered c or lower sits in area a (made when first needed).
    std::vector<std::vector<int>> someoneUpTo(areas);
    auto upTo = [&](int a, int c) {
      if (someoneUpTo[a].empty()) {
        for (int d = 0; d < C_; ++d) {
          const int v = sat.NewVar();
          someoneUpTo[a].push_back(v);
          std::vector<Lit> why{Neg(v)};
          if (d > 0) why.push_back(Pos(someoneUpTo[a][d - 1]));
          for (int t : b.areaSeats[a]) why.push_back(Pos(X(d, t)));
          Add(why);
        }
      }
      return someoneUpTo[a][c];
    };
    // Sitting on `seat` in area a needs someone numbered lower in area `before`.
    auto needsLower = [&](int seat, int before) {
      for (int c = 0; c < C_; ++c) {
        if (c == 0) {
          Add({Neg(X(c, seat))});
        } else {
          Add2(Neg(X(c, seat)), Pos(upTo(before, c - 1)));
        }
      }
    };
    std::vector<bool> grouped(areas, false);
    for (int a = 0; a < areas; ++a) {
      if (!plain[a] || grouped[a]) continue;
      int previous = a;
      for (int other = a + 1; other < areas; ++other) {
        if (!plain[other] || grouped[other] || shape[other] != shape[a]) continue;
        grouped[other] = true;
        for (int t : b.areaSeats[other]) needsLower(t, previous);
        previous = other;
      }
    }
    for (int a = 0; a < areas; ++a) {
      if (!plain[a]) continue;
      int rowSum = 0, colSum = 0;  // lowest plus highest row (column): a seat's mirror image
      {
        int minRow = shape[a][0].first, maxRow = minRow, minCol = shape[a][0].second, maxCol = minCol;
        for (auto [r, c] : shape[a]) {
          minRow = std::min(minRow, r);
          maxRow = std::max(maxRow, r);
          minCol = std::min(minCol, c);
          maxCol = std::max(maxCol, c);
        }
        rowSum = minRow + maxRow;
        colSum = minCol + maxCol;
      }
      auto has = [&](int r, int c) {
        return std::binary_search(shape[a].begin(), shape[a].end(), std::make_pair(r, c));
      };
      bool flipRows = true, flipCols = true;
      for (auto [r, c] : shape[a]) {
        flipRows = flipRows && has(rowSum - r, c);
        flipCols = flipCols && has(r, colSum - c);
      }
      for (int t : b.areaSeats[a]) {
        const int r = b.seats[t].row, c = b.seats[t].col;
        if ((flipRows && 2 * r > rowSum) || (flipCols && 2 * c > colSum)) needsLower(t, a);
      }
    }
  }

  bool Possible(const Sat& s, int c, int seat) const { return s.ValueOf(Pos(X(c, seat))) != Value::False; }

  // Kuhn's augmenting path from character c over the seats still possible for it.
  bool AugmentSeat(const Sat& s, int c) {
    for (int t = 0; t < S_; ++t) {
      if (stamp_[t] == round_ || !Possible(s, c, t)) continue;
      stamp_[t] = round_;
      if (matchOfSeat_[t] == kNone || AugmentSeat(s, matchOfSeat_[t])) {
        matchOfSeat_[t] = c;
        matchOfChar_[c] = t;
        return true;
      }
    }
    return false;
  }

  bool PossibleArea(const Sat& s, int c, int area) const {
    for (int t : m_.board.areaSeats[area])
      if (Possible(s, c, t)) return true;
    return false;
  }

  bool AugmentArea(const Sat& s, int c) {
    const int areas = static_cast<int>(m_.areaIds.size());
    for (int a = 0; a < areas; ++a) {
      if (stamp_[a] == round_ || !PossibleArea(s, c, a)) continue;
      stamp_[a] = round_;
      if (areaMatchOfArea_[a] == kNone || AugmentArea(s, areaMatchOfArea_[a])) {
        areaMatchOfArea_[a] = c;
        areaMatchOfChar_[c] = a;
        return true;
      }
    }
    return false;
  }

  // The passengers who must sit fit the seats still open to them (every group of them has at least as
  // many seats as members), and those who want to be alone fit the areas. On failure, the clause "one of
  // the group takes a seat outside the seats it shares" explains it.
  std::vector<Lit> Check(const Sat& s) {
    for (int c = 0; c < C_; ++c) {
      const int t = matchOfChar_[c];
      if (t != kNone && !Possible(s, c, t)) {
        matchOfChar_[c] = kNone;
        matchOfSeat_[t] = kNone;
      }
    }
    for (int c = 0; c < C_; ++c) {
      if (!mustSeat_[c] || matchOfChar_[c] != kNone) continue;
      ++round_;
      if (AugmentSeat(s, c)) continue;
      return ShortfallClause(c, matchOfSeat_,
                             [](int t, const std::vector<bool>& shared) { return !shared[t]; });
    }
    for (int c = 0; c < C_; ++c) {
      const int a = areaMatchOfChar_[c];
      if (a != kNone && !PossibleArea(s, c, a)) {
        areaMatchOfChar_[c] = kNone;
        areaMatchOfArea_[a] = kNone;
      }
    }
    for (int c = 0; c < C_; ++c) {
      if (!alone_[c] || areaMatchOfChar_[c] != kNone) continue;
      ++round_;
      if (AugmentArea(s, c)) continue;
      return ShortfallClause(c, areaMatchOfArea_, [this](int t, const std::vector<bool>& shared) {
        const int a = m_.board.seats[t].area;
        return a < 0 || !shared[a];
      });
    }
    return {};
  }

  // After the search for room for `c` failed: the places it reached this round (seats or areas, by
  // `matchOf`, stamped with round_) are all that `c` and the passengers holding them share, and they are
  // too few. The clause: one of that group sits on a seat that lies `outside` them.
  template <class Outside>
  std::vector<Lit> ShortfallClause(int c, const std::vector<int>& matchOf, Outside outside) const {
    const int places = static_cast<int>(matchOf.size());
    std::vector<bool> inGroup(C_, false);
    inGroup[c] = true;
    std::vector<bool> shared(places, false);
    for (int p = 0; p < places; ++p) {
      if (stamp_[p] != round_) continue;
      shared[p] = true;
      if (matchOf[p] != kNone) inGroup[matchOf[p]] = true;
    }
    std::vector<Lit> clause;
    for (int d = 0; d < C_; ++d)
      if (inGroup[d])
        for (int t = 0; t < S_; ++t)
          if (outside(t, shared)) clause.push_back(Pos(X(d, t)));
    return clause;
  }

  const PuzzleModel& m_;
  int C_ = 0, S_ = 0;
  bool ok_ = true;
  std::vector<int> x_;
  std::map<std::pair<int, int>, int> inArea_;
  std::vector<bool> mustSeat_, binding_, alone_;
  std::vector<int> matchOfChar_, matchOfSeat_, areaMatchOfChar_, areaMatchOfArea_;
  std::vector<long> stamp_;
  long round_ = 0;
};

// How much a player has to reason out: a search over each passenger's still possible seats that works the
// way a careful player does. Each round applies every wish once to the seats left after the previous
// round (a seat is struck when a wish cannot hold there, a friend's seats shrink to those beside the
// wisher's, a seat taken for certain is struck from everyone else); rounds run until nothing changes.
// When that does not settle everyone, it guesses on the passenger with the fewest seats left and tries
// each one. The figure is the rounds of every search node, plus ten for every guess that had to be ruled
// out, over the search that finds a seating and shows the binding passengers have no other; guesses that
// lead to a clearing seating are free, as if the player had chosen well.
class Rating {
 public:
  explicit Rating(const PuzzleModel& m) : m_(m), C_(m.CharacterCount()), S_(m.SeatCount()) {
    binding_.assign(C_, false);
    mustSeat_.assign(C_, false);
    for (const wishes::Wish& w : m.wishes) {
      if (w.character < 0 || w.character >= C_) continue;
      mustSeat_[w.character] = true;
      if (w.type != WishType::Special) binding_[w.character] = true;
    }
    adjacent_.assign(static_cast<std::size_t>(S_) * S_, false);
    for (int a = 0; a < S_; ++a)
      for (int b = 0; b < S_; ++b)
        adjacent_[static_cast<std::size_t>(a) * S_ + b] = wishes::AreSeatsAdjacent(m.board, a, b);
  }

  long Run() {
    Domains d(static_cast<std::size_t>(C_) * S_, 1);
    // Passengers who wait for a spawner start without seats they could not reach before it fires.
    for (const PuzzleModel::Release& r : m_.releases)
      for (int c : r.characters)
        if (c >= 0 && c < C_ && r.triggerArea >= 0)
          for (int t : m_.board.areaSeats[r.triggerArea]) d[Index(c, t)] = 0;
    bool stop = false;
    Search(d, stop);
    return score_;
  }

 private:
  using Domains = std::vector<char>;
  static constexpr long kGuessCost = 10;
  static constexpr long kNodeLimit = 4000;

  std::size_t Index(int c, int s) const { return static_cast<std::size_t>(c) * S_ + s; }
  bool Adj(int a, int b) const { return adjacent_[static_cast<std::size_t>(a) * S_ + b]; }

  int Count(const Domains& d, int c) const {
    int n = 0;
    for (int s = 0; s < S_; ++s) n += d[Index(c, s)];
    return n;
  }
  int Only(const Domains& d, int c) const {
    int found = kNone;
    for (int s = 0; s < S_; ++s) {
      if (!d[Index(c, s)]) continue;
      if (found != kNone) return kNone;
      found = s;
    }
    return found;
  }
  static bool Listed(const std::vector<int>& list, int v) {
    return v != kNone && std::find(list.begin(), list.end(), v) != list.end();
  }

  // Whether wish w of its passenger can still hold on seat s, given everyone's seats left in `d`.
  bool Possible(const Domains& d, const wishes::Wish& w, int s) const {
    const int c = w.character;
    const int a = m_.board.seats[s].area;
    const bool inSeats = Listed(w.targetSeats, s), inAreas = Listed(w.targetAreas, a);
    auto nearPossible = [&] {
      for (int t : w.targetCharacters) {
        if (t < 0 || t >= C_) continue;
        for (int u = 0; u < S_; ++u)
          if (d[Index(t, u)] && Adj(s, u)) return true;
      }
      return false;
    };
    auto nearCertain = [&] {
      for (int t : w.targetCharacters) {
        if (t < 0 || t >= C_ || !mustSeat_[t]) continue;
        bool onlyBeside = true;
        for (int u = 0; u < S_ && onlyBeside; ++u)
          if (d[Index(t, u)] && !Adj(s, u)) onlyBeside = false;
        if (onlyBeside) return true;
      }
      return false;
    };
    switch (w.type) {
      case WishType::Alone:
        for (int o = 0; o < C_; ++o) {
          if (o == c || !mustSeat_[o]) continue;
          bool onlyHere = true;
          for (int u = 0; u < S_ && onlyHere; ++u)
            if (d[Index(o, u)] && m_.board.seats[u].area != a) onlyHere = false;
          if (onlyHere) return false;
        }
        return true;
      case WishType::NextTo:
        return inSeats || inAreas || nearPossible();
      case WishType::NotNextTo:
        return !inSeats && !inAreas && !nearCertain();
      case WishType::Special:
        return true;
      case WishType::NextToAll:
        if ((!w.targetSeats.empty() && !inSeats) || (!w.targetAreas.empty() && !inAreas)) return false;
        return w.targetCharacters.empty() || nearPossible();
    }
    return true;
  }

  // One round over `from`, written to `to`. False on a passenger left without a seat.
  bool Round(const Domains& from, Domains& to) const {
    to = from;
    for (const wishes::Wish& w : m_.wishes) {
      const int c = w.character;
      if (c < 0 || c >= C_) continue;
      for (int s = 0; s < S_; ++s)
        if (to[Index(c, s)] && !Possible(from, w, s)) to[Index(c, s)] = 0;
      // A friend the passenger needs, with no seat or area that would do instead, sits beside one of the
      // passenger's seats.
      const bool onlyFriend =
          (w.type == WishType::NextTo && w.targetSeats.empty() && w.targetAreas.empty()) ||
          w.type == WishType::NextToAll;
      if (onlyFriend && w.targetCharacters.size() == 1) {
        const int t = w.targetCharacters[0];
        if (t >= 0 && t < C_)
          for (int u = 0; u < S_; ++u) {
            if (!to[Index(t, u)]) continue;
            bool beside = false;
            for (int s = 0; s < S_ && !beside; ++s) beside = from[Index(c, s)] && Adj(s, u);
            if (!beside) to[Index(t, u)] = 0;
          }
      }
    }
    for (int c = 0; c < C_; ++c) {
      const int s = Only(from, c);
      if (s == kNone || !mustSeat_[c]) continue;
      for (int o = 0; o < C_; ++o)
        if (o != c) to[Index(o, s)] = 0;
    }
    for (int c = 0; c < C_; ++c)
      if (mustSeat_[c] && Count(to, c) == 0) return false;
    return true;
  }

  // Searches below `d`. Returns whether an answer was found there; `stop` is set once two answers are
  // found or the node limit is reached.
  bool Search(Domains d, bool& stop) {
    if (++nodes_ > kNodeLimit) {
      stop = true;
      return false;
    }
    Domains next;
    for (;;) {
      ++score_;
      if (!Round(d, next)) return false;
      if (next == d) break;
      d.swap(next);
    }
    int branch = kNone, best = 0;
    for (int c = 0; c < C_; ++c) {
      if (!binding_[c]) continue;
      const int n = Count(d, c);
      if (n > 1 && (branch == kNone || n < best)) {
        branch = c;
        best = n;
      }
    }
    if (branch == kNone) {
      // The binding passengers are settled: the rest is an answer when everyone else still fits.
      SolveOptions keep;
      keep.countCap = 0;
      keep.keepSeat.assign(C_, kNone);
      for (int c = 0; c < C_; ++c)
        if (binding_[c]) keep.keepSeat[c] = Only(d, c);
      if (!SolvePuzzle(m_, keep).solvable) return false;
      if (++answers_ >= 2) stop = true;
      return true;
    }
    bool found = false;
    for (int s = 0; s < S_ && !stop; ++s) {
      if (!d[Index(branch, s)]) continue;
      Domains guess = d;
      for (int t = 0; t < S_; ++t) guess[Index(branch, t)] = t == s;
      // A guess that leads to an answer is a lucky first choice and costs only its deductions; one that
      // ends in dead ends had to be reasoned away.
      if (Search(guess, stop)) {
        found = true;
      } else {
        score_ += kGuessCost;
      }
    }
    return found;
  }

  const PuzzleModel& m_;
  int C_, S_;
  std::vector<bool> binding_, mustSeat_, adjacent_;
  long nodes_ = 0, score_ = 0;
  int answers_ = 0;
};

}  // namespace

struct PuzzleSolve::State {
  enum class Phase { Deciding, Rating, Everyone, Done };
  State(const PuzzleModel& m, const SolveOptions& o) : model(m), options(o) {}
  const PuzzleModel& model;
  SolveOptions options;
  Phase phase = Phase::Deciding;
  std::unique_ptr<Encoding> e;
  bool open = false;
  SolveResult result;

  // The deciding search: a clearing seating, then the other seatings of the binding passengers.
  bool DecideOne() {
    const int n = model.CharacterCount();
    const bool found = e->sat.Solve(options.conflictBudget);
    if (!found) {
      result.gaveUp = e->sat.Exhausted();
      return false;
    }
    std::vector<int> seatOf = e->Read();
    std::vector<std::pair<int, int>> drops;
    if (!ClearsLevel(model, seatOf)) {
      std::string text;
      for (int c = 0; c < n; ++c)
        if (seatOf[c] != kNone)
          text += (text.empty() ? "" : " ") + model.characterIds[c] + "@" + model.seatIds[seatOf[c]];
      result.disagreements.push_back(text);
      return e->BlockSeating(seatOf);
    }
    if (!PlanDrops(model, seatOf, drops)) return e->BlockSeating(seatOf);
    if (!result.solvable) {
      result.solvable = true;
      result.seatOf = seatOf;
      result.drops = drops;
    }
    ++result.bindingSeatings;
    if (options.countCap <= 0) return false;
    if (result.bindingSeatings > options.countCap) {
      result.bindingSeatings = options.countCap;
      result.bindingMore = true;
      return false;
    }
    return e->BlockBinding(seatOf);
  }

  // Every clearing seating of everyone, up to the cap.
  bool CountOne() {
    if (!e->sat.Solve(options.conflictBudget)) return false;
    std::vector<int> seatOf = e->Read();
    std::vector<std::pair<int, int>> drops;
    if (ClearsLevel(model, seatOf) && PlanDrops(model, seatOf, drops)) {
      if (++result.seatings > options.countCap) {
        result.seatings = options.countCap;
        result.seatingsMore = true;
        return false;
      }
    }
    return e->BlockSeating(seatOf);
  }

  bool Step(long searches) {
    for (long done = 0; phase != Phase::Done && done < searches;) {
      switch (phase) {
        case Phase::Deciding:
          if (!e) {  // building the clauses is a step of its own
            e = std::make_unique<Encoding>(model, options);
            open = e->Ok();
            return true;
          }
          while (open && done < searches) {
            ++done;
            open = DecideOne();
          }
          if (open) break;
          result.stats = e->sat.Stats();
          e.reset();
          phase = !result.solvable || options.countCap <= 0 ? Phase::Done : Phase::Rating;
          break;
        case Phase::Rating:
          ++done;
          if (options.rate && options.keepSeat.empty()) result.difficulty = Rating(model).Run();
          phase = Phase::Everyone;
          if (!options.countEveryone) {
            phase = Phase::Done;
          } else if (result.bindingMore) {
            // Seatings of the binding passengers past the cap are as many seatings of everyone past it.
            result.seatings = options.countCap;
            result.seatingsMore = true;
            phase = Phase::Done;
          }
          break;
        case Phase::Everyone:
          if (!e) {
            e = std::make_unique<Encoding>(model, options);
            open = e->Ok();
            return true;
          }
          while (open && done < searches) {
            ++done;
            open = CountOne();
          }
          if (open) break;
          e.reset();
          phase = Phase::Done;
          break;
        case Phase::Done:
          break;
      }
    }
    return phase != Phase::Done;
  }
};

PuzzleSolve::PuzzleSolve(const PuzzleModel& model, const SolveOptions& options)
    : s_(std::make_unique<State>(model, options)) {}
PuzzleSolve::~PuzzleSolve() = default;
bool PuzzleSolve::Step(long searches) { return s_->Step(std::max(searches, 1L)); }
const SolveResult& PuzzleSolve::Result() const { return s_->result; }

SolveResult SolvePuzzle(const PuzzleModel& model, const SolveOptions& options) {
  PuzzleSolve solve(model, options);
  while (solve.Step(std::numeric_limits<long>::max())) {
  }
  return solve.Result();
}

}  // namespace game::solver
