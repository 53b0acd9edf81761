// The countdown of a level in the real game scene: when it starts, how it is shown, freeze, pause and
// time out.
#include <cmath>
#include <limits>

#include "engine/core/Transform.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/flow/FeatureLinks.hpp"
#include "game/flow/Hud.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "tests/game/flow/FlowFixture.hpp"

using namespace flowtest;
using game::GameManager;
using game::Hud;

namespace {

// Null when no object of that name is found or it has no text. The tests use the result unchecked,
// so the timer must be on screen when they call this.
eng::Text* TimeText(eng::World& w) {
  eng::GameObject* go = w.Find("TimeText");
  return go ? go->GetComponent<eng::Text>() : nullptr;
}

// Stands in for the fail screen and only counts how often it is opened.
class FailScreenProbe : public game::FailScreen {
 public:
  int shown = 0;
  void Show() override { ++shown; }
  void Hide(std::function<void()> done) override {
    // Nothing is animated here, so the follow-up runs within the call; an empty one is allowed.
    if (done) done();
  }
};

class Countdown : public FlowFixture {
 protected:
  // Player level 2 (layout 2, 60 s), started and untouched.
  void StartTimedLevel() {
    LaunchAndStart();
    GoToLevel(2);
    ASSERT_EQ(PlayingLevelId(), "level02");
  }
  game::CharacterController* AnyCharacter() {
    // Needs a level in play with at least one active character, as front() on an empty list is
    // undefined.
    return gm()->CurrentLevelContainer->activeCharacters.front().Get();
  }
};

TEST_F(Countdown, WaitsForTheFirstTouchOnACharacterThenCountsDown) {
  StartTimedLevel();
  // Five seconds without a touch must cost nothing, which shows that the clock alone does not
  // start the countdown.
  Run(5);
  EXPECT_FALSE(gm()->IsLevelStart());
  EXPECT_FLOAT_EQ(gm()->TimeLeft(), 60.f);
  ASSERT_NE(Find("TimerGroup"), nullptr);
  EXPECT_EQ(TimeText(*world_)->text, "1:00");

  Tap(AnyCharacter());
  EXPECT_TRUE(gm()->IsLevelStart());
  Run(10);
  // Tap() steps two frames itself, so up to 2/60 s more than the ten seconds may be gone; the
  // tolerance covers it.
  EXPECT_NEAR(gm()->TimeLeft(), 50.f, 0.1f);
  EXPECT_EQ(TimeText(*world_)->text, Hud::FormatTime(gm()->TimeLeft()));
  EXPECT_FALSE(gm()->IsLevelComplete());
}

TEST_F(Countdown, FirstLevelIsUntimedByThePlayersLevelNumber) {
  LaunchAndStart();
  ASSERT_EQ(user()->CurrentLevel(), 1);
  EXPECT_TRUE(std::isinf(gm()->TimeLeft()));
  EXPECT_EQ(Find("TimerGroup"), nullptr) << "timer group hidden on an untimed level";
  // Even a started countdown changes nothing: infinity less any elapsed time is still infinity, so
  // it cannot run out.
  gm()->StartCountdown();
  Run(120);
  EXPECT_TRUE(std::isinf(gm()->TimeLeft()));
  EXPECT_FALSE(gm()->IsLevelComplete());

  // Layout 1 replayed at a later level number is timed by its own limit, which is "untimed" (-1) too;
  // layout 2 at player level 1 is untimed all the same.
  gm()->lastLevelToLoad = 2;
  gm()->StartLevel();
  EXPECT_EQ(PlayingLevelId(), "level02");
  EXPECT_TRUE(std::isinf(gm()->TimeLeft()));
}

TEST_F(Countdown, WarningStartsAtExactlyFifteenSeconds) {
  StartTimedLevel();
  eng::GameObject* warning = world_->Find("WarningEffect");
  EXPECT_EQ(warning, nullptr);
  eng::Text* text = TimeText(*world_);
  eng::Color normal = text->color;

  // Passing the time in directly lands exactly on either side of the limit, which counting down in
  // frames would not.
  gm()->UpdateTimer(15.01f);
  EXPECT_EQ(world_->Find("WarningEffect"), nullptr);
  EXPECT_EQ(text->color, normal);

  gm()->UpdateTimer(15.0f);
  EXPECT_NE(world_->Find("WarningEffect"), nullptr);
  EXPECT_EQ(text->color, Hud::WARNING_RED);
  EXPECT_EQ(text->text, "0:15");

  // The warning must also undo itself when the time goes back up, as it does when a lost level is
  // continued.
  gm()->UpdateTimer(15.01f);
  EXPECT_EQ(world_->Find("WarningEffect"), nullptr);
  EXPECT_EQ(text->color, normal);
}

TEST_F(Countdown, LowTimeTicksOncePerSecond) {
  StartTimedLevel();
  gm()->StartCountdown();
  gm()->timeLeft = 15.5f;
  eng::AudioEngine::ClearEvents();
  // Ends at about 15.05 s, still above the limit, so no tick is due yet.
  Run(0.45f);
  EXPECT_EQ(CountSfx(eng::AudioEngine::TakeEvents(), "ClockTick"), 0);
  // From 15.05 s down to 11.05 s the time passes 15, 14, 13 and 12: four ticks.
  Run(4.0f);  // crosses 15 s, then four more whole seconds minus a little
  EXPECT_EQ(CountSfx(eng::AudioEngine::TakeEvents(), "ClockTick"), 4);
  // The pulse grows the text and brings it back.
  eng::Text* text = TimeText(*world_);
  EXPECT_EQ(text->color, Hud::WARNING_RED);
}

TEST_F(Countdown, TimeOutPlaysFailureAndOpensTheFailScreenOneRealSecondLater) {
  StartTimedLevel();
  auto* probe = world_->CreateObject("FailProbe")->AddComponent<FailScreenProbe>();
  gm()->Features().failurePopup = probe;
  gm()->StartCountdown();
  gm()->timeLeft = 0.2f;
  eng::AudioEngine::ClearEvents();
  // The time runs out after about 0.2 s, so some 0.1 s of the delay is already spent when this
  // returns. The runs below therefore end about 0.9 s and 1.2 s after the time-out, on either side
  // of one second.
  Run(0.3f);
  EXPECT_TRUE(gm()->IsLevelComplete());
  EXPECT_EQ(TimeText(*world_)->text, "Time's up!");
  EXPECT_EQ(TimeText(*world_)->color, Hud::WARNING_RED);
  EXPECT_EQ(CountSfx(eng::AudioEngine::TakeEvents(), "Failure"), 1);

  world_->time().timeScale = 0;  // the delay is real time
  Run(0.8f);
  EXPECT_EQ(probe->shown, 0);
  Run(0.3f);
  EXPECT_EQ(probe->shown, 1);
}

TEST_F(Countdown, ALostLevelOpensTheFailScreenOneRealSecondAfterTheTimeOut) {
  StartTimedLevel();
  gm()->StartCountdown();
  gm()->timeLeft = 0.1f;
  // The two 0.2 cancel out, leaving a run of just the delay. The time-out comes 0.1 s into it, so
  // the screen is due 0.1 s after it ends, within the next run.
  Run(0.2f + GameManager::FAIL_SCREEN_DELAY - 0.2f);
  EXPECT_EQ(Find("GameFailed"), nullptr);
  Run(0.3f);
  EXPECT_NE(Find("GameFailed"), nullptr);
  EXPECT_EQ(user()->CurrentLevel(), 2) << "nothing advanced";
}

TEST_F(Countdown, FreezeHoldsTheDisplayAndTheHandThenCountingResumes) {
  StartTimedLevel();
  gm()->StartCountdown();
  gm()->timeLeft = 5.f;
  // One frame takes the time to about 4.98 s, which reads "0:04" because fractions are cut off.
  Run(kFrame);
  eng::GameObject* hand = Find("TimeHand");
  ASSERT_NE(hand, nullptr);
  gm()->StartTimeFreeze(30.f);
  float held = gm()->TimeLeft();
  float angle = hand->transform().localRotation();
  Run(29.f);
  EXPECT_EQ(gm()->TimeLeft(), held);
  EXPECT_EQ(TimeText(*world_)->text, "0:04");
  EXPECT_EQ(hand->transform().localRotation(), angle);
  EXPECT_NE(Find("FreezeEffect"), nullptr);
  // The freeze has 1 s left here, so about half a second of counting follows it, hence the bounds
  // of held - 1 and held.
  Run(1.5f);
  EXPECT_FALSE(gm()->IsTimeFrozen());
  EXPECT_EQ(Find("FreezeEffect"), nullptr);
  EXPECT_LT(gm()->TimeLeft(), held);
  EXPECT_GT(gm()->TimeLeft(), held - 1.f);
  EXPECT_LT(hand->transform().localRotation(), angle) << "the hand turns clockwise again";
}

TEST_F(Countdown, PauseStopsTheCountdownButNotAFreeze) {
  StartTimedLevel();
  gm()->StartCountdown();
  gm()->timeLeft = 40.f;
  gm()->PauseTimer();
  Run(3);
  EXPECT_EQ(gm()->TimeLeft(), 40.f);

  gm()->StartTimeFreeze(2.f);
  Run(2.5f);
  EXPECT_FALSE(gm()->IsTimeFrozen()) << "the freeze runs out while paused";
  Run(2);
  EXPECT_EQ(gm()->TimeLeft(), 40.f) << "still paused after the freeze";
  gm()->ResumeTimer();
  Run(2);
  // Only the 2 s after ResumeTimer() count; the 7.5 s spent paused cost nothing.
  EXPECT_NEAR(gm()->TimeLeft(), 38.f, 0.05f);
}

TEST_F(Countdown, TimerTextFormat) {
  StartTimedLevel();
  struct Case {
    float t;
    const char* text;
  } cases[] = {{125.7f, "2:05"}, {59.9f, "0:59"},     {600.f, "10:00"},     {60.f, "1:00"},
               {0.4f, "0:00"},   {0.f, "Time's up!"}, {-0.5f, "Time's up!"}};
  for (const Case& c : cases) {
    gm()->UpdateTimer(c.t);
    EXPECT_EQ(TimeText(*world_)->text, c.text) << c.t;
  }
  gm()->UpdateTimer(std::numeric_limits<float>::infinity());
  EXPECT_EQ(Find("TimerGroup"), nullptr);
}

TEST_F(Countdown, ContinueAfterAdGivesThirtySecondsAndAWhiteTimer) {
  StartTimedLevel();
  eng::Text* text = TimeText(*world_);
  // Taken before the time runs low, so the check after the continue compares with the timer's
  // resting colour.
  eng::Color normal = text->color;
  gm()->StartCountdown();
  gm()->timeLeft = 0.1f;
  gm()->Features().failurePopup = world_->CreateObject("FailProbe")->AddComponent<FailScreenProbe>();
  // Stops about 0.1 s after the time-out, so the level is continued before the fail screen's delay
  // has passed.
  Run(0.2f);
  ASSERT_TRUE(gm()->IsLevelComplete());
  gm()->ContinueGameAfterAd();
  EXPECT_FALSE(gm()->IsLevelComplete());
  EXPECT_NEAR(gm()->TimeLeft(), 30.f, 0.1f);
  EXPECT_EQ(text->color, normal);
  // The new time runs down without another touch or StartCountdown().
  Run(1);
  EXPECT_NEAR(gm()->TimeLeft(), 29.f, 0.2f);
}

}  // namespace
