// The first level's guided hint: what starts it, when the overlay comes, what ends it.
#include <cmath>

#include "app/Autoplay.hpp"
#include "engine/core/Transform.hpp"
#include "game/flow/FirstLevelGuide.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "game/puzzle/InputManager.hpp"
#include "game/puzzle/SeatController.hpp"
#include "tests/game/flow/FlowFixture.hpp"

using namespace flowtest;
using game::FirstLevelGuide;

namespace {

class Guide : public FlowFixture {
 public:
  FirstLevelGuide* guide() const {
    return dynamic_cast<FirstLevelGuide*>(gm()->Features().firstLevelHint.Get());
  }
  // Game seconds since the level started.
  float Since() const { return float(world_->time().time) - guide()->gameStartTime; }
  void RunTo(float t) {
    while (Since() < t - kFrame / 2) Run(kFrame);
  }
  bool OverlayUp() const { return gm()->tutorial && gm()->tutorial->activeInHierarchy(); }
  game::CharacterController* Character(size_t i) const {
    return gm()->CurrentLevelContainer->activeCharacters.at(i).Get();
  }
  // A finger down and up on an empty part of the board.
  void TapBoard() {
    eng::Input::Queue({eng::PointerEvent::Type::Down, 0, {20, 1100}, false});
    Run(kFrame);
    eng::Input::Queue({eng::PointerEvent::Type::Up, 0, {20, 1100}, false});
    Run(kFrame);
  }
  // Picks a passenger up, holds it for `hold` seconds off every seat, and lets go (it walks back).
  void Drag(float hold) {
    eng::Vec2 grab = app::GrabPoint(*Character(0));
    eng::Input::Queue({eng::PointerEvent::Type::Down, 0, grab, false});
    Run(kFrame);
    for (int i = 1; i <= 6; ++i) {
      eng::Input::Queue({eng::PointerEvent::Type::Move, 0, grab + eng::Vec2{0, 8.f * i}, false});
      Run(kFrame);
    }
    ASSERT_TRUE(game::InputManager::Instance->isDragging);
    Run(hold);
    eng::Input::Queue({eng::PointerEvent::Type::Up, 0, grab + eng::Vec2{0, 48}, false});
    Run(kFrame);
  }
  // The game second at which the sequence started (the passenger highlighted), run up to `limit`.
  float StartTime(float limit) {
    while (!guide()->tutorialSequenceStarted && Since() < limit) Run(kFrame);
    return Since();
  }
};

// Each trigger of the hint, alone: when it starts, in game seconds after the level start.
TEST_F(Guide, EachTriggerStartsTheHintAtItsMoment) {
  struct Case {
    const char* what;
    std::function<void(Guide&)> play;
    float startsAt;
  };
  const std::vector<Case> cases = {
      {"untouched: 3 s", [](Guide&) {}, 3},
      {"a drag that ends at 1 s: 2 s after it",
       [](Guide& g) {
         g.RunTo(0.85f);
         g.Drag(0);
       },
       3},
      {"a tap at 1 s and nothing after: 3 s after the touch",
       [](Guide& g) {
         g.RunTo(1);
         g.TapBoard();
       },
       4},
      {"a tap every 2 s: the 6 s fallback",
       [](Guide& g) {
         for (float t : {1.f, 3.f, 5.f}) {
           g.RunTo(t);
           g.TapBoard();
         }
       },
       6},
      {"a drag held from 1 s to 7 s: 2 s after the release",
       [](Guide& g) {
         g.RunTo(0.85f);
         g.Drag(6);
       },
       9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LaunchAndStart();
    ASSERT_NE(guide(), nullptr);
    c.play(*this);
    float started = StartTime(12);
    EXPECT_NEAR(started, c.startsAt, 0.15f);
    ASSERT_NE(guide()->highlightedCharacter.Get(), nullptr);
    EXPECT_FALSE(OverlayUp());
    RunTo(started + 2.9f);
    EXPECT_FALSE(OverlayUp());
    RunTo(started + 3.1f);
    EXPECT_TRUE(OverlayUp()) << "the overlay 3 s after the highlight";
  }
}

TEST_F(Guide, TheHighlightedPassengerShowsItsWishAndTheFirstTouchOnTheOverlayHidesItForGood) {
  LaunchAndStart();
  RunTo(3.1f);
  game::CharacterController* chosen = guide()->highlightedCharacter.Get();
  ASSERT_NE(chosen, nullptr);
  ASSERT_NE(chosen->characterMessage.Get(), nullptr);
  EXPECT_TRUE(chosen->characterMessage->isShown);
  EXPECT_EQ(chosen->SeatController().Get(), nullptr) << "a passenger still waiting for a seat";
  // A touch during the wait changes nothing.
  RunTo(4.5f);
  TapBoard();
  RunTo(6.1f);
  EXPECT_TRUE(OverlayUp());
  TapBoard();
  EXPECT_FALSE(OverlayUp());
  Run(10);
  EXPECT_FALSE(OverlayUp()) << "never again during this level";
  EXPECT_FALSE(guide()->tutorialRoutine);
}

TEST_F(Guide, WinningDuringTheWaitCancelsTheOverlay) {
  LaunchAndStart();
  RunTo(4);
  ASSERT_TRUE(guide()->tutorialSequenceStarted);
  eng::Ref<eng::GameObject> overlay = gm()->tutorial;
  gm()->GameClear();
  EXPECT_TRUE(guide()->tutorialShown);
  EXPECT_FALSE(guide()->tutorialRoutine);
  for (int i = 0; i < 240; ++i) {
    Run(kFrame);
    ASSERT_FALSE(overlay && overlay->activeSelf());
  }
}

TEST_F(Guide, FromLevelTwoOnNothingOfTheHintRuns) {
  LaunchAndStart();
  GoToLevel(2);
  Run(game::GameManager::START_DELAY + 0.2f);
  Run(8);
  EXPECT_FALSE(guide()->tutorialSequenceStarted);
  EXPECT_FALSE(OverlayUp());
}

}  // namespace
