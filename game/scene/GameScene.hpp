#pragma once
// The game scene "Game": camera, background, input, the player record, audio, the level controller with
// every playable level layout, the HUD, the confetti, the loading overlay, the popups' canvas and every
// feature, each made by its part builder (GameSceneParts.hpp).
//
//   world.RegisterScene("Game", [](eng::World& w) { game::BuildGameScene(w, {}); });
//
// Only the order file is read at start; each level file is read when first played, and the others are
// checked on the worker once the first level is in play (LevelShelf.hpp). A level file that is refused is
// left out: its problems are logged as errors and a notice panel names the file and what is wrong ("OK"
// button "NoticeOk" closes it); layout numbers follow the order file all the same. When no level loads at
// all the notice stays and nothing else starts.
#include <string>

namespace eng {
class World;
}

namespace game {

struct GameSceneConfig {
  std::string levelsDir;   // folder holding order.json and the level files; "" = <content>/levels
  std::string peopleFile;  // the people table; "" = <content>/people.json
};

struct LoadedContent;

// Reads the people file and the level order of `config` (problems are logged and kept for the notice).
LoadedContent LoadGameContent(const GameSceneConfig& config);
// Builds the scene from content read before; marks its problems as shown once the notice is up.
void BuildGameScene(eng::World& world, const GameSceneConfig& config, LoadedContent& content);
// Reads the content and builds the scene (a single load).
void BuildGameScene(eng::World& world, const GameSceneConfig& config);

// True when the last build of the scene found no level to play (its notice and the log say why):
// the game cannot start, and the app ends with a non-zero exit code.
bool GameSceneHasNoLevel();

// Registers "Game" to be built with `config`. The content is read once, here, and reused by every
// load of the scene.
void RegisterGameScene(eng::World& world, const GameSceneConfig& config);

}  // namespace game
