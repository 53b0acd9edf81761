#include "app/DemoScene.hpp"
#include "app/Host.hpp"
#include "game/scene/GameActions.hpp"
#include "game/scene/GameScene.hpp"

namespace app {

void RegisterScenes(eng::World& world, const Options& options) {
  game::RegisterGameActions();
  world.RegisterScene("Demo", BuildDemoScene);
  game::GameSceneConfig config;
  config.levelsDir = options.levelsDir;
  game::RegisterGameScene(world, config);
}

std::string DefaultScene() { return "Game"; }

}  // namespace app
