// The level container: wish rules, evaluation, drops and the clear sequence.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.hpp"
#include "tests/game/puzzle/LevelContainerFixture.hpp"
#include "tests/support/EventTestAccess.hpp"

namespace game::playtest {
namespace {

using W = Requirement::WishType;

// ---- wish rules

// Taxi A: a 2 x 2 grid. Bus B: one seat at grid (0, 2), beside A's (0, 1) by number but not by area.
class WishRules : public LevelFixture {
 protected:
  // Seat keys spell the area and then the row and column, so "a10" is A's row 1, column 0, which
  // stands one unit below "a00". The three people stand well away from both areas and start
  // unseated; a test seats them itself.
  void SetUp() override {
    LevelFixture::SetUp();
    AreaController* a = AddArea("A");
    AreaController* b = AddArea("B", {10, 0, 0});
    areas = {{"A", a}, {"B", b}};
    seats["a00"] = AddSeat(a, 0, 0, {0, 0, 0});
    seats["a01"] = AddSeat(a, 0, 1, {1, 0, 0});
    seats["a10"] = AddSeat(a, 1, 0, {0, -1, 0});
    seats["a11"] = AddSeat(a, 1, 1, {1, -1, 0});
    seats["b02"] = AddSeat(b, 0, 2, {10, 0, 0});
    people["C"] = AddCharacter("C", {-5, 5, 0});
    people["P"] = AddCharacter("P", {-4, 5, 0});
    people["Q"] = AddCharacter("Q", {-3, 5, 0});
  }
  // These maps turn the short ids of the wish table into objects. They are read with operator[],
  // which adds a null entry for an id it doesn't know, so a misspelt id in a table row would hand
  // a null pointer on instead of failing at the lookup.
  std::map<std::string, AreaController*> areas;
  std::map<std::string, SeatController*> seats;
  std::map<std::string, CharacterController*> people;
};

// One row of the table: where the three people sit, the wish C holds with its three target lists,
// and the expected answer. The wish is C's in each row; P and Q only serve as targets, neighbours
// or bystanders.
struct WishCase {
  const char* name;
  W type;
  const char* c;  // seat of C, P and Q ("" = not seated)
  const char* p;
  const char* q;
  std::vector<std::string> targetCharacters;
  std::vector<std::string> targetSeats;
  std::vector<std::string> targetAreas;
  bool satisfied;
};

// The rows pin how the lists combine. NextTo needs one list to match, so with C on a00, P standing
// and seat b02 listed, area A alone makes it hold. NextToAll needs a match from each list that
// isn't empty, but one adjacent person is enough for the character list. NotNextTo fails as soon
// as one list matches. Being seated comes before all of this, even for Special.
TEST_F(WishRules, FollowTheWishTable) {
  // A number cast to the enum stands for a type the rules don't know. The table expects it to fail
  // while C is standing and to hold once C sits.
  const W unknown = static_cast<W>(7);
  const std::vector<WishCase> cases = {
      {"unseated C fails even a Special wish", W::Special, "", "", "", {}, {}, {}, false},
      {"unseated C fails an empty NotNextTo", W::NotNextTo, "", "", "", {}, {}, {}, false},
      {"unseated C fails an unknown wish", unknown, "", "", "", {}, {}, {}, false},
      {"Special holds on any seat", W::Special, "b02", "a00", "", {"P"}, {"a00"}, {"A"}, true},
      {"unknown wish type holds", unknown, "a00", "", "", {}, {}, {}, true},
      {"Alone: nobody else in the area", W::Alone, "a00", "b02", "", {}, {}, {}, true},
      {"Alone: anyone else in the area breaks it", W::Alone, "a00", "a11", "", {}, {}, {}, false},
      {"Alone: lists are ignored", W::Alone, "a00", "", "", {"P"}, {"a11"}, {"B"}, true},
      {"NextTo: all lists empty never holds", W::NextTo, "a00", "a01", "", {}, {}, {}, false},
      {"NextTo: target to the right", W::NextTo, "a00", "a01", "", {"P"}, {}, {}, true},
      {"NextTo: target behind", W::NextTo, "a00", "a10", "", {"P"}, {}, {}, true},
      {"NextTo: target to the left", W::NextTo, "a11", "a10", "", {"P"}, {}, {}, true},
      {"NextTo: diagonal target does not count", W::NextTo, "a00", "a11", "", {"P"}, {}, {}, false},
      {"NextTo: other area at adjacent numbers", W::NextTo, "a01", "b02", "", {"P"}, {}, {}, false},
      {"NextTo: unseated target does not count", W::NextTo, "a00", "", "", {"P"}, {}, {}, false},
      {"NextTo: a neighbour who is not a target", W::NextTo, "a00", "", "a01", {"P"}, {}, {}, false},
      {"NextTo: on a listed seat, alone", W::NextTo, "a11", "", "", {}, {"a00", "a11"}, {}, true},
      {"NextTo: off the listed seats", W::NextTo, "a01", "", "", {}, {"a00", "a11"}, {}, false},
      {"NextTo: in a listed area", W::NextTo, "b02", "", "", {}, {}, {"B"}, true},
      {"NextTo: outside the listed areas", W::NextTo, "a00", "", "", {}, {}, {"B"}, false},
      {"NextTo: any one list is enough", W::NextTo, "a00", "", "", {"P"}, {"b02"}, {"A"}, true},
      {"NotNextTo: all lists empty holds", W::NotNextTo, "a00", "a01", "", {}, {}, {}, true},
      {"NotNextTo: unseated target holds", W::NotNextTo, "a00", "", "", {"P"}, {}, {}, true},
      {"NotNextTo: diagonal target holds", W::NotNextTo, "a00", "a11", "", {"P"}, {}, {}, true},
      {"NotNextTo: adjacent target breaks it", W::NotNextTo, "a00", "a01", "", {"P"}, {}, {}, false},
      {"NotNextTo: on a listed seat breaks it", W::NotNextTo, "a00", "", "", {}, {"a00"}, {}, false},
      {"NotNextTo: in a listed area breaks it", W::NotNextTo, "a00", "", "", {}, {}, {"A"}, false},
      {"NotNextTo: other seat, other area", W::NotNextTo, "a00", "", "", {"P"}, {"b02"}, {"B"}, true},
      {"NextToAll: all lists empty holds", W::NextToAll, "a00", "", "", {}, {}, {}, true},
      {"NextToAll: beside one of two targets", W::NextToAll, "a00", "a01", "b02", {"P", "Q"}, {}, {}, true},
      {"NextToAll: beside neither target", W::NextToAll, "a00", "a11", "b02", {"P", "Q"}, {}, {}, false},
      {"NextToAll: seat, area and target all hold",
       W::NextToAll,
       "a00",
       "a10",
       "",
       {"P"},
       {"a00"},
       {"A"},
       true},
      {"NextToAll: wrong seat", W::NextToAll, "a01", "a00", "", {"P"}, {"a00"}, {}, false},
      {"NextToAll: wrong area", W::NextToAll, "a00", "a01", "", {"P"}, {}, {"B"}, false},
      {"NextToAll: seat list alone decides", W::NextToAll, "a11", "", "", {}, {"a11"}, {}, true},
  };
  for (const WishCase& wc : cases) {
    SCOPED_TRACE(wc.name);
    // The rows share one level, so whoever the previous row seated must get up first. Both ends of
    // the link are cleared, the seat's and the character's; otherwise an old neighbour would still
    // count in the next row.
    for (auto& [id, character] : people)
      if (SeatController* seat = character->SeatController().Get()) {
        seat->RemoveCharacter();
        character->SetSeatController(nullptr);
      }
    // Only the first pair names its type. The other two braced pairs can't be deduced by
    // themselves and take their type from it.
    for (auto [who, where] : {std::pair{"C", wc.c}, {"P", wc.p}, {"Q", wc.q}})
      if (*where) Seat(people[who], seats[where]);

    // The wish is built by hand and passed straight to the judging call. It isn't added to the
    // level's list, so a row tests the rule alone, without emotions or completion events.
    Requirement r;
    r.character = people["C"];
    r.wishType = wc.type;
    for (const auto& id : wc.targetCharacters) r.targetCharacters.emplace_back(people[id]);
    for (const auto& id : wc.targetSeats) r.targetSeats.emplace_back(seats[id]);
    for (const auto& id : wc.targetAreas) r.targetAreas.emplace_back(areas[id]);
    EXPECT_EQ(level->IsRequirementSatisfied(r), wc.satisfied);
  }
}

TEST_F(WishRules, EvaluationSetsEmotionsAndReportsEveryCompleteAreaEachTime) {
  // C wants to sit beside P; P wants to be alone in its area (it never is while C is beside it).
  // Q has no wish; its emotion is never touched.
  Requirement& c = AddWish(people["C"], W::NextTo);
  // The target is filled in before the next AddWish, because c refers to an entry of a list that
  // the next call makes longer.
  c.targetCharacters = {people["P"]};
  AddWish(people["P"], W::Special);
  AddWish(people["P"], W::Alone);  // the last wish of a character decides its emotion
  // Angry works as a marker here. A standing passenger with an unmet wish is set to Neutral, so if
  // the evaluation touched Q by mistake the change would show.
  people["Q"]->SetEmotion(EmotionState::Angry);

  std::vector<AreaController*> reported;
  auto sub = LevelContainer::OnAreaCompleted.Subscribe([&](AreaController* a) { reported.push_back(a); });

  level->CheckAllRequirements();
  EXPECT_EQ(people["C"]->CurrentEmotion(), EmotionState::Neutral);  // not seated
  EXPECT_EQ(people["Q"]->CurrentEmotion(), EmotionState::Angry);
  EXPECT_TRUE(reported.empty());

  Seat(people["P"], seats["b02"]);  // alone in B, which it fills: B is complete
  level->CheckAllRequirements();
  EXPECT_EQ(people["P"]->CurrentEmotion(), EmotionState::Happy);
  // B has a single seat, so one happy passenger completes it. Both of P's wishes hold there: it is
  // seated, and nobody else is in B.
  EXPECT_EQ(reported, (std::vector<AreaController*>{areas["B"]}));

  Seat(people["C"], seats["a00"]);  // C has nobody beside it: angry; B stays complete
  level->CheckAllRequirements();
  EXPECT_EQ(people["C"]->CurrentEmotion(), EmotionState::Angry);
  // The list is not emptied between evaluations, so the second B is a new report. Completion is
  // announced at each evaluation while it lasts, not only when it begins.
  EXPECT_EQ(reported, (std::vector<AreaController*>{areas["B"], areas["B"]}));
  EXPECT_EQ(people["Q"]->CurrentEmotion(), EmotionState::Angry);
  EXPECT_FALSE(gm->IsLevelComplete());
}

// ---- drops

class Drops : public LevelFixture {
 protected:
  // The sitter starts far from the seats these tests add near the origin. While it stands, both
  // wishes are unmet: the walker has nobody to sit beside, and Special needs a seat. A drop
  // therefore can't clear the level by accident and mix the clear sequence into the results.
  void SetUp() override {
    LevelFixture::SetUp();
    area = AddArea("A");
    // The character stands at the origin; its seat point is (0, 0.25, 0).
    walker = AddCharacter("Walker", {0, 0, 0});
    sitter = AddCharacter("Sitter", {-5, 5, 0});
    AddWish(walker, W::NextTo, "Walker's wish").targetCharacters = {sitter};
    walker->textSatisfaction = "Walker is happy";
    walker->textUnsatisfied = "Walker is cross";
    AddWish(sitter, W::Special, "Sitter's wish");
  }
  // Puts the walker where it is released and releases it, as the touch input does.
  void DropWalkerAt(eng::Vec3 position) {
    // The position must be set before the event is raised, since the drop is judged from where the
    // walker stands at that moment. The seat point lies 0.25 above it, so a drop at (5, -0.25, 0)
    // aims exactly at a seat at (5, 0, 0).
    walker->transform().SetPosition(position);
    eng::EventTestAccess::Raise(CharacterDragHandler::OnDragEnd, walker);
  }
  AreaController* area = nullptr;
  CharacterController* walker = nullptr;
  CharacterController* sitter = nullptr;
};

TEST_F(Drops, CaptureRadiusIsInclusive) {
  struct Case {
    float seatY;  // the seat stands straight above the seat point
    bool accepted;
  };
  // The seat point is at height 0.25. A seat at 1.0 is 0.75 away and still catches the walker; one
  // at 1.0001 is 0.7501 away and doesn't. Each round makes its own seat.
  for (Case c : {Case{1.0f, true}, Case{1.0001f, false}}) {
    SCOPED_TRACE(c.seatY);
    SeatController* seat = AddSeat(area, 0, 0, {0, c.seatY, 0});
    DropWalkerAt({0, 0, 0});
    EXPECT_EQ(seat->currentCharacter.Get() == walker, c.accepted);
    EXPECT_EQ(walker->SeatController().Get() == seat, c.accepted);
    if (c.accepted) {
      // An accepted walker takes the seat's exact position. The 0.25 lift matters for finding the
      // seat, not for where the walker ends up.
      EXPECT_EQ(walker->transform().position(), (eng::Vec3{0, c.seatY, 0}));
      EXPECT_EQ(walker->State(), CharacterController::ActionState::Seat);
    }
    seat->RemoveCharacter();
    walker->SetSeatController(nullptr);
    // The first seat must leave the level's list. Otherwise it would catch the walker in the
    // second round, and the checks on the new, empty seat would pass for the wrong reason.
    level->activeSeats.clear();
  }
}

TEST_F(Drops, NearestSeatOccupiedIsRejectedEvenWithAFreeSeatInReach) {
  // Measured from the seat point (0, 0.25, 0), the taken seat is 0.6 away and the free one 0.7,
  // both inside the 0.75 reach. The nearest seat is chosen first and only then checked for a
  // passenger, so the drop doesn't fall through to the free one.
  SeatController* occupied = AddSeat(area, 0, 0, {0.6f, 0.25f, 0});
  SeatController* freeSeat = AddSeat(area, 0, 1, {-0.7f, 0.25f, 0});
  Seat(sitter, occupied);
  DropWalkerAt({0, 0, 0});
  EXPECT_EQ(occupied->currentCharacter.Get(), sitter);
  EXPECT_FALSE(freeSeat->currentCharacter);
  EXPECT_FALSE(walker->SeatController());
  // Back where it stood when the level was made, waiting, showing its wish.
  EXPECT_EQ(walker->transform().position(), walker->OriginalPosition());
  EXPECT_EQ(walker->State(), CharacterController::ActionState::Idle);
  EXPECT_EQ(walker->CurrentEmotion(), EmotionState::Neutral);
  EXPECT_EQ(Bubble(walker), "Walker's wish");
  EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"Cancel"}));
}

