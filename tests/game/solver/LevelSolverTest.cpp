// The level solver against brute force on small random boards (every seating tried under the rules of
// play), on boards that cannot be cleared, and on set pieces.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "game/solver/LevelSolver.hpp"

namespace {

using game::WishType;
using game::solver::PuzzleModel;
using game::solver::SolveOptions;
using game::solver::SolvePuzzle;
using game::wishes::kNone;

// Areas as (rows, cols) grids with some cells left out; `people` characters, none with wishes yet.
PuzzleModel Board(const std::vector<std::pair<int, int>>& areas, int people, std::mt19937* holes = nullptr) {
  PuzzleModel m;
  for (std::size_t a = 0; a < areas.size(); ++a) {
    m.areaIds.push_back("area" + std::to_string(a));
    m.board.areaSeats.emplace_back();
    for (int r = 0; r < areas[a].first; ++r) {
      for (int c = 0; c < areas[a].second; ++c) {
        if (holes && std::uniform_int_distribution<int>(0, 4)(*holes) == 0) continue;
        m.board.areaSeats[a].push_back(m.SeatCount());
        m.board.seats.push_back({static_cast<int>(a), r, c});
        m.seatIds.push_back("s" + std::to_string(m.SeatCount() - 1));
      }
    }
  }
  for (int p = 0; p < people; ++p) {
    m.characterIds.push_back("p" + std::to_string(p));
    m.startsActive.push_back(true);
  }
  return m;
}

void Wish(PuzzleModel& m, int who, WishType type, std::vector<int> chars = {}, std::vector<int> seats = {},
          std::vector<int> areas = {}) {
  m.wishes.push_back({who, type, std::move(chars), std::move(seats), std::move(areas)});
}

struct Brute {
  int seatings = 0, binding = 0;
};

// Every assignment of a seat (or none, for passengers without wishes) to everyone, judged by the rules.
Brute BruteForce(const PuzzleModel& m) {
  const int n = m.CharacterCount();
  std::vector<bool> mustSeat(n, false), binds(n, false);
  for (const auto& w : m.wishes) {
    mustSeat[w.character] = true;
    if (w.type != WishType::Special) binds[w.character] = true;
  }
  Brute out;
  std::set<std::vector<int>> bindingSeatings;
  std::vector<int> seatOf(n, kNone);
  std::vector<bool> taken(m.SeatCount(), false);
  std::function<void(int)> place = [&](int c) {
    if (c == n) {
      if (!game::solver::ClearsLevel(m, seatOf)) return;
      ++out.seatings;
      std::vector<int> key;
      for (int d = 0; d < n; ++d) key.push_back(binds[d] ? seatOf[d] : kNone);
      bindingSeatings.insert(key);
      return;
    }
    if (!mustSeat[c]) {
      seatOf[c] = kNone;
      place(c + 1);
    }
    for (int s = 0; s < m.SeatCount(); ++s) {
      if (taken[s]) continue;
      taken[s] = true;
      seatOf[c] = s;
      place(c + 1);
      taken[s] = false;
    }
    seatOf[c] = kNone;
  };
  place(0);
  out.binding = static_cast<int>(bindingSeatings.size());
  return out;
}

// A random board of 1-3 small areas and 2-5 passengers with wishes of every type (one in six without a
// wish, a few with two).
PuzzleModel RandomPuzzle(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<std::pair<int, int>> areas;
  const int areaCount = pick(1, 3);
  for (int a = 0; a < areaCount; ++a) areas.push_back({pick(1, 2), pick(1, 3)});
  PuzzleModel m = Board(areas, pick(2, 5), &rng);
  if (m.SeatCount() == 0) m = Board({{1, 2}}, 2);
  const int n = m.CharacterCount();
  for (int c = 0; c < n; ++c) {
    const int wishes = pick(0, 5) == 0 ? 0 : (pick(0, 4) == 0 ? 2 : 1);
    for (int k = 0; k < wishes; ++k) {
      const auto type = static_cast<WishType>(pick(0, 4));
      std::vector<int> chars, seats, areaList;
      if (type != WishType::Alone && type != WishType::Special) {
        do {
          if (pick(0, 1)) chars.push_back((c + pick(1, n - 1)) % n);
          if (pick(0, 2) == 0) seats.push_back(pick(0, m.SeatCount() - 1));
          if (pick(0, 3) == 0) areaList.push_back(pick(0, areaCount - 1));
        } while (chars.empty() && seats.empty() && areaList.empty());
      }
      Wish(m, c, type, chars, seats, areaList);
    }
  }
  return m;
}

TEST(LevelSolver, AgreesWithBruteForceOnSmallRandomBoards) {
  std::mt19937 rng(424242);
  int solvable = 0, unsolvable = 0;
  for (int i = 0; i < 300; ++i) {
    PuzzleModel m = RandomPuzzle(rng);
    const Brute brute = BruteForce(m);
    SolveOptions options;
    options.countCap = 100000;
    const auto solved = SolvePuzzle(m, options);
    SCOPED_TRACE("board " + std::to_string(i) + ": " + std::to_string(m.SeatCount()) + " seats, " +
                 std::to_string(m.CharacterCount()) + " people, " + std::to_string(m.wishes.size()) +
                 " wishes");
    EXPECT_TRUE(solved.disagreements.empty());
    EXPECT_FALSE(solved.gaveUp);
    ASSERT_EQ(solved.solvable, brute.seatings > 0);
    EXPECT_EQ(solved.seatings, brute.seatings);
    EXPECT_EQ(solved.bindingSeatings, brute.binding);
    if (!solved.solvable) {
      ++unsolvable;
      continue;
    }
    ++solvable;
    EXPECT_TRUE(game::solver::ClearsLevel(m, solved.seatOf));
    std::vector<int> replay(m.CharacterCount(), kNone);
    for (auto [c, s] : solved.drops) replay[c] = s;
    EXPECT_EQ(replay, solved.seatOf) << "the drops reach the seating";
  }
  EXPECT_GT(solvable, 50);
  EXPECT_GT(unsolvable, 20);
}

// Counting to a cap below the count: exact up to the cap, then "more"; more seatings of the binding
// passengers than the cap are as many of everyone (that count is not run again).
TEST(LevelSolver, CountsToACapAgreeWithBruteForce) {
  std::mt19937 rng(777);
  int capped = 0;
  for (int i = 0; i < 200; ++i) {
    PuzzleModel m = RandomPuzzle(rng);
    const Brute brute = BruteForce(m);
    for (int cap : {1, 3, 8}) {
      SolveOptions options;
      options.countCap = cap;
      const auto solved = SolvePuzzle(m, options);
      SCOPED_TRACE("board " + std::to_string(i) + ", cap " + std::to_string(cap));
      ASSERT_EQ(solved.solvable, brute.seatings > 0);
      if (!solved.solvable) continue;
      EXPECT_EQ(solved.seatings, std::min(brute.seatings, cap));
      EXPECT_EQ(solved.seatingsMore, brute.seatings > cap);
      EXPECT_EQ(solved.bindingSeatings, std::min(brute.binding, cap));
      EXPECT_EQ(solved.bindingMore, brute.binding > cap);
      if (brute.binding > cap) ++capped;
    }
  }
  EXPECT_GT(capped, 30);
}

// The solve in pieces (one search of the solver a step, as the editor runs it between frames) ends
// with exactly what the solve in one piece answers.
TEST(LevelSolver, TheSolveInStepsAnswersWhatTheSolveInOnePieceDoes) {
  std::mt19937 rng(99);
  for (int i = 0; i < 120; ++i) {
    PuzzleModel m = RandomPuzzle(rng);
    for (int cap : {0, 4, 1000}) {
      SCOPED_TRACE("board " + std::to_string(i) + ", cap " + std::to_string(cap));
      SolveOptions options;
      options.countCap = cap;
      const auto whole = SolvePuzzle(m, options);
      game::solver::PuzzleSolve solve(m, options);
      int steps = 1;
      while (solve.Step(1)) ++steps;
      const auto& stepped = solve.Result();
      EXPECT_EQ(stepped.solvable, whole.solvable);
      EXPECT_EQ(stepped.seatOf, whole.seatOf);
      EXPECT_EQ(stepped.drops, whole.drops);
      EXPECT_EQ(stepped.seatings, whole.seatings);
      EXPECT_EQ(stepped.seatingsMore, whole.seatingsMore);
      EXPECT_EQ(stepped.bindingSeatings, whole.bindingSeatings);
      EXPECT_EQ(stepped.bindingMore, whole.bindingMore);
      EXPECT_EQ(stepped.difficulty, whole.difficulty);
      if (cap > 0 && whole.solvable) {
        EXPECT_GE(steps, whole.bindingSeatings) << "a search a step";
      }
    }
  }
}

// Dense boards in the manner of the hard generated family, small enough for brute force: everyone wants
// one of two friends beside them, every other one someone kept away, on areas that mirror each other (so
// the search, when it only decides, skips mirror images). Deciding alone and counting must both agree with
// brute force, and every seating returned must clear the board by the rules of play.
TEST(LevelSolver, DecidesDenseMirroredBoardsAsBruteForceDoes) {
  struct Shape {
    const char* name;
    std::vector<std::pair<int, int>> areas;
  };
  const std::vector<Shape> shapes = {
      {"two buses of 2 x 2", {{2, 2}, {2, 2}}},
      {"two benches of four", {{1, 4}, {1, 4}}},
      {"a bus of 2 x 3 and a bench of two", {{2, 3}, {1, 2}}},
      {"benches of three, three and two", {{1, 3}, {1, 3}, {1, 2}}},
  };
  std::mt19937 rng(8086);
  int solvable = 0, unsolvable = 0;
  for (const Shape& shape : shapes) {
    for (int i = 0; i < 8; ++i) {
      const int people = 6;
      PuzzleModel m = Board(shape.areas, people);
      auto other = [&](int c) {
        return (c + std::uniform_int_distribution<int>(1, people - 1)(rng)) % people;
      };
      for (int c = 0; c < people; ++c) {
        Wish(m, c, WishType::NextTo, {other(c), other(c)});
        if (c % 2 == 0) Wish(m, c, WishType::NotNextTo, {other(c)});
      }
      SCOPED_TRACE(std::string(shape.name) + ", board " + std::to_string(i));
      const Brute brute = BruteForce(m);
      SolveOptions decide;
      decide.countCap = 0;
      const auto decided = SolvePuzzle(m, decide);
      SolveOptions count;
      count.countCap = 100000;
      const auto counted = SolvePuzzle(m, count);
      ASSERT_EQ(decided.solvable, brute.seatings > 0);
      EXPECT_EQ(counted.seatings, brute.seatings);
      EXPECT_TRUE(decided.disagreements.empty());
      EXPECT_TRUE(counted.disagreements.empty());
      (decided.solvable ? solvable : unsolvable)++;
      if (!decided.solvable) continue;
      EXPECT_TRUE(game::solver::ClearsLevel(m, decided.seatOf));
      EXPECT_TRUE(game::solver::ClearsLevel(m, counted.seatOf));
    }
  }
  EXPECT_GE(solvable, 8);
  EXPECT_GE(unsolvable, 8);
}

// When only deciding, the search skips mirror images of seatings, but never where something tells two
// buses, or the two ends of a bus, apart: a kept seat, a wish for a seat or an area, a spawner's trigger.
// Each board here is clearable only with p0 in the second of two like buses, the first two in its back
// right corner.
TEST(LevelSolver, DecidingAloneKeepsWhatTellsLikeBusesApart) {
  struct Case {
    const char* name;
    std::function<void(PuzzleModel&, SolveOptions&)> pin;  // puts p0 in bus 1
    int seat;                                              // and there, on this seat (or anywhere)
  };
  const std::vector<Case> cases = {
      {"a kept seat",
       [](PuzzleModel& m, SolveOptions& o) {
         Wish(m, 0, WishType::Special);
         o.keepSeat = {7, kNone, kNone};
       },
       7},
      {"a wish for that seat", [](PuzzleModel& m, SolveOptions&) { Wish(m, 0, WishType::NextTo, {}, {7}); },
       7},
      {"a wish for the second bus",
       [](PuzzleModel& m, SolveOptions&) { Wish(m, 0, WishType::NextTo, {}, {}, {1}); }, kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PuzzleModel m = Board({{2, 2}, {2, 2}}, 3);
    SolveOptions options;
    options.countCap = 0;
    c.pin(m, options);
    Wish(m, 1, WishType::NextTo, {0});
    Wish(m, 2, WishType::NotNextTo, {0});
    const auto solved = SolvePuzzle(m, options);
    EXPECT_TRUE(solved.solvable);
    if (!solved.solvable) continue;
    EXPECT_EQ(m.board.seats[solved.seatOf[0]].area, 1);
    if (c.seat != kNone) {
      EXPECT_EQ(solved.seatOf[0], c.seat);
    }
    EXPECT_TRUE(game::solver::ClearsLevel(m, solved.seatOf));
  }
  // A spawner's trigger: the first bus releases p2 once full and happy, so p0 and p1 fill it; p2 may not
  // sit there, and the second bus is its own. Without the trigger the buses would be alike.
  PuzzleModel m = Board({{1, 2}, {1, 2}}, 3);
  m.startsActive[2] = false;
  m.releases.push_back({1, {2}});
  Wish(m, 0, WishType::NextTo, {1});
  Wish(m, 1, WishType::Special);
  Wish(m, 2, WishType::Special);
  SolveOptions options;
  options.countCap = 0;
  const auto solved = SolvePuzzle(m, options);
  ASSERT_TRUE(solved.solvable);
  EXPECT_EQ(m.board.seats[solved.seatOf[0]].area, 1);
  EXPECT_EQ(m.board.seats[solved.seatOf[2]].area, 0);
}

TEST(LevelSolver, CountsStopAtTheCapAndSayMore) {
  PuzzleModel m = Board({{2, 3}}, 4);
  for (int c = 0; c < 4; ++c) Wish(m, c, WishType::Special);
  SolveOptions options;
  options.countCap = 10;
  const auto solved = SolvePuzzle(m, options);
  EXPECT_EQ(solved.seatings, 10);
  EXPECT_TRUE(solved.seatingsMore);
  EXPECT_EQ(solved.bindingSeatings, 1) << "Special passengers are set aside";
  EXPECT_FALSE(solved.bindingMore);
}

// Boards that cannot be cleared for reasons of counting, which plain clause learning proves only slowly.
TEST(LevelSolver, DecidesBoardsThatCannotBeCleared) {
  struct Case {
    const char* name;
    std::function<PuzzleModel()> make;
  };
  const std::vector<Case> cases = {
      {"two who want the one area alone",
       [] {
         PuzzleModel m = Board({{2, 2}}, 2);
         Wish(m, 0, WishType::Alone);
         Wish(m, 1, WishType::Alone);
         return m;
       }},
      {"nine alone in eight taxis",
       [] {
         PuzzleModel m = Board(std::vector<std::pair<int, int>>(8, {2, 2}), 9);
         for (int c = 0; c < 9; ++c) Wish(m, c, WishType::Alone);
         return m;
       }},
      {"33 passengers, 32 seats",
       [] {
         PuzzleModel m = Board(std::vector<std::pair<int, int>>(4, {4, 2}), 33);
         for (int c = 0; c < 33; ++c) Wish(m, c, WishType::NotNextTo, {(c + 1) % 33});
         return m;
       }},
      {"31 passengers, 40 seats, three alone in five areas of eight",
       [] {
         PuzzleModel m = Board(std::vector<std::pair<int, int>>(5, {4, 2}), 31);
         for (int c = 0; c < 3; ++c) Wish(m, c, WishType::Alone);
         for (int c = 3; c < 31; ++c) Wish(m, c, WishType::Special);
         return m;
       }},
      {"a ring of five who each want the next beside them on a bench of five, and the first alone",
       [] {
         PuzzleModel m = Board({{1, 5}, {1, 1}}, 5);
         for (int c = 0; c < 5; ++c) Wish(m, c, WishType::NextToAll, {(c + 1) % 5}, {}, {0});
         Wish(m, 0, WishType::Alone);
         return m;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SolveOptions options;
    options.countCap = 0;
    const auto solved = SolvePuzzle(c.make(), options);
    EXPECT_FALSE(solved.solvable);
    EXPECT_FALSE(solved.gaveUp);
  }
}

TEST(LevelSolver, KeepsTheSeatsItIsToldToKeep) {
  // p1 wants to sit beside p0; with p0 kept in the corner only two seats are left for p1.
  PuzzleModel m = Board({{2, 2}}, 2);
  Wish(m, 0, WishType::Special);
  Wish(m, 1, WishType::NextTo, {0});
  SolveOptions options;
  options.keepSeat = {0, kNone};
  const auto solved = SolvePuzzle(m, options);
  ASSERT_TRUE(solved.solvable);
  EXPECT_EQ(solved.seatOf[0], 0);
  EXPECT_EQ(solved.seatings, 2);
  // Kept where nobody can be happy: p0 alone wants the area, but p1 must sit in it.
  PuzzleModel lonely = Board({{1, 2}}, 2);
  Wish(lonely, 0, WishType::Alone);
  Wish(lonely, 1, WishType::Special);
  EXPECT_FALSE(SolvePuzzle(lonely).solvable);
}

TEST(LevelSolver, ASpawnersPassengersComeOnlyAfterItsAreaCompletes) {
  // A taxi of two (area 0) releases p2 when it is full and happy; p2 wants the bench (area 1).
  PuzzleModel m = Board({{1, 2}, {1, 2}}, 3);
  m.startsActive[2] = false;
  m.releases.push_back({0, {2}});
  m.leavingAreas.push_back(0);
  Wish(m, 0, WishType::NextTo, {1});
  Wish(m, 1, WishType::Special);
  Wish(m, 2, WishType::Special);
  const auto solved = SolvePuzzle(m);
  ASSERT_TRUE(solved.solvable);
  ASSERT_EQ(solved.drops.size(), 3u);
  EXPECT_EQ(solved.drops.back().first, 2) << "the released passenger is dropped last";
  EXPECT_EQ(m.board.seats[solved.seatOf[2]].area, 1);
  EXPECT_EQ(solved.seatings, 4) << "p0 and p1 fill the taxi either way round; p2 takes either bench seat";

  // If the taxi's passengers cannot be happy together, nobody is ever released and p2's wish fails.
  PuzzleModel stuck = m;
  stuck.wishes[0] = {0, WishType::NotNextTo, {1}, {}, {}};
  EXPECT_FALSE(SolvePuzzle(stuck).solvable);
}

}  // namespace
