#pragma once
// The game scene "Game" is built from a list of part builders, run in order (GameSceneParts.cpp). A
// feature adds one builder line to that list: its builder makes the feature's objects and links its
// component into the level controller's links (`build.features`). See "Adding a feature" in README.md.
//
//   void BuildHintBoardPart(GameSceneBuild& build) {
//     auto* board = build.world.CreateObject("HintBoard")->AddComponent<HintBoardController>();
//     build.features.hintBoard = board;
//   }
//
// Every builder runs inside the scene's build, so no object has woken yet. The links are handed to the
// controller when the last part has run, so a part may come before or after the controller's part, and
// every link is in place before any Awake.
#include <string>
#include <vector>

#include "engine/core/World.hpp"
#include "game/flow/FeatureLinks.hpp"
#include "game/flow/Hud.hpp"
#include "game/flow/LevelShelf.hpp"

namespace eng {
class GameObject;
class World;
}  // namespace eng

namespace game {

class AudioService;
class GameManager;
class Loading;
struct GameSceneConfig;

// The people file and the level files, read once when the scene is registered and reused by every load
// of "Game".
struct LoadedContent {
  LevelShelf shelf;                      // the layouts in play order, each read when first needed
  std::vector<std::string> noticeLines;  // the people file's problems, one line each, for the notice
  bool noticeShown = false;              // the problems are shown once per run
};

// What the parts built so far offer to the next ones. Filled in the order of the list: a later part may
// use what an earlier one made.
struct GameSceneBuild {
  eng::World& world;
  const GameSceneConfig& config;
  const LoadedContent& content;         // levels and people, read once per run
  AudioService* audio = nullptr;        // the audio service
  HudObjects hud;                       // the in-level HUD
  Loading* loading = nullptr;           // the loading overlay
  GameManager* gm = nullptr;            // the level controller, once its part has run
  FeatureLinks features;                // the controller's links, handed to it after the last part
  eng::GameObject* uiCanvas = nullptr;  // the popups' canvas (above the HUD, below the loading overlay)
};

using GameScenePart = void (*)(GameSceneBuild& build);

// The parts of the scene, in build order.
const std::vector<GameScenePart>& GameSceneParts();

// The first part: camera, background and the pointer's event system.
void BuildCameraPart(GameSceneBuild& build);

}  // namespace game
