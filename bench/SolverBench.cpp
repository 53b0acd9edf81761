// The level solver side by side with Z3 on the same instances, in the same run: every authored level,
// and 100 generated instances each of 8, 16 and 32 passengers with a planted solution, and of 32
// passengers on 40 seats with dense random wishes near the edge of what can be cleared. Both sides start
// from the level's board and wishes (PuzzleModel) and build their own model inside the timing; Z3 gets
// the same wish rules as integer constraints (one seat number per passenger). Each benchmark runs once and
// reports, per side, the median and the worst time of one instance, and their ratios. Z3 has a time-out
// per instance (instances that run out are counted and timed at the time-out); ours runs to the end.
#include <benchmark/benchmark.h>
#include <z3++.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Content.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/solver/LevelSolver.hpp"

namespace {

using game::WishType;
using game::solver::PuzzleModel;
using game::wishes::kNone;

// The wish rules of play as Z3 integer constraints: seat[c] in [0, S) for a passenger with a wish,
// [-1, S) for one without (-1: standing).
// Z3 gets at most this long per instance; an instance that runs out counts as a time-out.
constexpr unsigned kZ3TimeoutMs = 60000;

enum class Verdict { Clearable, NotClearable, TimedOut };

Verdict Z3Decides(const PuzzleModel& m) {
  z3::context ctx;
  z3::solver solver(ctx);
  z3::params limits(ctx);
  limits.set("timeout", kZ3TimeoutMs);
  solver.set(limits);
  const int C = m.CharacterCount(), S = m.SeatCount();
  std::vector<bool> must(C, false);
  for (const auto& w : m.wishes)
    if (w.character >= 0) must[w.character] = true;
  std::vector<z3::expr> seat;
  z3::expr_vector seated(ctx);
  for (int c = 0; c < C; ++c) {
    seat.push_back(ctx.int_const(("seat" + std::to_string(c)).c_str()));
    solver.add(seat[c] >= (must[c] ? 0 : -1) && seat[c] < S);
    if (must[c]) seated.push_back(seat[c]);
  }
  if (seated.size() > 1) solver.add(z3::distinct(seated));
  for (int c = 0; c < C; ++c)
    for (int d = 0; d < C; ++d)
      if (!must[c] && d != c && (must[d] || d > c)) solver.add(seat[c] == -1 || seat[c] != seat[d]);
  std::vector<std::vector<int>> neighbours(S);
  for (int s = 0; s < S; ++s)
    for (int t = 0; t < S; ++t)
      if (game::wishes::AreSeatsAdjacent(m.board, s, t)) neighbours[s].push_back(t);
  auto listed = [](const std::vector<int>& list, int v) {
    return v != kNone && std::find(list.begin(), list.end(), v) != list.end();
  };
  for (const auto& w : m.wishes) {
    const int c = w.character;
    for (int s = 0; s < S; ++s) {
      const int a = m.board.seats[s].area;
      const z3::expr here = seat[c] == s;
      const bool inSeats = listed(w.targetSeats, s), inAreas = listed(w.targetAreas, a);
      z3::expr_vector near(ctx);
      for (int d : w.targetCharacters)
        for (int t : neighbours[s]) near.push_back(seat[d] == t);
      const z3::expr anyNear = near.empty() ? ctx.bool_val(false) : z3::mk_or(near);
      switch (w.type) {
        case WishType::Alone: {
          z3::expr_vector nobody(ctx);
          for (int d = 0; d < C; ++d)
            if (d != c)
              for (int t : m.board.areaSeats[a])
                if (t != s) nobody.push_back(seat[d] != t);
          if (!nobody.empty()) solver.add(z3::implies(here, z3::mk_and(nobody)));
          break;
        }
        case WishType::NextTo:
          if (!inSeats && !inAreas) solver.add(z3::implies(here, anyNear));
          break;
        case WishType::NotNextTo:
          solver.add(inSeats || inAreas ? !here : z3::implies(here, !anyNear));
          break;
        case WishType::Special:
          break;
        case WishType::NextToAll:
          if ((!w.targetSeats.empty() && !inSeats) || (!w.targetAreas.empty() && !inAreas)) {
            solver.add(!here);
          } else if (!w.targetCharacters.empty()) {
            solver.add(z3::implies(here, anyNear));
          }
          break;
      }
    }
  }
  switch (solver.check()) {
    case z3::sat:
      return Verdict::Clearable;
    case z3::unsat:
      return Verdict::NotClearable;
    default:
      return Verdict::TimedOut;
  }
}

Verdict OursDecides(const PuzzleModel& m) {
  game::solver::SolveOptions options;
  options.countCap = 0;
  const auto solved = game::solver::SolvePuzzle(m, options);
  if (solved.gaveUp) return Verdict::TimedOut;
  return solved.solvable ? Verdict::Clearable : Verdict::NotClearable;
}

// Areas of eight seats (a bus's 4 x 2 grid) holding `seats` seats or more, and `people` passengers.
PuzzleModel Board(int seats, int people) {
  PuzzleModel m;
  for (int a = 0; a * 8 < seats; ++a) {
    m.areaIds.push_back("bus" + std::to_string(a));
    m.board.areaSeats.emplace_back();
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 2; ++c) {
        m.board.areaSeats[a].push_back(m.SeatCount());
        m.board.seats.push_back({a, r, c});
        m.seatIds.push_back("s" + std::to_string(m.SeatCount() - 1));
      }
  }
  for (int p = 0; p < people; ++p) {
    m.characterIds.push_back("p" + std::to_string(p));
    m.startsActive.push_back(true);
  }
  return m;
}