TEST_F(Drops, EarlierSeatWinsATieAndFarDropsAreRejected) {
  // Both seats are exactly 0.5 from the seat point, one on each side, so distance can't decide and
  // the order in which they were added does.
  SeatController* first = AddSeat(area, 0, 0, {0.5f, 0.25f, 0});
  SeatController* second = AddSeat(area, 0, 1, {-0.5f, 0.25f, 0});
  DropWalkerAt({0, 0, 0});
  EXPECT_EQ(first->currentCharacter.Get(), walker);
  EXPECT_FALSE(second->currentCharacter);

  // Without any seat in reach the walker goes back to its creation spot, not to its last seat.
  first->RemoveCharacter();
  walker->SetSeatController(nullptr);
  DropWalkerAt({5, 5, 0});
  EXPECT_FALSE(first->currentCharacter);
  // The walker last sat at (0.5, 0.25, 0), so landing on the origin shows that the return spot is
  // the one from its creation.
  EXPECT_EQ(walker->transform().position(), (eng::Vec3{0, 0, 0}));
}

TEST_F(Drops, AcceptedDropShowsTheReactionOfTheNewEmotion) {
  SeatController* s0 = AddSeat(area, 0, 0, {0, 0, 0});
  SeatController* s1 = AddSeat(area, 0, 1, {1, 0, 0});
  // Column 5 leaves a gap after columns 0 and 1, so a walker here has no neighbour, whoever sits
  // on the other two seats.
  SeatController* far = AddSeat(area, 0, 5, {5, 0, 0});
  sitter->ShowMessage("Sitter's wish");  // an open bubble stays open

  DropWalkerAt({5, -0.25f, 0});  // nobody beside it: angry
  EXPECT_EQ(far->currentCharacter.Get(), walker);
  EXPECT_EQ(walker->CurrentEmotion(), EmotionState::Angry);
  EXPECT_EQ(Bubble(walker), "Walker is cross");
  EXPECT_EQ(Bubble(sitter), "Sitter's wish");
  EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"Pop"}));

  far->RemoveCharacter();
  walker->SetSeatController(nullptr);
  Seat(sitter, s1);
  level->requirements.pop_back();  // the sitter's wish would clear the level once the walker is happy
  // The replacement wish breaks at the very drop that pleases the walker: the walker on s0 is
  // beside the sitter on s1. One wish stays unmet, the level isn't cleared, and the walker's own
  // reaction can be checked alone.
  level->requirements.push_back({sitter, W::NotNextTo, {walker}, {}, {}, "Sitter's wish"});
  DropWalkerAt({0, -0.25f, 0});
  EXPECT_EQ(s0->currentCharacter.Get(), walker);
  EXPECT_EQ(walker->CurrentEmotion(), EmotionState::Happy);
  EXPECT_EQ(Bubble(walker), "Walker is happy");
}

