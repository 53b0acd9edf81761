// The in-scene next-level transition waits for the win screen's hide animation, and never hangs when
// that animation is killed or the screen is destroyed.
#include "game/flow/FeatureLinks.hpp"
#include "tests/game/flow/FlowFixture.hpp"

using namespace flowtest;
using game::GameManager;

namespace {

// A win screen whose hide animation reports back only when told to (or never).
class SlowWinScreen : public game::WinScreen {
 public:
  std::function<void()> pending;
  void Show() override {}
  void Hide(std::function<void()> done) override {
    if (done) pending = std::move(done);
  }
};

class NextLevelTransition : public FlowFixture {
 protected:
  void SetUp() override {
    FlowFixture::SetUp();
    LaunchAndStart();
    screen = world_->CreateObject("SlowWin")->AddComponent<SlowWinScreen>();
    gm()->Features().winPopup = screen;
    gm()->RequestNextLevelFromPopup();
  }
  SlowWinScreen* screen = nullptr;
};

TEST_F(NextLevelTransition, WaitsForTheHideAnimationToReportBack) {
  Run(1.f);
  EXPECT_EQ(user()->CurrentLevel(), 1);
  ASSERT_TRUE(screen->pending);
  screen->pending();
  Run(2 * kFrame);
  EXPECT_EQ(user()->CurrentLevel(), 2);
  EXPECT_EQ(PlayingLevelId(), "level02");
}

TEST_F(NextLevelTransition, GoesOnWhenTheScreenIsDestroyedWhileHiding) {
  world_->Destroy(&screen->gameObject());
  Run(2 * kFrame);
  EXPECT_EQ(user()->CurrentLevel(), 2);
  EXPECT_EQ(PlayingLevelId(), "level02");
}

TEST_F(NextLevelTransition, GoesOnWhenTheHideAnimationNeverReports) {
  eng::LogCapture log;
  world_->time().timeScale = 0;  // the limit is real time
  Run(GameManager::HIDE_WAIT_LIMIT - 0.2f);
  EXPECT_EQ(user()->CurrentLevel(), 1);
  Run(0.4f);
  EXPECT_EQ(user()->CurrentLevel(), 2);
  EXPECT_EQ(PlayingLevelId(), "level02");
  bool warned = false;
  for (const auto& l : log.Lines()) warned |= l.level == eng::LogLevel::Warning;
  EXPECT_TRUE(warned);
}

}  // namespace
