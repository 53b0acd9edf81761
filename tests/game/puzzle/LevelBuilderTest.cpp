// The level template: the object tree, the container's lists, the wishes' links and the id index.
#include <gtest/gtest.h>

#include "engine/physics/Collider2D.hpp"
#include "game/puzzle/CharacterDragHandler.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "game/puzzle/CharacterTapHandler.hpp"
#include "game/puzzle/SpriteOutlineToggle.hpp"
#include "tests/game/puzzle/BoardFixture.hpp"

namespace game::testing {
namespace {

using eng::Vec3;
using LevelBuilderTest = BoardFixture;

// Order matters as much as content here: areas, seats and characters are compared by index with
// the order expected from the file. Sizes are asserted first because indexing a shorter list would
// read past its end.
TEST_F(LevelBuilderTest, ContainerListsAndWishesAreFilledFromTheFile) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  EXPECT_EQ(root->name, "tiny");
  ASSERT_TRUE(container);
  EXPECT_EQ(container->levelData.levelId, "tiny");
  EXPECT_EQ(container->levelData.backgroundMusic, "music_park");
  EXPECT_EQ(container->levelData.timeLimit, 90.f);

  ASSERT_EQ(container->activeAreas.size(), 3u);
  EXPECT_EQ(container->activeAreas[0], A("taxi"));
  EXPECT_EQ(container->activeAreas[2], A("empty"));
  EXPECT_EQ(A("taxi")->AreaName(), "Yellow taxi");
  // Seats run area by area, then row by row. The digits in an id are row and column, so t10 is row
  // 1, column 0, as its seatPosition confirms below.
  const char* seatOrder[] = {"t00", "t01", "t10", "t11", "p00", "p01"};
  ASSERT_EQ(container->activeSeats.size(), std::size(seatOrder));
  for (size_t i = 0; i < std::size(seatOrder); ++i) EXPECT_EQ(container->activeSeats[i], S(seatOrder[i]));
  ASSERT_EQ(A("park")->seats.size(), 2u);
  EXPECT_EQ(A("park")->seats[1], S("p01"));
  EXPECT_EQ(S("p01")->areaController, A("park"));
  EXPECT_EQ(S("t10")->seatPosition, (SeatPosition{1, 0}));

  // The inactive latecomer is listed too, although it has not woken yet.
  const char* characterOrder[] = {"a", "l", "m", "s", "late"};
  ASSERT_EQ(container->activeCharacters.size(), std::size(characterOrder));
  for (size_t i = 0; i < std::size(characterOrder); ++i)
    EXPECT_EQ(container->activeCharacters[i], C(characterOrder[i]));

  // The file names targets by id; here they must have become links to the built objects. The first
  // wish fills all three target lists, the second leaves its character list empty.
  ASSERT_EQ(container->requirements.size(), 2u);
  const Requirement& wish = container->requirements[0];
  EXPECT_EQ(wish.character, C("a"));
  EXPECT_EQ(wish.wishType, Requirement::WishType::NextTo);
  ASSERT_EQ(wish.targetCharacters.size(), 1u);
  EXPECT_EQ(wish.targetCharacters[0], C("l"));
  ASSERT_EQ(wish.targetSeats.size(), 1u);
  EXPECT_EQ(wish.targetSeats[0], S("t00"));
  ASSERT_EQ(wish.targetAreas.size(), 1u);
  EXPECT_EQ(wish.targetAreas[0], A("park"));
  EXPECT_EQ(wish.description, "Next to Leo, please");
  EXPECT_EQ(container->requirements[1].wishType, WishType::Alone);
  EXPECT_TRUE(container->requirements[1].targetCharacters.empty());
}

TEST_F(LevelBuilderTest, IdsMapBothWays) {
  ASSERT_TRUE(Build());
  const LevelIndex& index = ids->index;
  EXPECT_EQ(ids->levelId, "tiny");
  // A missing entry fails this round trip as well: the lookup would give null, and IdOf(null) is
  // an empty string, which never equals the id.
  for (const char* id : {"a", "l", "m", "s", "late"}) EXPECT_EQ(index.IdOf(index.Character(id)), id);
  for (const char* id : {"t00", "t01", "t10", "t11", "p00", "p01"}) EXPECT_EQ(index.IdOf(index.Seat(id)), id);
  for (const char* id : {"taxi", "park", "empty"}) EXPECT_EQ(index.IdOf(index.Area(id)), id);
  EXPECT_EQ(index.Character("nobody"), nullptr);
  EXPECT_EQ(index.Seat("a"), nullptr);  // ids name one kind only
  // The root is a live object but neither a character, seat nor area, so it has no id, and the
  // answer is an empty string rather than an error.
  EXPECT_EQ(index.IdOf(root), "");
  EXPECT_EQ(index.IdOf(nullptr), "");

  // The lookup after the destroy goes through a copy, so it tests the links themselves and does
  // not depend on the level's own index still being there.
  LevelIndex copy = index;
  world.Destroy(root);
  world.Step(kFrame);
  EXPECT_EQ(copy.Character("a"), nullptr);  // links read empty once the level is gone
}

TEST_F(LevelBuilderTest, BoardGeometryFollowsTheArtLayout) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  // Seats are placed relative to their area; the picture is centred half a unit above the spot.
  SeatController* seat = S("t10");
  // The taxi stands at (-2, 3) and this seat is offset by (-0.55, -1.05), which puts it at (-2.55,
  // 1.95) in the world.
  EXPECT_EQ(seat->transform().position(), Vec3(-2 - 0.55f, 3 - 1.05f, 0));
  eng::GameObject* picture = seat->gameObject().FindChild("Picture");
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->transform().localPosition(), Vec3(0, 0.5f, 0));
  EXPECT_EQ(picture->GetComponent<eng::SpriteRenderer>()->sprite->path, "art/board/seat.svg");
  EXPECT_TRUE(picture->GetComponent<SpriteOutlineToggle>());
  // The seat picture depends on the area: the park's seats use the bench, the taxi's the plain
  // seat.
  EXPECT_EQ(S("p00")->gameObject().FindChild("Picture")->GetComponent<eng::SpriteRenderer>()->sprite->path,
            "art/board/bench.svg");
  // An area carries its picture on its own object, unlike a seat, whose picture is a child that
  // can be shifted away from the spot.
  auto* taxiPicture = A("taxi")->gameObject().GetComponent<eng::SpriteRenderer>();
  ASSERT_TRUE(taxiPicture);
  EXPECT_EQ(taxiPicture->sprite->path, "art/board/taxi.svg");
  EXPECT_EQ(A("taxi")->transform().position(), Vec3(-2, 3, 0));

  // Every board sprite stays below the dragged character's lift.
  for (auto* sr : root->GetComponentsInChildren<eng::SpriteRenderer>(true)) EXPECT_LT(sr->sortingOrder, 100);
}