// ---- clear sequence

class Clearing : public LevelFixture {
 protected:
  // The hero's seat point is at (0, -0.25, 0), 0.5 below the seat, so releasing it where it stands
  // already seats it. It holds the level's only wish, which any seat grants, so that single drop
  // clears the level. The other character has no wish and shows what the sequence does to
  // bystanders.
  void SetUp() override {
    LevelFixture::SetUp();
    area = AddArea("A");
    seat = AddSeat(area, 0, 0, {0, 0.25f, 0});
    hero = AddCharacter("Hero", {0, -0.5f, 0});
    other = AddCharacter("Other", {-3, 3, 0});
    AddWish(hero, W::Special, "Any seat");
    hero->textSatisfaction = "Lovely";
    gameClears = LevelContainer::OnGameClear.Subscribe([this] { ++clears; });
  }
  AreaController* area = nullptr;
  SeatController* seat = nullptr;
  CharacterController* hero = nullptr;
  CharacterController* other = nullptr;
  eng::Subscription gameClears;
  int clears = 0;
};

TEST_F(Clearing, LevelWithoutWishesIsClearedByTheFirstEvaluation) {
  // With no wishes left there is nothing unmet, so the first evaluation clears the level although
  // nobody is seated. The second evaluation must not raise the event again.
  level->requirements.clear();
  level->CheckAllRequirements();
  EXPECT_TRUE(gm->IsLevelComplete());
  EXPECT_EQ(clears, 1);
  level->CheckAllRequirements();
  EXPECT_EQ(clears, 1);
}

