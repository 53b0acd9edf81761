// Touch input through the real frame loop: taps, the tap/drag thresholds, pick-up and release, drawing
// orders while dragged, and touches on on-screen controls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/Haptics.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/player/UserManager.hpp"
#include "tests/game/puzzle/LevelContainerFixture.hpp"

namespace game::playtest {
namespace {

using W = Requirement::WishType;

// Drives the level with queued pointer events: a test queues a press, move or release in pixels,
// steps the world so InputManager sees it, then reads back bubbles, outlines, drag state and
// sounds. Ann stands at the origin, Bob at (-3, 3) and the one seat is at (3, 0), so a press on
// one cannot hit another. The two wishes name each other's character, which is why both characters
// are created first. The base SetUp must run before all of this because it creates the level and
// clears the input queue and the static dragging handler.
class TouchInput : public LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    input = world.CreateObject("InputManager")->AddComponent<InputManager>();
    area = AddArea("A");
    seat = AddSeat(area, 0, 0, {3, 0, 0});
    ann = AddCharacter("Ann", {0, 0, 0});
    bob = AddCharacter("Bob", {-3, 3, 0});
    AddWish(ann, W::NotNextTo, "Ann's wish").targetCharacters = {bob};
    AddWish(bob, W::NextTo, "Bob's wish").targetCharacters = {ann};
    Frames(1);
    TakeSounds();
  }
  // Passing true includes inactive children, so the hidden badge's order is reported along with
  // the three body parts.
  std::vector<int> Orders(const CharacterController* c) const {
    std::vector<int> out;
    for (auto* s : c->gameObject().GetComponentsInChildren<eng::SpriteRenderer>(true))
      out.push_back(s->sortingOrder);
    return out;
  }
  // The drag is recorded in two places, the static handler and InputManager, and both must agree
  // before a drag counts as running.
  bool Dragging(const CharacterController* c) const {
    CharacterDragHandler* h = CharacterDragHandler::draggingHandler.Get();
    return h && h->characterController.Get() == c && input->isDragging;
  }
  InputManager* input = nullptr;
  AreaController* area = nullptr;
  SeatController* seat = nullptr;
  CharacterController* ann = nullptr;
  CharacterController* bob = nullptr;
};

TEST_F(TouchInput, QuickTapOpensTheWishAndStartsTheCountdown) {
  EXPECT_EQ(InputManager::Instance.Get(), input);
  Down(Pixel({0.1f, 0.1f, 0}));
  Frames(1);
  EXPECT_EQ(Bubble(ann), "Ann's wish");
  EXPECT_TRUE(Outlined(ann));
  EXPECT_TRUE(level->hasFirstInteractionOccurred);
  EXPECT_TRUE(gm->IsLevelStart());
  EXPECT_TRUE(gm->HasUserTouchedScreen());
  EXPECT_EQ(hints->calls, (std::vector<std::string>{"Tapped Ann"}));
  EXPECT_TRUE(input->isOnTap);

  // Ten frames at 1/60 s come to about 0.17 s, longer than the 0.1 s hold threshold, so a press
  // that outlived its release would show up here as a drag.
  Up(Pixel({0.1f, 0.1f, 0}));
  Frames(10);
  EXPECT_FALSE(input->isOnTap);
  EXPECT_FALSE(input->isDragging);
  EXPECT_FALSE(CharacterDragHandler::draggingHandler);
  EXPECT_EQ(ann->State(), CharacterController::ActionState::Idle);
  EXPECT_EQ(ann->transform().position(), (eng::Vec3{0, 0, 0}));
  EXPECT_TRUE(TakeSounds().empty());

  // Tapping another character moves the outline and the bubble over to it.
  Down(Pixel({-3, 3, 0}));
  Frames(1);
  Up(Pixel({-3, 3, 0}));
  Frames(1);
  EXPECT_FALSE(Outlined(ann));
  EXPECT_TRUE(Outlined(bob));
  EXPECT_EQ(Bubble(ann), "");
  EXPECT_EQ(Bubble(bob), "Bob's wish");
}

