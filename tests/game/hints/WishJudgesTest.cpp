// One set of wish rules, three judges: play (the level container's verdict and the emotion it sets), the
// level check over ids, and the hint (in place, and on the candidate seat while the wisher still stands).
// Every wish type, an unknown one included, on one board; the hint reads NextToAll and an unknown wish
// more strictly than play, and the table says so in its own column.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/hints/WishSolver.hpp"
#include "game/solver/LevelCheck.hpp"
#include "tests/game/puzzle/BoardFixture.hpp"

namespace game::testing {
namespace {

using WishType = Requirement::WishType;
// Matches none of the five types in the table below: Alone, NextTo, NotNextTo, NextToAll and
// Special.
constexpr WishType kUnknown = static_cast<WishType>(9);

// One row is one board and one wish with two expected answers. The columns differ in two rows,
// both true for play and false for the hint: NextToAll with one of its two targets beside, and the
// unknown wish of a seated passenger.
struct Judged {
  const char* name;
  WishType type;
  std::vector<std::string> characters, seats, areas;
  Seating seating;  // character id -> seat id; "a" is the wisher. Taxi t00 t01 / t10 t11, park p00 p01.
  bool play;        // the level container and the level check
  bool hint;        // the wish solver, in place and on the candidate seat
};

class WishJudgesTest : public BoardFixture {
 protected:
  // Builds the wish for the judges that work on the live board. It looks up characters, seats and
  // areas on the board that stands now, so it has to be called after Seat and again after each
  // rebuild.
  Requirement Wish(const Judged& c) {
    Requirement r;
    r.character = C("a");
    r.wishType = c.type;
    for (const auto& id : c.characters) r.targetCharacters.emplace_back(C(id));
    for (const auto& id : c.seats) r.targetSeats.emplace_back(S(id));
    for (const auto& id : c.areas) r.targetAreas.emplace_back(A(id));
    return r;
  }
  // The same wish as plain ids, for the level check. It needs no board and stays valid when the
  // board is rebuilt.
  static RequirementDef WishDef(const Judged& c) {
    RequirementDef r;
    r.character = "a";
    r.wishType = c.type;
    r.targetCharacters = c.characters;
    r.targetSeats = c.seats;
    r.targetAreas = c.areas;
    return r;
  }
  // A fresh board with everyone of `seating` seated, the wisher too unless `standing`.
  void Seat(const Seating& seating, bool standing) {
    // A failed assertion here returns from this helper alone, not from the test that called it.
    ASSERT_NE(Build(), nullptr);
    for (const auto& [who, where] : seating)
      if (!(standing && who == "a")) S(where)->PlaceCharacter(C(who));
  }
};

TEST_F(WishJudgesTest, EveryWishTypeIsJudgedByTheOneSetOfRules) {
  // In the taxi, t00 has t01 and t10 beside it, while t11 is on the diagonal and does not count as
  // next to it. For Alone the distance is of no matter: a passenger on t11 spoils the wish of one
  // on t00.
  const std::vector<Judged> cases = {
      {"Alone, alone in the taxi", WishType::Alone, {}, {}, {}, {{"a", "t00"}, {"l", "p00"}}, true, true},
      {"Alone, someone across the taxi",
       WishType::Alone,
       {},
       {},
       {},
       {{"a", "t00"}, {"l", "t11"}},
       false,
       false},
      {"Alone, unseated", WishType::Alone, {}, {}, {}, {{"l", "p00"}}, false, false},
      {"NextTo a target beside", WishType::NextTo, {"l"}, {}, {}, {{"a", "t00"}, {"l", "t01"}}, true, true},
      {"NextTo a target on the diagonal",
       WishType::NextTo,
       {"l"},
       {},
       {},
       {{"a", "t00"}, {"l", "t11"}},
       false,
       false},
      {"NextTo a target one step away on the grid of another area",
       WishType::NextTo,
       {"l"},
       {},
       {},
       {{"a", "p00"}, {"l", "t01"}},
       false,
       false},
      {"NextTo a target that stands", WishType::NextTo, {"l"}, {}, {}, {{"a", "t00"}}, false, false},
      {"NextTo its target seat", WishType::NextTo, {}, {"t10", "p01"}, {}, {{"a", "p01"}}, true, true},
      {"NextTo another seat than its target",
       WishType::NextTo,
       {},
       {"t10"},
       {},
       {{"a", "t00"}},
       false,
       false},
      {"NextTo its target area", WishType::NextTo, {}, {}, {"park"}, {{"a", "p00"}}, true, true},
      {"NextTo with no targets", WishType::NextTo, {}, {}, {}, {{"a", "p00"}}, false, false},
      {"NotNextTo, the target beside",
       WishType::NotNextTo,
       {"l"},
       {},
       {},
       {{"a", "t00"}, {"l", "t10"}},
       false,
       false},
      {"NotNextTo, the target elsewhere",
       WishType::NotNextTo,
       {"l"},
       {},
       {},
       {{"a", "t00"}, {"l", "p00"}},
       true,
       true},
      {"NotNextTo, on its seat", WishType::NotNextTo, {}, {"t00"}, {}, {{"a", "t00"}}, false, false},
      {"NotNextTo, in its area", WishType::NotNextTo, {}, {}, {"taxi"}, {{"a", "t11"}}, false, false},
      {"NotNextTo with no targets", WishType::NotNextTo, {}, {}, {}, {{"a", "t11"}}, true, true},
      {"Special, seated", WishType::Special, {}, {}, {}, {{"a", "p01"}}, true, true},
      {"Special, unseated", WishType::Special, {}, {}, {}, {}, false, false},
      {"NextToAll, both targets beside",
       WishType::NextToAll,
       {"l", "m"},
       {},
       {},
       {{"a", "t00"}, {"l", "t01"}, {"m", "t10"}},
       true,
       true},
      {"NextToAll, one of two targets beside: the hint wants both",
       WishType::NextToAll,
       {"l", "m"},
       {},
       {},
       {{"a", "t00"}, {"l", "t01"}, {"m", "p00"}},
       true,
       false},
      {"NextToAll, seat, area and target all met",
       WishType::NextToAll,
       {"l"},
       {"t00"},
       {"taxi"},
       {{"a", "t00"}, {"l", "t01"}},
       true,
       true},
      {"NextToAll, the target beside but not on its seat",
       WishType::NextToAll,
       {"l"},
       {"t00"},
       {},
       {{"a", "t01"}, {"l", "t00"}},
       false,
       false},
      {"NextToAll with no targets", WishType::NextToAll, {}, {}, {}, {{"a", "p00"}}, true, true},
      {"an unknown wish, seated: play lets it be, the hint never counts it",
       kUnknown,
       {},
       {},
       {},
       {{"a", "t00"}},
       true,
       false},
      {"an unknown wish, unseated", kUnknown, {}, {}, {}, {}, false, false},
  };
  const LevelFile file = TinyLevel();
  for (const Judged& c : cases) {
    SCOPED_TRACE(c.name);
    // The level check takes the file, the wish and the seating as ids, so it can run before a
    // board exists for this row.
    EXPECT_EQ(IsWishSatisfied(file, WishDef(c), c.seating), c.play) << "the level check";

    // First board: the wisher sits where the row puts it, or stands if the row gives it no seat.
    Seat(c.seating, false);
    Requirement r = Wish(c);
    EXPECT_EQ(container->IsRequirementSatisfied(r), c.play) << "play";
    // The level's own wishes are replaced by this one, so the wisher's face after the check comes
    // from the wish under test.
    container->requirements = {r};
    container->CheckAllRequirements();
    const EmotionState shown = C("a")->CurrentEmotion();
    EXPECT_EQ(shown == EmotionState::Happy, c.play) << "the wisher's face";
    EXPECT_EQ(WishSolver::IsRequirementSatisfiedForCharacter(r), c.hint) << "the hint, in place";
    // The list holds seated passengers only. For "Alone, unseated" the hint's answer is false and
    // yet the list is empty; with NextToAll and one of two targets beside, the wisher sits and is
    // listed.
    EXPECT_EQ(WishSolver(container).GetUnsatisfiedCharacters().empty(), c.hint || !c.seating.count("a"))
        << "the hint's list of unhappy passengers";

    const auto seat = c.seating.find("a");
    // Without a seat for the wisher there is no candidate seat to ask about, so such rows end with
    // the checks in place.
    if (seat == c.seating.end()) continue;
    // Second board: the others sit as before while the wisher stands. The question is now whether
    // its wish would hold on the row's seat, and the answer has to equal the one given when it
    // really sat there.
    Seat(c.seating, true);
    // The rebuild replaced the board, so the wish is made again from the new board's objects.
    r = Wish(c);
    EXPECT_EQ(WishSolver::WouldRequirementBeSatisfiedAtSeat(&r, C("a"), S(seat->second)), c.hint)
        << "the hint, on the candidate seat " << seat->second;
    // Alone has a second entry point, for taking over a seat. The candidate seat is free here, so
    // both must agree.
    if (c.type == WishType::Alone) {
      EXPECT_EQ(WishSolver::WouldAloneRequirementBeSatisfiedByReplacement(r, C("a"), S(seat->second)),
                c.hint);
    }
  }
}

}  // namespace
}  // namespace game::testing
