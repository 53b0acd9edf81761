#pragma once
// The real game scene "Game" in a headless world on a fresh preference store, stepped at 60 frames a
// second. Restart() is an app restart: a new world built from the same store.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.hpp"
#include "engine/core/Content.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/ads/Ads.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/flow/EndScreens.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/LevelNavigationController.hpp"
#include "game/player/UserManager.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/scene/GameScene.hpp"
#include "support/TempStore.hpp"

namespace flowtest {

namespace fs = std::filesystem;
constexpr float kFrame = 1.f / 60;

class FlowFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(store_.Open());
    eng::AudioEngine::Initialize(true);
    eng::Screen::SetSize(1080, 1920);
    eng::Input::Reset();
    // A fresh ad network that answers at once; Run() lets every answer in before each frame.
    eng::ads::AdNetwork::Reset();
    eng::ads::AdNetwork::SetLatency(0);
  }
  void TearDown() override {
    world_.reset();
    eng::AudioEngine::Shutdown();
    store_.Close();
    eng::ads::AdNetwork::Reset();
  }

  // Builds the game scene in a new world (the first start, or an app restart).
  void Launch() {
    world_.reset();
    world_ = std::make_unique<eng::World>();
    world_->AddSystem(&audio_);
    world_->AddSystem(&input_);
    game::RegisterGameScene(*world_, config_);
    world_->LoadSceneNow("Game");
  }
  // A full app restart: the store is closed and opened again as well.
  void Restart() {
    world_.reset();
    ASSERT_TRUE(store_.Reopen());
    Launch();
  }
  void Run(float seconds) {
    for (int i = 0, n = int(seconds / kFrame + 0.5f); i < n; ++i) {
      eng::ads::AdNetwork::WaitIdle();
      world_->Step(kFrame);
    }
  }
  // Launches and waits out the start-up delay: the level is in play.
  void LaunchAndStart() {
    Launch();
    Run(game::GameManager::START_DELAY + 0.1f);
  }
  // Jumps to player level n in the running scene, as the level navigation does.
  void GoToLevel(int n) {
    auto* nav = world_->FindObjectOfType<game::LevelNavigationController>();
    ASSERT_NE(nav, nullptr);
    nav->LoadLevel(n);
    world_->Step(kFrame);
  }
  // Wins the level in play as the level container does and claims the plain reward on the win screen;
  // returns once the next level is in play.
  void WinAndClaim() {
    gm()->GameClear();
    Run(kFrame);
    game::GameClear* screen = game::GameClear::Instance.Get();
    ASSERT_NE(screen, nullptr);
    screen->OnClickedClaim();
    eng::ObjectId before = gm()->Id();
    for (int i = 0; i < 600 && gm() && gm()->Id() == before; ++i) Run(kFrame);
    Run(game::GameManager::START_DELAY + 0.1f);
  }
  // Taps the character like a finger would (down, one frame, up).
  void Tap(game::CharacterController* character);

  game::GameManager* gm() const { return game::GameManager::Instance.Get(); }
  game::UserManager* user() const { return game::UserManager::Instance.Get(); }
  eng::GameObject* Find(const std::string& name) const { return world_->Find(name); }
  std::string PlayingLevelId() const {
    game::LevelContainer* c = gm() ? gm()->CurrentLevelContainer.Get() : nullptr;
    return c ? c->levelData.levelId : "";
  }
  // The level ids of content/levels in play order (layout n is element n - 1).
  static std::vector<std::string> AuthoredLevelIds();
  static int CountSfx(const std::vector<eng::AudioEvent>& events, const std::string& key) {
    int n = 0;
    for (const auto& e : events)
      if (e.kind == eng::AudioEventKind::OneShot && e.clip.find(key) != std::string::npos) ++n;
    return n;
  }

  testsupport::TempStore store_{"flow"};
  const fs::path& dir_ = store_.dir();  // the test's scratch folder (the store is in dir_/data)
  game::GameSceneConfig config_;
  eng::AudioSystem audio_;
  eng::InputSystem input_;
  std::unique_ptr<eng::World> world_;
};

}  // namespace flowtest
