/*
 * Drives the "Game" scene without a window from launch to the last moments of level 3 and saves
 * three screenshots: during loading, in play with confetti, and with a notice open. Frames are
 * stepped by hand between the shots, so each picture depends on the frame counts before it.
 * Initialization is the one thing asserted; the pictures are there to be looked at.
 */
#include "engine/app/Application.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/flow/GameScene.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LevelNavigationController.hpp"
#include <gtest/gtest.h>
#include "game/flow/Hud.hpp"
TEST(ZzScratch, Shot) {
  eng::Prefs::Open("/tmp/flowshot-data");
  eng::AppConfig cfg; cfg.headless = true;
  eng::Application app(cfg);
  ASSERT_TRUE(app.Initialize());
  game::RegisterGameScene(app.world(), {});
  app.world().LoadSceneNow("Game");
  for (int i = 0; i < 20; ++i) app.Frame();
  app.Screenshot("/tmp/flow_loading.png");
  for (int i = 0; i < 120; ++i) app.Frame();
  app.world().FindObjectOfType<game::LevelNavigationController>()->LoadLevel(3);
  game::GameManager::Instance->StartCountdown();
  game::GameManager::Instance->timeLeft = 14.f;
  for (int i = 0; i < 60; ++i) app.Frame();
  game::GameManager::Instance->PlayConfetti();
  for (int i = 0; i < 30; ++i) app.Frame();
  app.Screenshot("/tmp/flow_play.png");
  game::ShowNotice(app.world(), "1 level(s) left out", {"level02.json: $.areas[0].seats[1].row: expected an integer, got a string", "level02.json: $: invalid JSON at line 1, column 27: syntax error while parsing value - unexpected end of input"}, true);
  // A tenth of a second is left on the countdown while the notice is up, and 90 frames follow
  // before the last shot.
  game::GameManager::Instance->timeLeft = 0.1f;
  for (int i = 0; i < 90; ++i) app.Frame();
  app.Screenshot("/tmp/flow_notice.png");
  eng::Prefs::Close();
}