// Everyone planted on a random seat, with one or two wishes that hold there: a friend beside, someone
// kept away, the area, a front or back seat.
PuzzleModel Planted(std::mt19937& rng, int people) {
  PuzzleModel m = Board(people * 5 / 4, people);
  const int S = m.SeatCount();
  std::vector<int> seats(S);
  for (int s = 0; s < S; ++s) seats[s] = s;
  std::shuffle(seats.begin(), seats.end(), rng);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int c = 0; c < people; ++c) {
    const int s = seats[c];
    std::vector<int> beside, apart;
    for (int d = 0; d < people; ++d) {
      if (d == c) continue;
      (game::wishes::AreSeatsAdjacent(m.board, s, seats[d]) ? beside : apart).push_back(d);
    }
    const int wishes = pick(1, 2);
    for (int k = 0; k < wishes; ++k) {
      const int kind = pick(0, 3);
      const int area = m.board.seats[s].area;
      if (kind == 0 && !beside.empty()) {
        m.wishes.push_back({c, WishType::NextTo, {beside[pick(0, int(beside.size()) - 1)]}, {}, {}});
      } else if (kind == 1 && !apart.empty()) {
        m.wishes.push_back({c, WishType::NotNextTo, {apart[pick(0, int(apart.size()) - 1)]}, {}, {}});
      } else if (kind == 2) {
        m.wishes.push_back({c, WishType::NextTo, {}, {}, {area}});
      } else {
        std::vector<int> row;
        for (int t : m.board.areaSeats[area])
          if (m.board.seats[t].row == m.board.seats[s].row) row.push_back(t);
        m.wishes.push_back({c,
                            WishType::NextToAll,
                            beside.empty() ? std::vector<int>{} : std::vector<int>{beside[0]},
                            row,
                            {}});
      }
    }
  }
  return m;
}

// 32 passengers on 40 seats, each wanting one of two random friends beside them and three random others
// kept away: so dense that nearly all of them cannot be cleared (99 of the 100 drawn here), which the
// solver has to prove.
PuzzleModel NearImpossible(std::mt19937& rng) {
  const int people = 32;
  PuzzleModel m = Board(40, people);
  auto other = [&](int c) {
    int d;
    do d = std::uniform_int_distribution<int>(0, people - 1)(rng);
    while (d == c);
    return d;
  };
  for (int c = 0; c < people; ++c) {
    m.wishes.push_back({c, WishType::NextTo, {other(c), other(c)}, {}, {}});
    m.wishes.push_back({c, WishType::NotNextTo, {other(c), other(c), other(c)}, {}, {}});
  }
  return m;
}