TEST_F(Clearing, ClearSequenceRunsInOrderOnRealTime) {
  Frames(1);  // every outline starts hidden when first run
  // The second round stops scaled time altogether. A wait measured in scaled time would then never
  // end, so passing both rounds shows that the sequence runs on unscaled time.
  for (float timeScale : {1.f, 0.f}) {
    SCOPED_TRACE(timeScale);
    // Both rounds use the same level, so the completion flag, the record of the win screen, the
    // counter, the hero's seat and its position are all put back. If the flag stayed set, the
    // second drop would not start the sequence.
    game::GameManagerTestAccess::SetLevelComplete(*gm, false);
    winScreen->shownAt.clear();
    clears = 0;
    if (SeatController* s = hero->SeatController().Get()) {
      s->RemoveCharacter();
      hero->SetSeatController(nullptr);
    }
    hero->transform().SetPosition({0, -0.5f, 0});
    world.time().timeScale = timeScale;
    // An open bubble and two outlines are set up beforehand, so that the sequence has something to
    // hide.
    other->ShowMessage("Still talking");
    hero->SetHighlight(true);
    seat->SetHighlight(true);
    // Drops the sounds collected so far, so the later check sees only those of the clearing drop.
    TakeSounds();
    double start = world.time().unscaledTime;

    eng::EventTestAccess::Raise(CharacterDragHandler::OnDragEnd, hero);
    EXPECT_TRUE(gm->IsLevelComplete());
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"Success", "Confetti", "Pop"}));
    EXPECT_EQ(hero->State(), CharacterController::ActionState::Celebrate);
    EXPECT_EQ(other->State(), CharacterController::ActionState::Celebrate);
    EXPECT_EQ(Bubble(hero), "Lovely");  // the reaction follows the celebration

    // The frames close in on two moments. After 0.9 s the bubbles and outlines are still there and
    // after 1.1 s they are gone; after 1.9 s the win screen is not up and after 2.1 s it is.
    // Checking 0.1 s to either side keeps frame rounding from deciding the result.
    Frames(9, 0.1f);  // 0.9 s
    EXPECT_EQ(Bubble(other), "Still talking");
    EXPECT_TRUE(Outlined(hero));
    Frames(2, 0.1f);  // 1.1 s: bubbles and outlines are gone
    EXPECT_EQ(Bubble(other), "");
    EXPECT_EQ(Bubble(hero), "");
    EXPECT_FALSE(Outlined(hero));
    EXPECT_FALSE(seat->isHighlighted);
    EXPECT_TRUE(winScreen->shownAt.empty());
    Frames(8, 0.1f);  // 1.9 s
    EXPECT_TRUE(winScreen->shownAt.empty());
    Frames(2, 0.1f);  // 2.1 s: the win flow has started
    ASSERT_EQ(winScreen->shownAt.size(), 1u);
    // The screen can only appear on a frame, and frames are 0.1 s apart, hence the tolerance of
    // one frame.
    EXPECT_NEAR(winScreen->shownAt[0] - start, 2.0, 0.1);

    // Later drops are still evaluated, but the level is not cleared again.
    eng::EventTestAccess::Raise(CharacterDragHandler::OnDragEnd, hero);
    // These 2.5 s are longer than the 2 s the win screen takes, so a second clear sequence would
    // have had time to show it again.
    Frames(25, 0.1f);
    EXPECT_EQ(clears, 1);
    EXPECT_EQ(winScreen->shownAt.size(), 1u);
  }
}

