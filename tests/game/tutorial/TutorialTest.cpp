// The interactive tutorials in the real game scene: level 2's time-booster step a few seconds in,
// level 3's hint-booster step when less than 15 s remain, the dim that takes every tap except on the
// lifted control, the countdown paused while a step shows, and a step without a control.
#include <fstream>

#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/tutorial/Tutorials.hpp"
#include "tests/game/flow/FlowFixture.hpp"

using namespace flowtest;

namespace {

class TutorialFlow : public FlowFixture {
 protected:
  game::InteractiveTutorialManager* tutorials() const {
    return game::InteractiveTutorialManager::Instance.Get();
  }
  eng::Button* ButtonNamed(const std::string& name) const { return eng::FindButton(*world_, name); }
  // A finger press and release on the middle of a button, through the event system like a real tap.
  void PressOn(const std::string& name) {
    eng::Button* b = ButtonNamed(name);
    ASSERT_NE(b, nullptr) << name;
    eng::Rect r = b->gameObject().GetComponent<eng::RectTransform>()->ScreenRect();
    eng::Vec2 px{r.x + r.w / 2, r.y + r.h / 2};
    eng::Input::Queue({eng::PointerEvent::Type::Down, 0, px, false});
    world_->Step(kFrame);
    eng::Input::Queue({eng::PointerEvent::Type::Up, 0, px, false});
    world_->Step(kFrame);
  }
  // The player's level n as the game scene starts it (the level-started event carries n), and shown.
  void PlayLevel(int n) {
    LaunchAndStart();
    GoToLevel(n);  // saves the progress; the next start of the scene plays level n
    Restart();
    Run(game::GameManager::START_DELAY + 0.6f);  // the loading overlay is gone
    ASSERT_EQ(user()->CurrentLevel(), n);
  }
  void StartCountdown() {
    game::LevelContainer* level = gm()->CurrentLevelContainer.Get();
    ASSERT_NE(level, nullptr);
    Tap(level->activeCharacters.front().Get());
    ASSERT_TRUE(gm()->IsLevelStart());
  }
};

}  // namespace

TEST_F(TutorialFlow, LevelTwoTeachesTheTimeBoosterAndOnlyItsButtonAnswers) {
  PlayLevel(2);
  Run(4.f);  // past 5 s after the level-started event, which came 1.5 s before the level showed
  EXPECT_FALSE(tutorials()->IsRunning()) << "its button takes no press before the countdown runs";
  StartCountdown();
  Run(0.1f);
  ASSERT_TRUE(tutorials()->IsRunning());
  EXPECT_EQ(tutorials()->runningLevel, 2);
  const auto* step = tutorials()->CurrentStep();
  ASSERT_NE(step, nullptr);
  EXPECT_EQ(step->targetButton.Get(), ButtonNamed("timeBoosterButton"));
  EXPECT_TRUE(gm()->IsTimerPaused());
  const float paused = gm()->TimeLeft();
  Run(2.f);
  EXPECT_FLOAT_EQ(gm()->TimeLeft(), paused) << "the countdown waits for the tutorial";
  // The lifted button is drawn above the dim.
  eng::Canvas* lifted = ButtonNamed("timeBoosterButton")->gameObject().GetComponent<eng::Canvas>();
  ASSERT_NE(lifted, nullptr);
  EXPECT_TRUE(lifted->overrideSorting);
  EXPECT_TRUE(game::TutorialHighlighter::Instance->IsShown());

  // A tap elsewhere lands on the dim: nothing happens.
  const int hints = user()->BoosterHintCount();
  PressOn("hintBoosterButton");
  EXPECT_EQ(user()->BoosterHintCount(), hints);
  EXPECT_TRUE(tutorials()->IsRunning());

  // The tap on the lifted button does its job (a freeze) and ends this one-step tutorial.
  const int stock = user()->BoosterTimeCount();
  ASSERT_GT(stock, 0);
  PressOn("timeBoosterButton");
  EXPECT_EQ(user()->BoosterTimeCount(), stock - 1);
  EXPECT_TRUE(gm()->IsTimeFrozen());
  EXPECT_FALSE(tutorials()->IsRunning());
  EXPECT_FALSE(gm()->IsTimerPaused());
  EXPECT_FALSE(game::TutorialHighlighter::Instance->IsShown());
  EXPECT_FALSE(lifted->overrideSorting) << "the button goes back to its own layer";
  // Its run-time click action is gone for good: another press is just a booster press.
  PressOn("timeBoosterButton");
  EXPECT_FALSE(tutorials()->IsRunning());
}