TEST_F(TouchInput, TapOnEmptySpaceClearsTheBoardAndStartsNoCountdown) {
  // Bubble and outline are set directly rather than by a tap, so the first-interaction flag is
  // still false and only the empty tap could change it.
  ann->ShowMessage("Ann's wish");
  ann->SetHighlight(true);
  Down(Pixel({-6, -6, 0}));
  Frames(1);
  Up(Pixel({-6, -6, 0}));
  Frames(1);
  EXPECT_FALSE(gm->IsLevelStart());
  EXPECT_FALSE(level->hasFirstInteractionOccurred);
  EXPECT_TRUE(gm->HasUserTouchedScreen());
  EXPECT_EQ(hints->calls, (std::vector<std::string>{"Outside"}));
  EXPECT_EQ(Bubble(ann), "");
  EXPECT_FALSE(Outlined(ann));
}

// Each case presses on Ann for one frame, then lets two longer frames pass with the move queued
// between them. Time and distance are tested apart: 0.05 + 0.06 = 0.11 s picks her up without
// movement, while 11 pixels do so after only 0.04 s. Both limits must be exceeded, not just met,
// as the 10-pixel case shows for distance.
TEST_F(TouchInput, PressTurnsIntoADragOnlyPastEitherThreshold) {
  struct Case {
    const char* name;
    float firstStep;  // seconds after the press frame
    float moveX;      // pixels moved before the second step
    float secondStep;
    bool picked;
  };
  const Case cases[] = {
      {"held still just over 0.1 s", 0.05f, 0, 0.06f, true},
      {"held still 0.08 s", 0.04f, 0, 0.04f, false},
      {"11 pixels within 0.05 s", 0.02f, 11, 0.02f, true},
      {"exactly 10 pixels", 0.02f, 10, 0.02f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Vec2 at = Pixel({0, 0, 0});
    Down(at);
    Frames(1);
    Frames(1, c.firstStep);
    // Only x changes, so the distance from the press is exactly moveX pixels.
    Move({at.x + c.moveX, at.y});
    Frames(1, c.secondStep);
    EXPECT_EQ(Dragging(ann), c.picked);
    EXPECT_EQ(ann->State() == CharacterController::ActionState::Drag, c.picked);
    EXPECT_EQ(input->draggingCharacter.Get() == ann, c.picked);
    std::vector<std::string> expected;
    if (c.picked) expected = {"Pick"};
    // Taking the sounds here also empties the list, so the check after the release sees only what
    // the release played.
    EXPECT_EQ(TakeSounds(), expected);

    Up({at.x + c.moveX, at.y});
    Frames(1);
    EXPECT_FALSE(input->isDragging);
    EXPECT_FALSE(CharacterDragHandler::draggingHandler);
    // Released near where it stood, far from the seat: back to its creation spot, waiting.
    EXPECT_EQ(ann->transform().position(), (eng::Vec3{0, 0, 0}));
    EXPECT_EQ(TakeSounds(), c.picked ? std::vector<std::string>{"Cancel"} : std::vector<std::string>{});
    // Every case starts from the same resting state; otherwise a leftover action or press would
    // carry into the next one.
    ann->Idle();
    input->ResetInputState();
  }
}

TEST_F(TouchInput, CharacterPickedFromASeatFreesItAndIsTakenBackThere) {
  Seat(ann, seat);
  eng::Vec2 at = Pixel({3, 0, 0});
  Down(at);
  Frames(1);
  Frames(1, 0.11f);
  ASSERT_TRUE(Dragging(ann));
  EXPECT_FALSE(seat->currentCharacter);  // free from the moment of pick-up
  EXPECT_FALSE(ann->SeatController());
  Frames(30);  // held still: the character rises 0.4 above the finger, its seat still in reach
  EXPECT_NEAR(ann->transform().position().y, 0.4f, 1e-3f);
  EXPECT_EQ(level->currentlyHighlightedSeat.Get(), seat);
  EXPECT_TRUE(seat->isHighlighted);
  // Drops the pick-up sound so that the drop is checked against its own sound alone.
  TakeSounds();

  Up(at);
  Frames(1);
  EXPECT_EQ(seat->currentCharacter.Get(), ann);
  EXPECT_EQ(ann->SeatController().Get(), seat);
  EXPECT_EQ(ann->transform().position(), (eng::Vec3{3, 0, 0}));
  EXPECT_FALSE(seat->isHighlighted);
  EXPECT_FALSE(level->currentlyHighlightedSeat);
  EXPECT_EQ(ann->CurrentEmotion(), EmotionState::Happy);  // Bob is not beside it
  EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"Pop"}));

  // Picked up again and dropped in empty space: the seat stays empty, Ann goes back to its start.
  Down(at);
  Frames(1);
  Frames(1, 0.11f);
  // The finger jumps to x = -2 and then slides from y = 0 to y = -4 over 30 frames (i / 29 reaches
  // 1 on the last). That ends more than 6 units from the seat, and the highlight must already be
  // gone before the release.
  for (int i = 0; i < 30; ++i) {
    Move(Pixel({-2.f, -4.f * float(i) / 29.f, 0}));
    Frames(1);
  }
  EXPECT_FALSE(seat->isHighlighted);
  Up(Pixel({-2, -4, 0}));
  Frames(1);
  EXPECT_FALSE(seat->currentCharacter);
  EXPECT_EQ(ann->transform().position(), ann->OriginalPosition());
  EXPECT_EQ(ann->CurrentEmotion(), EmotionState::Neutral);
  EXPECT_EQ(Bubble(ann), "Ann's wish");
  EXPECT_EQ(hints->calls.back(), "Cancelled Ann");
}