// ---- the kept board

// The level judges every drop on a board kept from the last evaluation. After every step of a game's
// worth of drops, picks, cancels, a passenger brought in, a taxi leaving and a changed wish, each wish
// is judged as a board made afresh judges it, and every area is complete exactly when it is full of
// happy passengers; no debug check of the kept board finds it stale.
class KeptBoardTest : public LevelFixture {
 protected:
  // Tests reach seats and wishes by number, so the order here matters. Taxi seat (r, c) is
  // seats[2r + c] and the bus follows as 4 to 6. The wishes of A to E are requirements 0 to 4 and
  // the latecomer's is 5.
  void SetUp() override {
    LevelFixture::SetUp();
    taxi = AddArea("Taxi");
    bus = AddArea("Bus", {6, 0, 0});
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 2; ++c) seats.push_back(AddSeat(taxi, r, c, {float(c), -float(r), 0}));
    for (int c = 0; c < 3; ++c) seats.push_back(AddSeat(bus, 0, c, {6 + float(c), 0, 0}));
    for (const char* name : {"A", "B", "C", "D", "E"})
      people.push_back(AddCharacter(name, {-6 + float(people.size()), 5, 0}));
    AddWish(people[0], W::NextTo).targetCharacters = {people[1]};
    AddWish(people[1], W::Special);
    AddWish(people[2], W::Alone);
    AddWish(people[3], W::NotNextTo).targetAreas = {taxi};
    AddWish(people[4], W::NextToAll).targetSeats = {seats[4], seats[5]};
    // F waits off the board until a set piece brings it in.
    latecomer = AddCharacter("F", {-1, 5, 0});
    latecomer->gameObject().SetActive(false);
    AddWish(latecomer, W::NextTo).targetCharacters = {people[3]};
    // This evaluation gives the level a board to keep before the first step. The listener is
    // attached only afterwards, so setting up adds nothing to the reports.
    level->CheckAllRequirements();
    completed = std::make_shared<std::vector<AreaController*>>();
    // The handler holds its own shared pointer to the list, so the list lives as long as the
    // handler does, whatever happens to the fixture's members.
    listen = LevelContainer::OnAreaCompleted.Subscribe(
        [c = completed](AreaController* a) { c->push_back(a); }, level);
  }

  // The lift is taken off along the character's own up direction, so its seat point falls exactly
  // on the seat, at distance zero. A neighbouring seat one unit away can't be chosen instead.
  void DropOn(CharacterController* c, SeatController* seat) {
    c->transform().SetPosition(seat->transform().position() -
                               c->transform().up() * SeatController::kSeatPointLift);
    level->OnCharacterDropped(c);
  }
  void Pick(CharacterController* c) {  // as the drag handler does at pick-up
    if (SeatController* seat = c->SeatController().Get()) {
      seat->RemoveCharacter();
      c->SetSeatController(nullptr);
    }
    level->OnCharacterDragStart(c);
  }
  // The spot is far from both vehicles, so the level finds no seat in reach and rejects the drop
  // by its usual path.
  void Cancel(CharacterController* c) {
    c->transform().SetPosition({-20, 20, 0});
    level->OnCharacterDropped(c);
  }

  // Works out the expected faces and completions from the wishes and seats as they stand, then
  // compares them with what the last evaluation left behind. The caller must empty the completion
  // list and evaluate once just before, or the counts below would be wrong.
  void ExpectFreshJudgements(const std::string& step) {
    SCOPED_TRACE(step);
    // Every wish sets its passenger's face in turn, so a passenger with two shows the later one's.
    std::map<CharacterController*, EmotionState> expected;
    for (const Requirement& r : level->requirements) {
      CharacterController* c = r.character.Get();
      // A passenger who is out of play or hidden is left out, so its face may keep an older
      // emotion without failing the test.
      if (!c || !level->IsInPlay(c) || !c->gameObject().activeInHierarchy()) continue;
      // A met wish gives Happy. An unmet one gives Angry on a seat and Neutral while standing.
      // Later wishes overwrite earlier ones in the map, in list order.
      expected[c] = level->IsRequirementSatisfied(r) ? EmotionState::Happy
                    : c->SeatController()            ? EmotionState::Angry
                                                     : EmotionState::Neutral;
    }
    for (const auto& [c, emotion] : expected) EXPECT_EQ(c->CurrentEmotion(), emotion) << c->gameObject().name;
    for (AreaController* a : {taxi, bus}) {
      bool full = true;
      for (const auto& s : a->seats)
        full = full && s->currentCharacter && s->currentCharacter->CurrentEmotion() == EmotionState::Happy;
      EXPECT_EQ(a->isCompleted, full) << a->areaName;
      // The list covers a single evaluation, so a complete area must appear exactly once. Two
      // entries would mean a double report, and one for an area that isn't full a false report.
      EXPECT_EQ(std::count(completed->begin(), completed->end(), a), full ? 1 : 0) << a->areaName;
    }
  }

  AreaController* taxi = nullptr;
  AreaController* bus = nullptr;
  std::vector<SeatController*> seats;  // taxi 0..3, bus 4..6
  std::vector<CharacterController*> people;
  CharacterController* latecomer = nullptr;
  std::shared_ptr<std::vector<AreaController*>> completed;
  eng::Subscription listen;
};