TEST_F(TutorialFlow, LevelThreeWaitsForTheLastFifteenSecondsThenTeachesTheHint) {
  PlayLevel(3);
  StartCountdown();
  const float limit = gm()->TimeLeft();
  Run(limit - 16.f);
  EXPECT_FALSE(tutorials()->IsRunning()) << "not while 15 s or more remain";
  Run(1.2f);
  ASSERT_TRUE(tutorials()->IsRunning());
  EXPECT_EQ(tutorials()->runningLevel, 3);
  EXPECT_LT(gm()->TimeLeft(), 15.f);
  EXPECT_GT(gm()->TimeLeft(), 14.5f) << "it starts in the first frame below 15 s";
  EXPECT_EQ(tutorials()->CurrentStep()->targetButton.Get(), ButtonNamed("hintBoosterButton"));
  const float paused = gm()->TimeLeft();
  Run(3.f);
  EXPECT_FLOAT_EQ(gm()->TimeLeft(), paused);
  PressOn("hintBoosterButton");
  EXPECT_FALSE(tutorials()->IsRunning());
  Run(1.f);
  EXPECT_LT(gm()->TimeLeft(), paused) << "the countdown runs on";
}

TEST_F(TutorialFlow, AJumpFromLevelThreeToAnotherLevelEndsTheWatchForItsLastSeconds) {
  PlayLevel(3);
  Run(game::InteractiveTutorialManager::LEVEL3_MONITOR_DELAY);
  ASSERT_TRUE(tutorials()->isMonitoringLevel3Time);
  GoToLevel(2);  // the level navigation's jump, in the same scene
  StartCountdown();
  Run(gm()->TimeLeft() - 10.f);
  EXPECT_FALSE(tutorials()->IsRunning()) << "level 2's countdown is not level 3's";
  EXPECT_FALSE(tutorials()->isMonitoringLevel3Time);
}

TEST_F(TutorialFlow, AStepWithoutItsControlEndsTheTutorialWithAnErrorAndTheCountdownRuns) {
  PlayLevel(2);
  StartCountdown();
  eng::LogCapture capture;
  game::TutorialStepDef missing;
  missing.instructionText = "Tap the rocket!";
  missing.target = "rocketButton";
  tutorials()->StartTutorial(std::vector<game::TutorialStepDef>{missing});
  EXPECT_FALSE(tutorials()->IsRunning());
  EXPECT_FALSE(gm()->IsTimerPaused());
  bool logged = false;
  for (const auto& line : eng::Log::Captured())
    if (line.level == eng::LogLevel::Error && line.text.find("step 0") != std::string::npos) logged = true;
  EXPECT_TRUE(logged);

  // An empty list ends at once too.
  tutorials()->StartTutorial(std::vector<game::TutorialStepDef>{});
  EXPECT_FALSE(tutorials()->IsRunning());
  EXPECT_FALSE(gm()->IsTimerPaused());
}

TEST(TutorialFile, BrokenStepsAreRefusedWithTheirPath) {
  const std::string path = std::string(SEATMATES_SOURCE_DIR) + "/content/tutorials/tutorials.json";
  game::TutorialFile file;
  std::vector<game::LevelProblem> problems;
  ASSERT_TRUE(game::LoadTutorialFile(path, file, problems)) << game::FormatProblems(problems);
  EXPECT_EQ(file.level2.size(), 1u);
  EXPECT_EQ(file.level3.size(), 1u);

  const std::string broken = testing::TempDir() + "/tutorials_broken.json";
  std::ofstream(broken) << R"({"level2": [{"instructionText": "Hi", "target": "x", "fingerPosition": "Up"}],
                              "level4": []})";
  problems.clear();
  EXPECT_FALSE(game::LoadTutorialFile(broken, file, problems));
  const std::string text = game::FormatProblems(problems);
  EXPECT_NE(text.find("$.level2[0].fingerPosition: unknown finger position 'Up'"), std::string::npos) << text;
  EXPECT_NE(text.find("$.level4: unknown field 'level4'"), std::string::npos) << text;
  EXPECT_EQ(file.level2.size(), 1u) << "a refused file leaves the tutorials as they were";
}