struct Timing {
  std::vector<double> ours, z3;
  int solvable = 0, agree = 0, oursTimedOut = 0, z3TimedOut = 0;
};

double Micros(const std::function<void()>& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
double Worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

void Report(benchmark::State& state, const Timing& t) {
  state.counters["instances"] = static_cast<double>(t.ours.size());
  state.counters["solvable"] = t.solvable;
  state.counters["agree"] = t.agree;
  state.counters["ours_timeouts"] = t.oursTimedOut;
  state.counters["z3_timeouts"] = t.z3TimedOut;
  state.counters["ours_med_us"] = Median(t.ours);
  state.counters["ours_max_us"] = Worst(t.ours);
  state.counters["z3_med_us"] = Median(t.z3);
  state.counters["z3_max_us"] = Worst(t.z3);
  state.counters["med_ratio"] = Median(t.ours) > 0 ? Median(t.z3) / Median(t.ours) : 0;
  state.counters["max_ratio"] = Worst(t.ours) > 0 ? Worst(t.z3) / Worst(t.ours) : 0;
}

// Times both sides on each instance `make` builds (the build is timed on both sides).
template <class Make>
void SideBySide(benchmark::State& state, int count, Make make) {
  Timing t;
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) {
      Verdict ours = Verdict::TimedOut, theirs = Verdict::TimedOut;
      t.ours.push_back(Micros([&] { ours = OursDecides(make(i)); }));
      t.z3.push_back(Micros([&] { theirs = Z3Decides(make(i)); }));
      t.solvable += ours == Verdict::Clearable;
      t.agree += ours == theirs && ours != Verdict::TimedOut;
      t.oursTimedOut += ours == Verdict::TimedOut;
      t.z3TimedOut += theirs == Verdict::TimedOut;
    }
  }
  Report(state, t);
}

void BM_SolverVsZ3AuthoredLevels(benchmark::State& state) {
  std::vector<game::LevelProblem> problems;
  const game::PeopleTable people = game::LoadPeople(eng::Content::Path("people.json"), problems);
  std::vector<std::string> files;
  game::LoadLevelOrder(eng::Content::Path("levels"), files, problems);
  std::vector<game::LevelFile> levels(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) game::LoadLevelFile(files[i], people, levels[i], problems);
  SideBySide(state, static_cast<int>(levels.size()),
             [&](int i) { return game::solver::BuildPuzzleModel(levels[i]); });
  state.SetLabel(std::to_string(levels.size()) + " levels, model built from the level file on both sides");
}

void BM_SolverVsZ3Planted(benchmark::State& state) {
  const int people = static_cast<int>(state.range(0));
  std::vector<PuzzleModel> instances;
  std::mt19937 rng(1000 + people);
  for (int i = 0; i < 100; ++i) instances.push_back(Planted(rng, people));
  SideBySide(state, 100, [&](int i) { return instances[i]; });
  state.SetLabel(std::to_string(people) + " passengers, planted solution");
}

void BM_SolverVsZ3NearImpossible(benchmark::State& state) {
  std::vector<PuzzleModel> instances;
  std::mt19937 rng(32040);
  for (int i = 0; i < 100; ++i) instances.push_back(NearImpossible(rng));
  SideBySide(state, 100, [&](int i) { return instances[i]; });
  state.SetLabel("32 passengers on 40 seats, dense random wishes");
}

}  // namespace

BENCHMARK(BM_SolverVsZ3AuthoredLevels)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolverVsZ3Planted)->Arg(8)->Arg(16)->Arg(32)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolverVsZ3NearImpossible)->Iterations(1)->Unit(benchmark::kMillisecond);
