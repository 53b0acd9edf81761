#include <gtest/gtest.h>

#include <thread>

#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"

using namespace eng;

namespace {

PointerEvent Ev(PointerEvent::Type type, Vec2 pos, int finger = 0, bool touch = false) {
  return PointerEvent{type, finger, pos, touch};
}
constexpr auto Down = PointerEvent::Type::Down;
constexpr auto Move = PointerEvent::Type::Move;
constexpr auto Up = PointerEvent::Type::Up;

struct Frame {
  bool down, held, up;
  int count;
};

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::Reset();
    world.AddSystem(&input);
  }
  void TearDown() override { Input::Reset(); }
  Frame Step() {
    world.Step(1.f / 60);
    return {Input::GetPointerDown(), Input::GetPointer(), Input::GetPointerUp(), Input::touchCount()};
  }
  World world;
  InputSystem input;
};

void ExpectFrame(const Frame& f, bool down, bool held, bool up, int count) {
  EXPECT_EQ(f.down, down);
  EXPECT_EQ(f.held, held);
  EXPECT_EQ(f.up, up);
  EXPECT_EQ(f.count, count);
}

}  // namespace

TEST_F(InputTest, PressAndReleaseQueuedTogetherAreSeenInTwoFrames) {
  Input::Queue(Ev(Down, {100, 200}));
  Input::Queue(Ev(Up, {110, 210}));
  ExpectFrame(Step(), true, true, false, 1);
  EXPECT_EQ(Input::pointerPosition(), Vec2(100, 200));
  ExpectFrame(Step(), false, false, true, 0);
  EXPECT_EQ(Input::pointerPosition(), Vec2(110, 210));
  ExpectFrame(Step(), false, false, false, 0);
}

TEST_F(InputTest, ReleaseAndPressAgainInOneFrameKeepsTheSecondPressForLater) {
  Input::Queue(Ev(Down, {1, 1}));
  ExpectFrame(Step(), true, true, false, 1);
  Input::Queue(Ev(Up, {1, 1}));
  Input::Queue(Ev(Down, {5, 5}));
  ExpectFrame(Step(), false, false, true, 0);
  ExpectFrame(Step(), true, true, false, 1);
  EXPECT_EQ(Input::pointerPosition(), Vec2(5, 5));
}

