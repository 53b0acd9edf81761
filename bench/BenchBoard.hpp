#pragma once
// A headless board as the game scene has it for the level: camera, sound service with silent effects,
// an idle level controller, and the level built from its template. No drawing system is added.
#include "engine/audio/Audio.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"
#include "game/audio/AudioService.hpp"
#include "game/data/LevelFile.hpp"
#include "game/data/People.hpp"
#include "game/flow/GameManager.hpp"
#include "game/puzzle/CharacterDragHandler.hpp"
#include "game/puzzle/LevelBuilder.hpp"
#include "game/puzzle/LevelContainer.hpp"

namespace benchbits {

inline constexpr float kFrame = 1.f / 60.f;

struct Board {
  eng::World world;
  eng::InputSystem input;
  game::LevelContainer* level = nullptr;
  game::LevelIds* ids = nullptr;

  Board(const game::LevelFile& file, const game::PeopleTable& people) {
    eng::Input::Reset();
    eng::Screen::SetSize(540, 960);
    world.AddSystem(&input);
    eng::GameObject* cam = world.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<eng::Camera>()->orthographicSize = 8;

    eng::GameObject* audioObject = world.CreateObject("AudioService");
    auto* audio = audioObject->AddComponent<game::AudioService>();
    audio->sfxSource = world.CreateObject("SFX", audioObject)->AddComponent<eng::AudioSource>();
    for (const char* key : game::AudioService::SFXKeys::All)
      audio->sfxClipDict[key] = eng::MakeSilentClip(key, 0.f);

    // Asleep: the level is driven directly, without the scene's start-up.
    eng::GameObject* gmObject = world.CreateObject("GameManager");
    gmObject->SetActive(false);
    game::GameManager* gm = gmObject->AddComponent<game::GameManager>();
    game::GameManager::Instance = gm;

    eng::GameObject* root = world.Instantiate(game::MakeLevelTemplate(file, people));
    if (root) {
      level = root->GetComponent<game::LevelContainer>();
      ids = root->GetComponent<game::LevelIds>();
    }
    gm->CurrentLevelContainer = level;
    game::LevelContainer::SetCurrent(level);  // what the controller does when it starts a level
    world.Step(kFrame);
    // The game's renderer asks for the main camera every frame, so its list is built before any drop
    // (a bubble finds the field through it); this world has no renderer, so ask once here.
    eng::Camera::main();
  }
  ~Board() {
    game::GameManager::Instance.Reset();
    game::CharacterDragHandler::draggingHandler.Reset();
    eng::Input::Reset();
  }
};

}  // namespace benchbits
