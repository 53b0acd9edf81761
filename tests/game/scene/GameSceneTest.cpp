// The game scene as a whole: start-up, the HUD, a won level going on to the next, and level files that
// are refused.
#include <algorithm>
#include <fstream>

#include "engine/core/Actions.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/flow/Loading.hpp"
#include "game/scene/GameActions.hpp"
#include "tests/game/flow/FlowFixture.hpp"

using namespace flowtest;
using game::GameManager;

namespace {

class GameScene : public FlowFixture {
 protected:
  // A copy of the authored levels in a folder of the test's own, with `broken` files replaced.
  void UseLevelCopy(const std::map<std::string, std::string>& broken,
                    const std::vector<std::string>& order = {}) {
    fs::path levels = dir_ / "levels";
    fs::create_directories(levels);
    for (const auto& e : fs::directory_iterator(eng::Content::Path("levels")))
      if (e.path().extension() == ".json") fs::copy_file(e.path(), levels / e.path().filename());
    for (const auto& [name, text] : broken) std::ofstream(levels / name) << text;
    if (!order.empty()) {
      std::ofstream out(levels / "order.json");
      out << "[";
      for (size_t i = 0; i < order.size(); ++i) out << (i ? "," : "") << '"' << order[i] << '"';
      out << "]";
    }
    config_.levelsDir = levels.string();
  }
  std::string NoticeText() const {
    std::string all;
    if (eng::GameObject* notice = Find("Notice"))
      for (eng::Text* t : notice->GetComponentsInChildren<eng::Text>()) all += t->text + "\n";
    return all;
  }
};

TEST_F(GameScene, StartsBehindTheLoadingOverlayAndShowsTheHud) {
  Launch();
  Run(kFrame);
  EXPECT_NE(Find("Loading"), nullptr);
  EXPECT_EQ(Find("HUD"), nullptr);
  EXPECT_EQ(PlayingLevelId(), "") << "the layout is created 1.5 s after start";
  Run(1.4f);
  EXPECT_EQ(PlayingLevelId(), "");
  Run(0.2f);
  EXPECT_EQ(PlayingLevelId(), "level01");
  EXPECT_NE(Find("HUD"), nullptr);
  EXPECT_EQ(Find("LevelText")->GetComponent<eng::Text>()->text, "Level 1");
  EXPECT_EQ(Find("CoinText"), nullptr) << "no coin counter on level 1";
  EXPECT_NE(Find("SettingsButton"), nullptr);
  Run(0.6f);
  EXPECT_EQ(Find("Loading"), nullptr);
}

TEST_F(GameScene, CoinCounterFromLevelTwoOn) {
  LaunchAndStart();
  GoToLevel(2);
  user()->AddCoin(120);
  gm()->UpdateCoinDisplay();
  ASSERT_NE(Find("CoinText"), nullptr);
  EXPECT_EQ(Find("CoinText")->GetComponent<eng::Text>()->text, std::to_string(user()->Coin()));
}

TEST_F(GameScene, AWonLevelSavesItsProgressAtOnceAndOpensTheWinScreen) {
  LaunchAndStart();
  gm()->PlayConfetti();
  EXPECT_NE(Find("Confetti"), nullptr);
  gm()->GameClear();
  Run(kFrame);
  EXPECT_EQ(user()->CurrentLevel(), 2);
  EXPECT_EQ(eng::Prefs::GetInt("LastLevelToLoad"), 2);
  EXPECT_EQ(eng::Prefs::GetInt("TotalLevelsCompleted"), 1);
  EXPECT_NE(Find("GameClear"), nullptr);
  Run(3);
  EXPECT_EQ(PlayingLevelId(), "level01") << "the next level waits for the claim";
}

TEST_F(GameScene, ARefusedLevelIsNamedOnANoticeAndTheOthersStillPlay) {
  UseLevelCopy({{"level02.json", "{ \"format\": 1, \"levelId\": "}});
  eng::LogCapture log;
  LaunchAndStart();
  std::string notice = NoticeText();
  EXPECT_NE(notice.find("level02.json"), std::string::npos) << notice;
  bool loggedError = false;
  for (const auto& l : log.Lines())
    loggedError |= l.level == eng::LogLevel::Error && l.text.find("level02.json") != std::string::npos;
  EXPECT_TRUE(loggedError);

  EXPECT_EQ(gm()->LevelCount(), int(AuthoredLevelIds().size()) - 1);
  EXPECT_EQ(PlayingLevelId(), "level01");
  eng::Button* ok = eng::FindButton(*world_, "NoticeOk");
  ASSERT_NE(ok, nullptr);
  ok->Click();
  Run(kFrame);
  EXPECT_EQ(Find("Notice"), nullptr);

  WinAndClaim();
  EXPECT_EQ(PlayingLevelId(), "level03") << "layout 2 is now the file after the refused one";
  EXPECT_EQ(Find("Notice"), nullptr) << "the same problems are shown once per run";
}

TEST_F(GameScene, WithNoPlayableLevelTheNoticeStaysAndNothingStarts) {
  UseLevelCopy({{"bad.json", "not json"}}, {"bad.json"});
  Launch();
  Run(3);
  EXPECT_EQ(gm(), nullptr);
  EXPECT_NE(NoticeText().find("bad.json"), std::string::npos);
  EXPECT_EQ(eng::FindButton(*world_, "NoticeOk"), nullptr);
  EXPECT_NE(Find("Notice"), nullptr);
}

}  // namespace

