/*
 * Registers the demo, game and editor scenes under the names that --scene and DefaultScene use.
 */
#include "app/DemoScene.hpp"
#include "app/Host.hpp"
#include "game/editor/EditorSession.hpp"
#include "game/scene/GameActions.hpp"
#include "game/scene/GameScene.hpp"

namespace app {

void RegisterScenes(eng::World& world, const Options& options) {
  game::RegisterGameActions();
  world.RegisterScene("Demo", BuildDemoScene);
  game::GameSceneConfig config;
  config.levelsDir = options.levelsDir;
  game::RegisterGameScene(world, config);
  game::editor::EditorSceneConfig editor{options.levelsDir, options.file};
  // The lambda holds its own copy of the config, because the local one is gone when the scene is
  // built.
  world.RegisterScene("Editor", [editor](eng::World& w) { game::editor::BuildEditorScene(w, editor); });
}

std::string DefaultScene() { return "Game"; }

}  // namespace app