TEST_F(InputTest, EventsAfterAHeldBackReleaseWaitForTheNextFrame) {
  Input::Queue(Ev(Down, {10, 10}, 0, true));
  Input::Queue(Ev(Up, {10, 10}, 0, true));
  Input::Queue(Ev(Down, {50, 50}, 1, true));  // another finger, queued after the held-back release
  ExpectFrame(Step(), true, true, false, 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  // The first finger lifts and the second lands in the same frame: it becomes the primary pointer.
  ExpectFrame(Step(), true, true, true, 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 1);
  EXPECT_EQ(Input::pointerPosition(), Vec2(50, 50));
}

TEST_F(InputTest, TwoFingersCountAndTheFirstStaysPrimary) {
  Input::Queue(Ev(Down, {10, 20}, 3, true));
  Input::Queue(Ev(Down, {300, 400}, 7, true));
  ExpectFrame(Step(), true, true, false, 2);
  EXPECT_EQ(Input::pointerPosition(), Vec2(10, 20));

  Input::Queue(Ev(Move, {320, 420}, 7, true));  // the second finger moves: the pointer does not
  ExpectFrame(Step(), false, true, false, 2);
  EXPECT_EQ(Input::pointerPosition(), Vec2(10, 20));
  Touch second = Input::GetTouch(1);
  EXPECT_EQ(second.fingerId, 7);
  EXPECT_EQ(second.position, Vec2(320, 420));
  EXPECT_EQ(second.phase, Touch::Phase::Moved);
  EXPECT_EQ(Input::GetTouch(0).phase, Touch::Phase::Stationary);

  Input::Queue(Ev(Move, {15, 25}, 3, true));
  ExpectFrame(Step(), false, true, false, 2);
  EXPECT_EQ(Input::pointerPosition(), Vec2(15, 25));

  Input::Queue(Ev(Up, {16, 26}, 3, true));
  ExpectFrame(Step(), false, false, true, 1);
  // The remaining finger does not take over the press; a new finger would.
  ExpectFrame(Step(), false, false, false, 1);
  Vec2 p;
  EXPECT_TRUE(Input::FingerPosition(7, p));
  EXPECT_EQ(p, Vec2(320, 420));
  EXPECT_FALSE(Input::FingerPosition(3, p));
  Input::Queue(Ev(Down, {600, 700}, 8, true));
  ExpectFrame(Step(), true, true, false, 2);
  EXPECT_EQ(Input::pointerPosition(), Vec2(600, 700));
}

TEST_F(InputTest, MouseHoverMovesThePointerAndAHeldButtonCountsAsOneFinger) {
  Input::Queue(Ev(Move, {40, 40}));
  ExpectFrame(Step(), false, false, false, 0);
  EXPECT_EQ(Input::pointerPosition(), Vec2(40, 40));
  Input::Queue(Ev(Down, {40, 40}));
  Input::Queue(Ev(Move, {60, 80}));
  ExpectFrame(Step(), true, true, false, 1);
  EXPECT_EQ(Input::pointerPosition(), Vec2(60, 80));
  ExpectFrame(Step(), false, true, false, 1);  // held: no new transition
}

TEST_F(InputTest, EventsQueuedFromOtherThreadsAllArrive) {
  std::thread t([] {
    for (int i = 1; i <= 500; ++i) Input::Queue(Ev(Move, {float(i), 0}));
  });
  t.join();
  Step();
  EXPECT_EQ(Input::pointerPosition(), Vec2(500, 0));
}

// A touch an overlay took (an advertisement closed by its press) is nobody else's until it has lifted:
// neither its holding nor its release is seen, and the next touch is seen whole.
TEST_F(InputTest, AConsumedTouchIsUnseenUntilItLiftsAndTheNextOneIsSeen) {
  Input::Queue(Ev(Down, {10, 10}));
  ExpectFrame(Step(), true, true, false, 1);
  Input::ConsumePointer();
  EXPECT_FALSE(Input::GetPointerDown()) << "consumed within the frame it went down";
  EXPECT_FALSE(Input::GetPointer());
  ExpectFrame(Step(), false, false, false, 1);
  Input::Queue(Ev(Up, {10, 10}));
  ExpectFrame(Step(), false, false, false, 0);
  EXPECT_TRUE(Input::PointerConsumed()) << "the frame it lifted";
  ExpectFrame(Step(), false, false, false, 0);
  EXPECT_FALSE(Input::PointerConsumed());
  Input::Queue(Ev(Down, {20, 20}));
  ExpectFrame(Step(), true, true, false, 1);
  Input::Queue(Ev(Up, {20, 20}));
  ExpectFrame(Step(), false, false, true, 0);
}

namespace {

TEST_F(InputTest, ATouchMadeWhileASceneIsBuiltOverFramesPressesNothingUntilItLifts) {
  world.RegisterSceneInSteps("Game", [](World&) {
    SceneSteps steps;
    for (int i = 0; i < 2; ++i) steps.steps.push_back([](World&) {});
    return steps;
  });
  ASSERT_TRUE(world.LoadScene("Game"));
  Step();  // the first piece
  ASSERT_TRUE(world.SceneLoadUnderWay());
  Input::Queue(Ev(Down, {50, 50}, 0, true));
  ExpectFrame(Step(), false, false, false, 1);  // the old scene, on its way out, sees no press
  ASSERT_FALSE(world.SceneLoadUnderWay());      // the last piece and the switch ended that frame
  ExpectFrame(Step(), false, false, false, 1);  // nor does the new one, half a touch late
  Input::Queue(Ev(Up, {50, 50}, 0, true));
  ExpectFrame(Step(), false, false, false, 0);
  Input::Queue(Ev(Down, {60, 60}, 0, true));
  ExpectFrame(Step(), true, true, false, 1);  // the next touch is the new scene's
}

}  // namespace
