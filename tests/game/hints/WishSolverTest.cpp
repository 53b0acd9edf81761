// The wish solver on a real board: the in-place and candidate answers for every wish type and target
// kind, the occupied-seat rules, and the three places where it deliberately differs from play.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "game/hints/WishSolver.hpp"
#include "tests/game/puzzle/BoardFixture.hpp"

namespace game::testing {
namespace {

using WishType = Requirement::WishType;
using Seating = std::vector<std::pair<std::string, std::string>>;  // character id, seat id

class WishSolverTest : public BoardFixture {
 protected:
  // Tests that seat people straight away rely on this board. The table test builds another one for
  // each of its cases.
  void SetUp() override {
    BoardFixture::SetUp();
    ASSERT_NE(Build(), nullptr);
  }
  // Adds to the board as it stands and clears nothing. A test that needs an empty board has to
  // call Build first.
  void Seat(const Seating& seating) {
    for (const auto& [who, where] : seating) S(where)->PlaceCharacter(C(who));
  }
  // The wisher is always "a". Targets are looked up on the current board, so a wish made before a
  // Build must not be used after it.
  Requirement Wish(WishType type, std::vector<std::string> characters, std::vector<std::string> seats,
                   std::vector<std::string> areas) {
    Requirement r;
    r.character = C("a");
    r.wishType = type;
    for (auto& id : characters) r.targetCharacters.emplace_back(C(id));
    for (auto& id : seats) r.targetSeats.emplace_back(S(id));
    for (auto& id : areas) r.targetAreas.emplace_back(A(id));
    return r;
  }
};

// The seating is where everyone sits now, and inPlace is the verdict on that. Each candidate asks
// whether the wish would hold on another seat, while "a" is not moved and still occupies its own
// seat if it has one.
struct Case {
  const char* name;
  WishType type;
  std::vector<std::string> characters, seats, areas;
  Seating seating;  // "a" is the wisher; the taxi is 2 x 2 (t00 t01 / t10 t11), the park p00 p01
  bool inPlace;
  std::vector<std::pair<std::string, bool>> candidates;  // seat id, would the wish hold there
};

TEST_F(WishSolverTest, AnswersEveryWishTypeAndTargetKindInPlaceAndOnCandidateSeats) {
  // Two rules explain most rows. Neighbours share an edge within one area: with "l" on t01, seat
  // t11 is next to it and t10, on the diagonal, is not. And whoever sits on the candidate seat
  // itself is left out: with "l" on t01, Alone fails on t00 but holds on t01, as if "l" had given
  // up the seat.
  const std::vector<Case> cases = {
      {"Alone, alone in the taxi: its own seat blocks the taxi's other seats",
       WishType::Alone,
       {},
       {},
       {},
       {{"a", "t00"}},
       true,
       {{"t11", false}, {"p00", true}, {"t00", true}}},
      {"Alone, unplaced, someone in the taxi",
       WishType::Alone,
       {},
       {},
       {},
       {{"l", "t01"}},
       false,
       {{"t00", false}, {"p01", true}, {"t01", true}}},
      {"NextTo with no list in force never holds",
       WishType::NextTo,
       {},
       {},
       {},
       {{"a", "t00"}},
       false,
       {{"p00", false}, {"t11", false}}},
      {"NextTo a neighbour in the same area",
       WishType::NextTo,
       {"l"},
       {},
       {},
       {{"a", "t00"}, {"l", "t01"}},
       true,
       {{"t11", true}, {"t10", false}}},
      {"NextTo: neighbouring cells of two areas are not adjacent",
       WishType::NextTo,
       {"l"},
       {},
       {},
       {{"a", "t01"}, {"l", "p00"}},
       false,
       {{"p01", true}, {"t00", false}}},
      {"NextTo a seat",
       WishType::NextTo,
       {},
       {"t11"},
       {},
       {{"a", "t11"}},
       true,
       {{"t10", false}, {"t11", true}}},
      {"NextTo an area",
       WishType::NextTo,
       {},
       {},
       {"park"},
       {{"a", "p01"}},
       true,
       {{"t00", false}, {"p00", true}}},
      {"NextTo an unplaced target never counts",
       WishType::NextTo,
       {"l"},
       {},
       {},
       {{"a", "t00"}},
       false,
       {{"t01", false}}},
      {"NotNextTo with no list in force always holds",
       WishType::NotNextTo,
       {},
       {},
       {},
       {{"a", "t00"}},
       true,
       {{"p00", true}, {"t11", true}}},
      {"NotNextTo a neighbour",
       WishType::NotNextTo,
       {"l"},
       {},
       {},
       {{"a", "t00"}, {"l", "t01"}},
       false,
       {{"t10", true}, {"t11", false}}},
      {"NotNextTo: a target sitting on the candidate seat itself is not next to it",
       WishType::NotNextTo,
       {"l"},
       {},
       {},
       {{"l", "t00"}},
       false,
       {{"t00", true}, {"t01", false}}},
      {"NotNextTo an unplaced target always holds",
       WishType::NotNextTo,
       {"l"},
       {},
       {},
       {{"a", "t00"}},
       true,
       {{"t01", true}}},
      {"NotNextTo an area",
       WishType::NotNextTo,
       {},
       {},
       {"taxi"},
       {{"a", "t00"}},
       false,
       {{"p00", true}, {"t11", false}}},
      {"NotNextTo a seat",
       WishType::NotNextTo,
       {},
       {"p00"},
       {},
       {{"a", "p00"}},
       false,
       {{"p01", true}, {"p00", false}}},
      {"NextToAll with no list in force always holds",
       WishType::NextToAll,
       {},
       {},
       {},
       {{"a", "t00"}},
       true,
       {{"p00", true}}},
      {"NextToAll beside both targets",
       WishType::NextToAll,
       {"l", "m"},
       {},
       {},
       {{"a", "t00"}, {"l", "t01"}, {"m", "t10"}},
       true,
       {{"t11", true}}},
      {"NextToAll with one target unplaced cannot hold",
       WishType::NextToAll,
       {"l", "m"},
       {},
       {},
       {{"a", "t00"}, {"l", "t01"}},
       false,
       {{"t11", false}}},
      {"NextToAll in an area and on a seat: both must hold",
       WishType::NextToAll,
       {},
       {"p01"},
       {"park"},
       {{"a", "p01"}},
       true,
       {{"p00", false}, {"t01", false}}},
      {"Special holds on any seat, never while unplaced",
       WishType::Special,
       {},
       {},
       {},
       {},
       false,
       {{"t00", true}, {"p01", true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh board for each case, so passengers seated by the previous one do not count. The
    // solver and the wish are made after it because both refer to the board's objects.
    Build();
    Seat(c.seating);
    WishSolver solver(container);
    Requirement r = Wish(c.type, c.characters, c.seats, c.areas);
    EXPECT_EQ(WishSolver::IsRequirementSatisfiedForCharacter(r), c.inPlace);
    // The candidates of a case are asked one after the other on the same board. That works because
    // asking moves nobody, so their order does not matter.
    for (const auto& [seat, holds] : c.candidates) {
      EXPECT_EQ(WishSolver::WouldRequirementBeSatisfiedAtSeat(&r, C("a"), S(seat)), holds) << "seat " << seat;
      if (c.type == WishType::Alone) {
        // For Alone the replacement test must give the same answer, also on a seat that is already
        // taken.
        EXPECT_EQ(WishSolver::WouldAloneRequirementBeSatisfiedByReplacement(r, C("a"), S(seat)), holds);
      }
    }
  }
}

// Where the solver and play part ways, each shown against the level container's own verdict.
TEST_F(WishSolverTest, NextToAllNeedsEveryTargetWherePlayIsContentWithOne) {
  // "l" is beside "a" in the taxi and "m" sits in the park. Play is content with "l". The solver
  // wants both, and on t11 "a" would again have "l" beside it on t01 but not "m".
  Seat({{"a", "t00"}, {"l", "t01"}, {"m", "p00"}});
  Requirement r = Wish(WishType::NextToAll, {"l", "m"}, {}, {});
  container->requirements = {r};
  EXPECT_TRUE(container->IsRequirementSatisfied(r)) << "play: one neighbour is enough";
  EXPECT_FALSE(WishSolver::IsRequirementSatisfiedForCharacter(r));
  EXPECT_FALSE(WishSolver::WouldRequirementBeSatisfiedAtSeat(&r, C("a"), S("t11")))
      << "a seat next to only one of the two is not offered";
  // The list of unhappy passengers goes by the solver's stricter rule, so "a" is on it although
  // play counts the wish as met.
  EXPECT_EQ(WishSolver(container).GetUnsatisfiedCharacters(), (std::vector<CharacterController*>{C("a")}));
}

TEST_F(WishSolverTest, AWishTypeOutsideTheFiveIsNeverSatisfiedWherePlayCountsItAsSatisfied) {
  Seat({{"a", "t00"}});
  // The value 9 lies outside the named types and the wish has no targets, so the answers come from
  // the handling of the type alone.
  Requirement r = Wish(static_cast<WishType>(9), {}, {}, {});
  EXPECT_TRUE(container->IsRequirementSatisfied(r));
  EXPECT_FALSE(WishSolver::IsRequirementSatisfiedForCharacter(r));
  EXPECT_FALSE(WishSolver::WouldRequirementBeSatisfiedAtSeat(&r, C("a"), S("p00")));
}

TEST_F(WishSolverTest, CandidateTestsKeepTheTestedCharacterWhereItSits) {
  Seat({{"a", "t00"}});
  // Alone shows the effect best: "a" is the taxi's one passenger, so nothing but its own seat can
  // make another taxi seat fail.
  Requirement r = Wish(WishType::Alone, {}, {}, {});
  EXPECT_TRUE(container->IsRequirementSatisfied(r));
  EXPECT_TRUE(WishSolver::IsRequirementSatisfiedForCharacter(r)) << "alone in the taxi now";
  // These are the taxi's other three seats. "a" stays on t00 during the test and counts as someone
  // else in the taxi, so each is refused although moving there would leave it alone.
  for (const char* seat : {"t01", "t10", "t11"})
    EXPECT_FALSE(WishSolver::CheckAloneRequirement(r, C("a"), S(seat)))
        << seat << ": its own seat still counts";
}

TEST_F(WishSolverTest, ListsFollowTheBoardAndOnlyTheFirstRequirementOfACharacterCounts) {
  // "a" wants Leo, park or t00; "l" wants to be alone (TinyLevel's own list).
  WishSolver solver(container);
  // The same solver is asked before and after people are seated. It has to read the board at each
  // call, as a list kept from its construction would still show "a" as standing.
  auto unplaced = solver.GetUnplacedCharacters();
  EXPECT_NE(std::find(unplaced.begin(), unplaced.end(), C("a")), unplaced.end());
  EXPECT_TRUE(solver.GetUnsatisfiedCharacters().empty()) << "nobody seated: nobody listed";

  // "a" is neither in the park nor on t00, but "l" on t10 is its neighbour, and for NextTo one
  // target met is enough. "l" shares the taxi with "a", so its wish to be alone fails.
  Seat({{"a", "t11"}, {"l", "t10"}});
  EXPECT_EQ(solver.GetUnsatisfiedCharacters(), (std::vector<CharacterController*>{C("l")}))
      << "a sits next to Leo; Leo is not alone";
  unplaced = solver.GetUnplacedCharacters();
  EXPECT_EQ(std::find(unplaced.begin(), unplaced.end(), C("a")), unplaced.end());

  // A second wish for "a", added behind the level's own. It would fail on this board, since "l" is
  // in the taxi too, which is why it matters which of the two is picked.
  Requirement second = Wish(WishType::Alone, {}, {}, {});
  container->requirements.push_back(second);
  ASSERT_NE(solver.GetCharacterRequirement(C("a")), nullptr);
  EXPECT_EQ(solver.GetCharacterRequirement(C("a"))->wishType, WishType::NextTo) << "the first one wins";
  // A passenger without a wish gives null, so callers have to check the result before using it.
  EXPECT_EQ(solver.GetCharacterRequirement(C("m")), nullptr);

  // A solver without a level answers with empty lists and null instead of failing, so it can be
  // made before a level exists.
  WishSolver none(nullptr);
  EXPECT_TRUE(none.GetUnplacedCharacters().empty());
  EXPECT_TRUE(none.GetUnsatisfiedCharacters().empty());
  EXPECT_EQ(none.GetCharacterRequirement(C("a")), nullptr);
  // A missing wish or a missing seat counts as a wish that would not hold, so no hint can come of
  // it.
  EXPECT_FALSE(WishSolver::WouldRequirementBeSatisfiedAtSeat(nullptr, C("a"), S("t00")));
  EXPECT_FALSE(WishSolver::WouldRequirementBeSatisfiedAtSeat(&second, C("a"), nullptr));
}

}  // namespace
}  // namespace game::testing
