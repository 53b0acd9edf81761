// Areas and seats: adjacency, the completion test, the placement test, seating and highlights.
#include <gtest/gtest.h>

#include "engine/core/Log.hpp"
#include "game/puzzle/SpriteOutlineToggle.hpp"
#include "tests/game/puzzle/BoardFixture.hpp"

namespace game::testing {
namespace {

using BoardTest = BoardFixture;

using eng::Vec3;

bool OutlineOn(const SpriteOutlineToggle* t) {
  return t->spriteRenderer->material().IsKeywordEnabled(SpriteOutlineToggle::kOutlineKeyword);
}

TEST_F(BoardTest, AdjacencyIsTheFourNeighbourhoodWithinOneArea) {
  auto* areaA = world.CreateObject("A")->AddComponent<AreaController>();
  auto* areaB = world.CreateObject("B")->AddComponent<AreaController>();
  auto seat = [&](AreaController* area, int row, int col) {
    auto* s = world.CreateObject("seat")->AddComponent<SeatController>();
    s->areaController = area;
    s->seatPosition = {row, col};
    return s;
  };
  struct Case {
    int r1, c1;
    bool sameArea;
    int r2, c2;
    bool adjacent;
  };
  const Case cases[] = {
      {1, 2, true, 1, 3, true},  {1, 2, false, 1, 3, false},  // same cells, other area
      {1, 3, true, 1, 2, true},  {0, 0, true, 1, 0, true},
      {2, 0, true, 1, 0, true},  {0, 0, true, 1, 1, false},
      {0, 0, true, 0, 2, false}, {0, 0, true, 0, 0, false},  // diagonal, gap, same
      {3, -1, true, 3, 0, true}, {0, 0, false, 0, 1, false},
  };
  for (const Case& c : cases) {
    SeatController* first = seat(areaA, c.r1, c.c1);
    SeatController* second = seat(c.sameArea ? areaA : areaB, c.r2, c.c2);
    EXPECT_EQ(first->IsAdjacentTo(second), c.adjacent)
        << "(" << c.r1 << "," << c.c1 << ") vs (" << c.r2 << "," << c.c2 << ") same area " << c.sameArea;
    EXPECT_EQ(second->IsAdjacentTo(first), c.adjacent);
  }
  SeatController* alone = seat(areaA, 4, 4);
  EXPECT_FALSE(alone->IsAdjacentTo(alone));
  EXPECT_FALSE(alone->IsAdjacentTo(nullptr));
}

TEST_F(BoardTest, AreaIsCompleteOnlyWhenFullOfHappyOccupants) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  EXPECT_TRUE(A("empty")->AreAllCharactersSatisfied());  // no seats: passes at once

  AreaController* park = A("park");
  S("p00")->PlaceCharacter(C("a"));
  C("a")->SetEmotion(EmotionState::Happy);
  EXPECT_FALSE(park->AreAllCharactersSatisfied());  // one bench still free
  S("p01")->PlaceCharacter(C("l"));
  C("l")->SetEmotion(EmotionState::Angry);
  EXPECT_FALSE(park->AreAllCharactersSatisfied());
  C("l")->SetEmotion(EmotionState::Neutral);
  EXPECT_FALSE(park->AreAllCharactersSatisfied());
  EXPECT_FALSE(park->isCompleted);

  eng::LogCapture log;
  C("l")->SetEmotion(EmotionState::Happy);
  EXPECT_TRUE(park->AreAllCharactersSatisfied());
  EXPECT_TRUE(park->isCompleted);
  EXPECT_TRUE(log.Contains("Area 'Park' is complete: 2/2 seats filled"));

