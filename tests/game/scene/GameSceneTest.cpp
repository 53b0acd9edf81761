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
#include "game/scene/GameState.hpp"
#include "tests/game/flow/FlowFixture.hpp"
#include "tests/support/EventTestAccess.hpp"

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
      if (e.path().extension() == ".json")
        fs::copy_file(e.path(), levels / e.path().filename(), fs::copy_options::overwrite_existing);
    for (const auto& [name, text] : broken) std::ofstream(levels / name) << text;
    if (!order.empty()) {
      std::ofstream out(levels / "order.json");
      out << "[";
      for (size_t i = 0; i < order.size(); ++i) out << (i ? "," : "") << '"' << order[i] << '"';
      out << "]";
    }
    config_.levelsDir = levels.string();
  }
  // Lets the worker's check of the level files end and its findings reach the screen.
  void WaitForLevelChecks() {
    Run(1);  // the check starts once the loading cover is gone
    gm()->levelContainers.WaitForCheck();
    Run(kFrame);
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

// Coins landing one after another (a win's or a reward's flight, a frame or two apart) each pop the counter,
// and it settles back to its own size: a pop that starts while the last is under way does not grow from
// that one's enlarged size (the count grew out of its pill, over the reward button and the level pill).
TEST_F(GameScene, TheCoinCounterSettlesToItsOwnSizeAfterCoinsLandInQuickSuccession) {
  LaunchAndStart();
  GoToLevel(4);  // no tutorial holds the game's time
  eng::GameObject* counter = Find("CoinText");
  ASSERT_NE(counter, nullptr);
  Run(2.f);  // the level's first show of the count has popped
  const eng::Vec3 rest = counter->transform().localScale();
  float largest = 0;
  for (int landed = 1; landed <= 10; ++landed) {
    user()->AddCoin(15);
    gm()->UpdateCoinDisplay();
    Run(2 * kFrame);
    largest = std::max(largest, counter->transform().localScale().x);
  }
  Run(0.5f);
  EXPECT_NEAR(counter->transform().localScale().x, rest.x, 1e-4f);
  EXPECT_NEAR(counter->transform().localScale().y, rest.y, 1e-4f);
  EXPECT_LE(largest, rest.x * 1.2f) << "a pop is an eighth larger, not a pop upon a pop";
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

TEST_F(GameScene, ARefusedLevelInTheMiddleIsNamedOnANoticeAndPassedOverUnderItsOwnNumber) {
  UseLevelCopy({{"level02.json", "{ \"format\": 1, \"levelId\": "}});
  eng::LogCapture log;
  LaunchAndStart();
  EXPECT_EQ(gm()->LevelCount(), int(AuthoredLevelIds().size()))
      << "layouts are numbered by the order file, the refused one included";
  EXPECT_EQ(PlayingLevelId(), "level01");
  WaitForLevelChecks();
  std::string notice = NoticeText();
  EXPECT_NE(notice.find("level02.json"), std::string::npos) << notice;
  EXPECT_NE(notice.find("1 level(s) left out"), std::string::npos) << notice;
  bool loggedError = false;
  for (const auto& l : log.Lines())
    loggedError |= l.level == eng::LogLevel::Error && l.text.find("level02.json") != std::string::npos;
  EXPECT_TRUE(loggedError);
  eng::Button* ok = eng::FindButton(*world_, "NoticeOk");
  ASSERT_NE(ok, nullptr);
  ok->Click();
  Run(kFrame);
  EXPECT_EQ(Find("Notice"), nullptr);

  WinAndClaim();
  EXPECT_EQ(PlayingLevelId(), "level03") << "level 2 is passed over";
  EXPECT_EQ(user()->CurrentLevel(), 3) << "level 3 is the third file of the order";
  EXPECT_EQ(Find("LevelText")->GetComponent<eng::Text>()->text, "Level 3");
  EXPECT_EQ(eng::Prefs::GetInt("CurrentLevel"), 3);
  EXPECT_EQ(eng::Prefs::GetInt("LastLevelToLoad"), 3);
  EXPECT_EQ(eng::Prefs::GetInt("TotalLevelsCompleted"), 1) << "a passed-over level is not a win";
  EXPECT_EQ(Find("Notice"), nullptr) << "the same problems are shown once per run";
}

// A saved level number keeps naming the same file whichever files are broken: a store at or past a
// broken level starts where it was, or at the next layout when it stood on the broken one.
TEST_F(GameScene, SavedProgressNamesTheSameFileWhateverIsBroken) {
  struct Case {
    std::string broken;
    int saved;            // level number and layout in the store
    std::string playing;  // the level id played after the start
    int level;            // the level number shown and saved
  };
  const Case cases[] = {
      {"level03.json", 5, "level05", 5},    // a broken file before the saved level changes nothing
      {"level03.json", 3, "level04", 4},    // standing on it: the next file, under its own number
      {"level40.json", 39, "level39", 39},  // after it: untouched
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.broken + " saved at " + std::to_string(c.saved));
    ASSERT_TRUE(store_.Reopen());
    UseLevelCopy({{c.broken, "not json"}});
    eng::Prefs::SetInt("SaveVersion", 1);
    eng::Prefs::SetInt("CurrentLevel", c.saved);
    eng::Prefs::SetInt("LastLevelToLoad", c.saved);
    eng::Prefs::Save();
    LaunchAndStart();
    EXPECT_EQ(PlayingLevelId(), c.playing);
    EXPECT_EQ(user()->CurrentLevel(), c.level);
    EXPECT_EQ(Find("LevelText")->GetComponent<eng::Text>()->text, "Level " + std::to_string(c.level));
    EXPECT_EQ(eng::Prefs::GetInt("LastLevelToLoad"), c.level);
    Restart();
    Run(game::GameManager::START_DELAY + 0.1f);
    EXPECT_EQ(PlayingLevelId(), c.playing) << "the same file after a restart";
    world_.reset();
    ASSERT_TRUE(store_.Reopen());
    eng::Prefs::DeleteAll();
    eng::Prefs::Save();
  }
}

// The last authored file broken while the player stands on it: the replay order takes over and deals
// a layout that can be played.
TEST_F(GameScene, ARefusedLastLevelGivesWayToTheReplayOrder) {
  const int n = int(AuthoredLevelIds().size());
  char name[32];
  std::snprintf(name, sizeof name, "level%02d.json", n);
  UseLevelCopy({{name, "not json"}});
  eng::Prefs::SetInt("SaveVersion", 1);
  eng::Prefs::SetInt("CurrentLevel", n);
  eng::Prefs::SetInt("LastLevelToLoad", n);
  eng::Prefs::SetString("ShuffledLevelIndices", std::to_string(n) + ",2,1");
  eng::Prefs::SetInt("ShuffleIndex", 0);
  eng::Prefs::Save();
  LaunchAndStart();
  EXPECT_EQ(user()->CurrentLevel(), n + 1);
  EXPECT_EQ(PlayingLevelId(), "level02") << "the permutation's broken first layout is dealt past";
  EXPECT_EQ(eng::Prefs::GetInt("ShuffleIndex"), 2);
  EXPECT_EQ(eng::Prefs::GetInt("LastLevelToLoad"), 2);
}

// At start only the order file and the level being played are read: a broken file further on is
// found by the background check once the first level is in play and the cover is gone, not before.
TEST_F(GameScene, LevelFilesPastThePlayedOneAreReadOnlyOnceTheLevelIsInPlay) {
  UseLevelCopy({{"level05.json", "not json"}});
  eng::LogCapture log;
  LaunchAndStart();
  ASSERT_EQ(PlayingLevelId(), "level01");
  ASSERT_NE(Find("Loading"), nullptr) << "the cover is still up";
  EXPECT_FALSE(log.Contains("level05.json", eng::LogLevel::Error)) << "level05.json was read at start";
  EXPECT_EQ(Find("Notice"), nullptr);
  WaitForLevelChecks();
  EXPECT_TRUE(log.Contains("level05.json", eng::LogLevel::Error));
  EXPECT_NE(NoticeText().find("level05.json"), std::string::npos) << NoticeText();
  EXPECT_EQ(PlayingLevelId(), "level01") << "play goes on";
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

// A run that never asks for the state (--autoplay) must not keep every event of the session.
TEST_F(GameScene, TheStateKeepsOnlyTheNewestEventsBetweenTwoAsks) {
  LaunchAndStart();
  game::GameStateReport report;
  const int raised = static_cast<int>(game::GameStateReport::kMaxKeptEvents) + 25;
  for (int i = 0; i < raised; ++i) eng::EventTestAccess::Raise(GameManager::OnLevelStarted, i);
  nlohmann::json state;
  report.Describe(*world_, state);
  ASSERT_EQ(state["events"].size(), game::GameStateReport::kMaxKeptEvents);
  EXPECT_EQ(state["events"].front()["arg"], 25) << "the oldest go first";
  EXPECT_EQ(state["events"].back()["arg"], raised - 1);
  nlohmann::json next;
  report.Describe(*world_, next);
  EXPECT_TRUE(next["events"].empty()) << "an ask takes the events it reports";
}