TEST_F(LevelBuilderTest, CharacterCarriesItsHitAreaInputAndBubble) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  CharacterController* leo = C("l");
  eng::GameObject& go = leo->gameObject();
  EXPECT_EQ(go.name, "Leo");
  EXPECT_TRUE(go.CompareTag("Character"));
  EXPECT_EQ(go.transform().position(), Vec3(2, -4, 0));
  EXPECT_TRUE(go.GetComponent<CharacterTapHandler>());
  EXPECT_TRUE(go.GetComponent<CharacterDragHandler>());
  // With Leo's origin at his feet, (2, -4), the three points place the top of the box between 1.2
  // and 1.4 units above it and its right edge at least 0.4 from the centre.
  auto* hit = go.GetComponent<eng::BoxCollider2D>();
  ASSERT_TRUE(hit);
  EXPECT_TRUE(hit->OverlapPoint({2, -4 + 0.05f}));    // the feet
  EXPECT_TRUE(hit->OverlapPoint({2.4f, -4 + 1.2f}));  // the top of the head
  EXPECT_FALSE(hit->OverlapPoint({2, -4 + 1.4f}));
  ASSERT_TRUE(leo->characterMessage);
  // The bubble must be a direct child of the character so that it moves along when he is dragged
  // or seated.
  EXPECT_EQ(&leo->characterMessage->transform().parent()->gameObject(), &go);
  EXPECT_EQ(leo->outlineToggles.size(), 3u);
  EXPECT_EQ(leo->statusSprites.size(), 2u);
  // Drawing order back to front: shoes, head, emoji, badge.
  EXPECT_LT(leo->spriteRenderers[1]->sortingOrder, leo->spriteRenderers[0]->sortingOrder);
  // Positions in spriteRenderers do not follow the drawing order: the head is entry 0 and the
  // shoes, drawn behind it, are entry 1.
  EXPECT_LT(leo->spriteRenderers[0]->sortingOrder, leo->emojiRenderer->sortingOrder);
  EXPECT_LT(leo->emojiRenderer->sortingOrder, leo->statusRenderer->sortingOrder);
}

// Until it wakes, the object bears its level id as its name; waking replaces that with the
// person's name, sets the Idle state and records the starting position.
TEST_F(LevelBuilderTest, InactiveCharacterWakesWhenReleased) {
  ASSERT_TRUE(Build());
  world.Step(kFrame);
  CharacterController* late = C("late");
  ASSERT_TRUE(late);
  EXPECT_FALSE(late->gameObject().activeSelf());
  EXPECT_EQ(late->gameObject().name, "late");  // not woken yet
  EXPECT_FALSE(late->Animator());              // taken at creation

  // The move has to come before activation, because the position held on waking becomes
  // OriginalPosition, the spot a cancelled drag returns a character to.
  late->transform().SetPosition({-1, -6, 0});
  late->gameObject().SetActive(true);
  world.Step(kFrame);
  EXPECT_EQ(late->gameObject().name, "Minh");
  EXPECT_EQ(late->State(), CharacterController::ActionState::Idle);
  EXPECT_EQ(late->OriginalPosition(), Vec3(-1, -6, 0));  // where it stood when it woke
}

}  // namespace
}  // namespace game::testing