// The timer hangs from the HUD bar without covering any vehicle or seat of any level, on the reference
// screen shape and on a taller phone, and stays clear when it widens for "Time's up!".
TEST_F(GameScene, TimerLeavesEveryBoardUncovered) {
  const eng::Vec2 screens[] = {{1080, 1920}, {1080, 2340}};
  for (eng::Vec2 screen : screens) {
    eng::Screen::SetSize(static_cast<int>(screen.x), static_cast<int>(screen.y));
    LaunchAndStart();
    auto* cam = world_->FindObjectOfType<eng::Camera>();
    ASSERT_NE(cam, nullptr);
    for (int level = 2; level <= gm()->LevelCount(); ++level) {
      GoToLevel(level);
      eng::GameObject* group = Find("TimerGroup");
      ASSERT_NE(group, nullptr) << "timed level " << level;
      auto* timer = group->GetComponent<eng::RectTransform>();
      for (const char* text : {"", "Time's up!"}) {
        if (*text) Find("TimeText")->GetComponent<eng::Text>()->text = text;
        world_->Step(kFrame);
        float boardTop = -1e9f;
        game::LevelContainer* board = gm()->CurrentLevelContainer.Get();
        ASSERT_NE(board, nullptr);
        for (eng::SpriteRenderer* r : board->gameObject().GetComponentsInChildren<eng::SpriteRenderer>()) {
          eng::Rect b = r->WorldBounds();
          boardTop = std::max(boardTop, cam->WorldToScreenPoint({b.x, b.y + b.h, 0}).y);
        }
        EXPECT_GT(timer->ScreenRect().y, boardTop)
            << PlayingLevelId() << " on " << screen.x << "x" << screen.y << " showing \"" << text << "\"";
      }
    }
  }
}

namespace {
TEST_F(GameScene, NamedActionsAreRegisteredByTheGamesExplicitCall) {
  game::RegisterGameActions();
  LaunchAndStart();
  ASSERT_TRUE(eng::ActionRegistry::Has(*gm(), "HideLevelHUD"));
  eng::CallList{{"GameManager", "HideLevelHUD"}}.Invoke(*world_);
  EXPECT_EQ(Find("HUD"), nullptr);
  eng::CallList{{"GameManager", "ShowLevelHUD"}}.Invoke(*world_);
  EXPECT_NE(Find("HUD"), nullptr);
}
}  // namespace