TEST_F(TouchInput, DraggedSpritesDrawAboveTheBoardAndGetTheirOrdersBack) {
  const std::vector<int> own = Orders(ann);
  ASSERT_EQ(own, (std::vector<int>{20, 21, 22, 23}));  // the hidden badge counts too
  // The refused drop comes first because it returns Ann to the origin, where the next pass presses
  // again. An accepted drop leaves her on the seat.
  for (bool accepted : {false, true}) {
    SCOPED_TRACE(accepted);
    Down(Pixel({0, 0, 0}));
    Frames(1);
    Frames(1, 0.11f);
    ASSERT_TRUE(Dragging(ann));
    EXPECT_EQ(Orders(ann), (std::vector<int>{100, 101, 102, 103}));
    EXPECT_EQ(Orders(bob), own);
    // (1, 0) is 2 units from the seat and gets refused. (3, -0.5) makes up for the 0.4 rise above
    // the finger, bringing Ann to about (3, -0.1), next to the seat.
    eng::Vec3 target = accepted ? eng::Vec3{3, -0.5f, 0} : eng::Vec3{1, 0, 0};
    // Forty frames, about 0.67 s, give the character time to catch up with the finger before it
    // lifts.
    for (int i = 0; i < 40; ++i) {
      Move(Pixel(target));
      Frames(1);
    }
    Up(Pixel(target));
    Frames(1);
    EXPECT_EQ(seat->currentCharacter.Get() == ann, accepted);
    EXPECT_EQ(Orders(ann), own);
  }
}