TEST_F(KeptBoardTest, JudgesAsAFreshBoardThroughDropsPicksCancelsAndSetPieces) {
  // The capture starts before the first step and is read once at the end, so one check covers the
  // whole sequence.
  eng::LogCapture log;
  using Step = std::function<void()>;
  CharacterController *a = people[0], *b = people[1], *c = people[2], *d = people[3], *e = people[4];
  // The steps build on each other, so moving or removing one changes the later ones. For example,
  // C's wish can complete the bus only because C, D and E already sit on 6, 4 and 5, with C's wish
  // to be alone the last one unmet.
  const std::vector<std::pair<std::string, Step>> steps = {
      {"A on taxi 0", [&] { DropOn(a, seats[0]); }},
      {"B beside A", [&] { DropOn(b, seats[1]); }},
      {"C into the same taxi", [&] { DropOn(c, seats[2]); }},
      {"C picked up", [&] { Pick(c); }},
      {"C cancelled", [&] { Cancel(c); }},
      {"C on the bus", [&] { DropOn(c, seats[6]); }},
      {"D on the bus", [&] { DropOn(d, seats[4]); }},
      {"E onto a taken seat: cancelled", [&] { DropOn(e, seats[4]); }},
      {"E on the bus", [&] { DropOn(e, seats[5]); }},
      {"C's wish becomes any seat: the bus is full and happy",
       [&] {
         // The wish is changed directly in the list, with no drop or pick to announce it, so the
         // evaluation has to notice the change by itself.
         level->requirements[2].wishType = W::Special;
         level->CheckAllRequirements();
         EXPECT_TRUE(bus->isCompleted);
       }},
      {"A picked up and put back",
       [&] {
         Pick(a);
         DropOn(a, seats[0]);
       }},
      {"the latecomer is brought in",
       [&] {
         latecomer->gameObject().SetActive(true);
         level->CheckAllRequirements();
       }},
      {"the latecomer sits", [&] { DropOn(latecomer, seats[3]); }},
      {"D moves to a taken taxi seat: cancelled",
       [&] {
         Pick(d);
         DropOn(d, seats[0]);
       }},
      {"a wish changes its target",
       [&] {
         // A sits in the taxi and E on the bus, so A's new wish is unmet at once, although nobody
         // has moved.
         level->requirements[0].targetCharacters = {e};
         level->CheckAllRequirements();
       }},
      {"a wish is added",
       [&] {
         // B now has two wishes. Being seated still satisfies the first, but A and the latecomer
         // share the taxi, so the later one fails and B must turn Angry.
         AddWish(b, W::Alone);
         level->CheckAllRequirements();
       }},
      {"the taxi leaves",
       [&] {
         // A, B and the latecomer sit on three of these seats at this point; seats[2] has been
         // free since C was picked up.
         level->TakeOutOfPlay({seats[0], seats[1], seats[2], seats[3]});
       }},
      {"D back on the bus, E moves along it",
       [&] {
         DropOn(d, seats[4]);
         Pick(e);
         DropOn(e, seats[5]);
       }},
  };
  for (const auto& [name, step] : steps) {
    step();
    // A step may already have evaluated the board and reported areas. Those reports are thrown
    // away, so only the evaluation on the next line is counted.
    completed->clear();
    level->CheckAllRequirements();  // the next evaluation, as the next drop makes it
    ExpectFreshJudgements(name);
  }
  EXPECT_FALSE(log.Contains("kept board missed", eng::LogLevel::Error));
}

}  // namespace
}  // namespace game::playtest