  // The flag is a cache: it answers until it is reset, then the seats decide again.
  C("l")->SetEmotion(EmotionState::Angry);
  EXPECT_TRUE(park->AreAllCharactersSatisfied());
  park->ResetCompletionState();
  EXPECT_FALSE(park->AreAllCharactersSatisfied());
}

TEST_F(BoardTest, PlacementAcceptsSeatPointsWithinTheCaptureRadiusInclusive) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  SeatController* bench = S("p00");  // at (2.5, 2.5, 0)
  ASSERT_EQ(bench->transform().position(), Vec3(2.5f, 2.5f, 0));
  struct Case {
    Vec3 seatPointOffset;  // from the bench
    float rotation;        // the character's, degrees
    bool accepted;
  };
  const Case cases[] = {
      {{0, -0.75f, 0}, 0, true},    {{0.75f, 0, 0}, 0, true},     {{0, 0, 0.75f}, 0, true},  // depth counts
      {{0, -0.7501f, 0}, 0, false}, {{-0.7501f, 0, 0}, 0, false}, {{0, 0, 0}, 0, true},
      {{0.7f, 0, 0}, 90, true},  // seat point lies along the character's own up direction
  };
  CharacterController* ana = C("a");
  for (const Case& c : cases) {
    bench->currentCharacter.Reset();
    ana->transform().SetRotation(c.rotation);
    Vec3 lift = ana->transform().up() * SeatController::kSeatPointLift;
    ana->transform().SetPosition(bench->transform().position() + c.seatPointOffset - lift);
    EXPECT_EQ(bench->IsPlacementValid(ana), c.accepted)
        << c.seatPointOffset.x << "," << c.seatPointOffset.y << "," << c.seatPointOffset.z << " rot "
        << c.rotation;
    EXPECT_EQ(bench->currentCharacter == ana, c.accepted);  // a pass records the occupant
  }
  // Occupied: rejected even when the seat point is right on the seat, and the occupant stays.
  ana->transform().SetRotation(0);
  bench->currentCharacter = C("m");
  ana->transform().SetPosition(bench->transform().position() - Vec3(0, SeatController::kSeatPointLift, 0));
  EXPECT_FALSE(bench->IsPlacementValid(ana));
  EXPECT_EQ(bench->currentCharacter, C("m"));
}

TEST_F(BoardTest, PlaceCharacterPutsTheCharacterOnTheSpotAndLinksBothWays) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  SeatController* seat = S("t11");
  seat->transform().SetLocalPosition({0.55f, -1.05f, 0.375f});  // a spot with depth
  CharacterController* ana = C("a");
  eng::GameObject* parentBefore =
      ana->transform().parent() ? &ana->transform().parent()->gameObject() : nullptr;
  seat->PlaceCharacter(ana);
  EXPECT_EQ(ana->transform().position(), seat->transform().position());
  EXPECT_EQ(ana->transform().position().z, 0.375f);
  EXPECT_EQ(seat->currentCharacter, ana);
  EXPECT_EQ(ana->SeatController(), seat);
  EXPECT_EQ(ana->State(), CharacterController::ActionState::Seat);
  EXPECT_EQ(ana->Animator()->lastTrigger(), "Seat");
  EXPECT_EQ(&ana->transform().parent()->gameObject(), parentBefore);    // not re-parented
  EXPECT_EQ(&seat->SeatTransform().gameObject(), &seat->gameObject());  // remembered fallback
  EXPECT_EQ(seat->seatTransform.Get(), &seat->gameObject());

  // An explicit spot wins over the seat's own position.
  SeatController* other = S("t00");
  eng::GameObject* spot = world.CreateObject("Spot", &other->gameObject());
  spot->transform().SetLocalPosition({0.25f, 0.5f, 0});
  other->seatTransform = spot;
  seat->RemoveCharacter();
  EXPECT_FALSE(seat->currentCharacter);
  other->PlaceCharacter(ana);
  EXPECT_EQ(ana->transform().position(), spot->transform().position());
}

TEST_F(BoardTest, SeatHighlightGathersItsOutlinesOnceAndSkipsRepeats) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  SeatController* seat = S("t00");
  auto gathered = seat->gameObject().GetComponentsInChildren<SpriteOutlineToggle>();
  ASSERT_EQ(gathered.size(), 1u);  // the seat picture's
  SpriteOutlineToggle* picture = gathered[0];
  EXPECT_FALSE(OutlineOn(picture));  // outlines start hidden
  EXPECT_TRUE(seat->outlineToggles.empty());

  // An inactive descendant is not gathered.
  eng::GameObject* hidden = world.CreateObject("Hidden", &seat->gameObject());
  hidden->AddComponent<eng::SpriteRenderer>();
  auto* hiddenToggle = hidden->AddComponent<SpriteOutlineToggle>();
  hidden->SetActive(false);

  seat->SetHighlight(true);
  EXPECT_TRUE(seat->isHighlighted);
  EXPECT_TRUE(OutlineOn(picture));
  ASSERT_EQ(seat->outlineToggles.size(), 1u);
  EXPECT_EQ(seat->outlineToggles[0], picture);

  // A repeat touches nothing: the keyword switched off behind its back stays off.
  picture->spriteRenderer->material().DisableKeyword(SpriteOutlineToggle::kOutlineKeyword);
  seat->SetHighlight(true);
  EXPECT_FALSE(OutlineOn(picture));

  // Later changes use the gathered list only.
  hidden->SetActive(true);
  hiddenToggle->SetOutline(true);
  seat->SetHighlight(false);
  EXPECT_FALSE(seat->isHighlighted);
  EXPECT_TRUE(OutlineOn(hiddenToggle));
  seat->SetHighlight(true);
  EXPECT_TRUE(OutlineOn(picture));
  EXPECT_EQ(seat->outlineToggles.size(), 1u);
}

}  // namespace
}  // namespace game::testing