// A tap ticks once, on the press, while a held press ticks three times: press, pick-up and
// release. The count is the same when the held press finds no character.
TEST_F(TouchInput, PressPickUpAndReleaseEachTick) {
  world.CreateObject("UserManager")->AddComponent<UserManager>()->SetVibrate(true);
  struct Case {
    const char* name;
    eng::Vec3 at;
    bool held;  // held past the tap threshold before the release
    size_t ticks;
  };
  const Case cases[] = {
      {"tap on a character", {0, 0, 0}, false, 1},
      {"tap on empty space", {-6, -6, 0}, false, 1},
      {"drag of a character", {0, 0, 0}, true, 3},
      {"drag that picks up nothing", {-6, -6, 0}, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the record so that ticks from an earlier case are not counted in this one.
    eng::Haptics::TakePlayed();
    Down(Pixel(c.at));
    Frames(1);
    if (c.held) Frames(1, 0.11f);
    Up(Pixel(c.at));
    Frames(1);
    EXPECT_EQ(eng::Haptics::TakePlayed(),
              std::vector<eng::HapticPreset>(c.ticks, eng::HapticPreset::Selection));
    EXPECT_FALSE(input->isDragging);
    ann->Idle();
  }
}

// A button at the bottom of the screen, far from the board's characters.
class TouchInputWithControls : public TouchInput {
 protected:
  // Checks its own layout before any test runs: the button's pixel must count as UI and Ann's must
  // not, or the tests below would pass or fail for the wrong reason.
  void SetUp() override {
    TouchInput::SetUp();
    eng::UiFactory::MakeEventSystem(world);
    eng::GameObject* canvas = eng::UiFactory::MakeCanvas(world, "HUD", 10);
    eng::Button* button = eng::UiFactory::MakeButton(canvas, "Pause", "", {});
    button->gameObject().GetComponent<eng::RectTransform>()->Place({0.5f, 0.05f}, {0, 0}, {400, 140});
    Frames(1);
    ASSERT_TRUE(eng::EventSystem::IsPointerOverUI(buttonPixel));
    ASSERT_FALSE(eng::EventSystem::IsPointerOverUI(Pixel({0, 0, 0})));
  }
  // In world units this is (0, -6.8), well below Ann at the origin.
  const eng::Vec2 buttonPixel{400, 120};
};

TEST_F(TouchInputWithControls, SecondFingerIsIgnoredWhileTheFirstRestsOnAButton) {
  Down(buttonPixel, 1, true);
  Frames(1);
  Down(Pixel({0, 0, 0}), 2, true);
  Frames(1);
  // Moves about 141 pixels and then stays down for 10 frames, past both drag thresholds, so only
  // the finger on the button can be what keeps Ann in place.
  Move(Pixel({1, 1, 0}), 2, true);
  Frames(10);
  EXPECT_EQ(Bubble(ann), "");
  EXPECT_FALSE(level->hasFirstInteractionOccurred);
  EXPECT_FALSE(CharacterDragHandler::draggingHandler);
  EXPECT_EQ(ann->transform().position(), (eng::Vec3{0, 0, 0}));
  EXPECT_FALSE(gm->HasUserTouchedScreen());
  Up(Pixel({1, 1, 0}), 2, true);
  Up(buttonPixel, 1, true);
  Frames(2);

  // Once every finger has lifted, the board answers again.
  Down(Pixel({0, 0, 0}), 3, true);
  Frames(1);
  EXPECT_EQ(Bubble(ann), "Ann's wish");
}

TEST_F(TouchInputWithControls, RunningDragIsNotStoppedByAFingerOnAButton) {
  Down(Pixel({0, 0, 0}), 1, true);
  Frames(1);
  Frames(1, 0.11f);
  ASSERT_TRUE(Dragging(ann));
  // This finger is never lifted, so the drop at the end has to succeed while the button is still
  // held.
  Down(buttonPixel, 2, true);
  Frames(1);
  for (int i = 0; i < 40; ++i) {
    Move(Pixel({3, -0.5f, 0}), 1, true);
    Frames(1);
  }
  Up(Pixel({3, -0.5f, 0}), 1, true);
  Frames(1);
  EXPECT_EQ(seat->currentCharacter.Get(), ann);
  EXPECT_FALSE(input->isDragging);
}

}  // namespace
}  // namespace game::playtest
