#pragma once
// A small board built in code for the level and touch-input tests: a camera at 100 pixels per unit
// (screen 800 x 1600, world origin at pixel (400, 800)), the audio service with silent clips, the level
// controller, one level container, and areas, seats and characters placed by hand.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Screen.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/render/TextMesh.hpp"
#include "game/audio/AudioService.hpp"
#include "game/flow/FeatureLinks.hpp"
#include "game/flow/GameManager.hpp"
#include "game/puzzle/AreaController.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterDragHandler.hpp"
#include "game/puzzle/CharacterMessage.hpp"
#include "game/puzzle/CharacterTapHandler.hpp"
#include "game/puzzle/InputManager.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/SeatController.hpp"
#include "game/puzzle/SpriteOutlineToggle.hpp"

namespace game {
// States of the level controller that play reaches only through a whole level.
class GameManagerTestAccess {
 public:
  static void SetLevelComplete(GameManager& gm, bool complete) { gm.SetLevelOver(complete); }
  static void ListenToPlay(GameManager& gm) { gm.ListenToPlay(); }
  static void SetCurrentLevel(GameManager& gm, LevelContainer* level) { gm.SetCurrentLevel(level); }
};
}  // namespace game

namespace game::playtest {

// Stands in for the win screen: records when it was opened (real seconds).
class WinScreenProbe : public WinScreen {
 public:
  void Show() override { shownAt.push_back(world().time().unscaledTime); }
  void Hide(std::function<void()> onComplete) override {
    if (onComplete) onComplete();
  }
  std::vector<double> shownAt;
};

// Stands in for the hint booster: records the level's calls.
class HintBoosterProbe : public HintBooster {
 public:
  bool active = false;
  bool IsHintBoosterActive() const override { return active; }
  void ClearHintBoosterEffects() override { calls.push_back("Clear"); }
  void OnCharacterTapped(CharacterController* c) override {
    calls.push_back("Tapped " + c->gameObject().name);
  }
  void OnCharacterDragCancelled(CharacterController* c) override {
    calls.push_back("Cancelled " + c->gameObject().name);
  }
  bool OnTapOutside() override {
    calls.push_back("Outside");
    return true;
  }
  std::vector<std::string> calls;
};

class LevelFixture : public ::testing::Test {
 protected:
  static constexpr float kStep = 1.f / 60.f;

  void SetUp() override {
    eng::Input::Reset();
    eng::Screen::SetSize(800, 1600);
    world.AddSystem(&inputSystem);
    CharacterDragHandler::draggingHandler.Reset();

    eng::GameObject* cam = world.CreateObject("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().SetPosition({0, 0, -10});
    cam->AddComponent<eng::Camera>()->orthographicSize = 8;

    eng::GameObject* audioObject = world.CreateObject("AudioService");
    audio = audioObject->AddComponent<AudioService>();
    eng::GameObject* sfx = world.CreateObject("SFX", audioObject);
    audio->sfxSource = sfx->AddComponent<eng::AudioSource>();
    for (const char* key : AudioService::SFXKeys::All) audio->sfxClipDict[key] = eng::MakeSilentClip(key);

    // The level controller is linked but kept asleep: these tests drive the level directly, without
    // the scene's start-up.
    eng::GameObject* gmObject = world.CreateObject("GameManager");
    gmObject->SetActive(false);
    gm = gmObject->AddComponent<GameManager>();
    GameManager::Instance = gm;
    winScreen = world.CreateObject("WinScreen")->AddComponent<WinScreenProbe>();
    gm->Features().winPopup = winScreen;
    hints = world.CreateObject("HintBooster")->AddComponent<HintBoosterProbe>();
    gm->Features().hintBooster = hints;

    eng::GameObject* levelObject = world.CreateObject("Level");
    level = levelObject->AddComponent<LevelContainer>();
    GameManagerTestAccess::SetCurrentLevel(*gm, level);
    GameManagerTestAccess::ListenToPlay(*gm);  // what its Awake would subscribe
    eng::AudioEngine::ClearEvents();
  }

  void TearDown() override {
    eng::Input::Reset();
    CharacterDragHandler::draggingHandler.Reset();
  }

  AreaController* AddArea(const std::string& name, eng::Vec3 position = {}) {
    eng::GameObject* go = world.CreateObject(name, &level->gameObject());
    go->transform().SetPosition(position);
    auto* area = go->AddComponent<AreaController>();
    area->areaName = name;
    level->activeAreas.emplace_back(area);
    return area;
  }

  SeatController* AddSeat(AreaController* area, int row, int col, eng::Vec3 position) {
    eng::GameObject* go = world.CreateObject("Seat", &area->gameObject());
    go->transform().SetPosition(position);
    auto* seat = go->AddComponent<SeatController>();
    seat->seatPosition = {row, col};
    seat->areaController = area;
    area->seats.emplace_back(seat);
    level->activeSeats.emplace_back(seat);
    return seat;
  }

  // A passenger standing at `position` (world units) with a 0.3-unit hit circle, three body sprites
  // (drawing orders 20, 21, 22), a hidden badge sprite (23) and a speech bubble whose text can be read.
  CharacterController* AddCharacter(const std::string& name, eng::Vec3 position) {
    eng::GameObject* go = world.CreateObject(name, &level->gameObject());
    go->SetActive(false);  // wakes once every field is set
    go->tag = CharacterTapHandler::kCharacterTag;
    go->transform().SetPosition(position);
    auto person = std::make_shared<CharacterData>();
    person->characterName = name;
    auto* character = go->AddComponent<CharacterController>();
    character->characterData = person;
    go->AddComponent<eng::CircleCollider2D>()->radius = 0.3f;
    go->AddComponent<CharacterTapHandler>();
    go->AddComponent<CharacterDragHandler>();
    for (int i = 0; i < 3; ++i) {
      eng::GameObject* part = world.CreateObject("Part", go);
      auto* sprite = part->AddComponent<eng::SpriteRenderer>();
      sprite->sortingOrder = 20 + i;
      character->spriteRenderers.emplace_back(sprite);
      character->outlineToggles.emplace_back(part->AddComponent<SpriteOutlineToggle>());
    }
    eng::GameObject* badge = world.CreateObject("Status", go);
    auto* status = badge->AddComponent<eng::SpriteRenderer>();
    status->sortingOrder = 23;
    badge->SetActive(false);
    character->statusRenderer = status;

    eng::GameObject* bubbleObject = world.CreateObject("Bubble", go);
    auto* bubble = bubbleObject->AddComponent<CharacterMessage>();
    eng::GameObject* textObject = world.CreateObject("Text", bubbleObject);
    bubble->texts.emplace_back(textObject->AddComponent<eng::TextMesh>());
    character->characterMessage = bubble;

    go->SetActive(true);
    level->activeCharacters.emplace_back(character);
    return character;
  }

  Requirement& AddWish(CharacterController* character, Requirement::WishType type,
                       const std::string& description = "wish") {
    Requirement r;
    r.character = character;
    r.wishType = type;
    r.description = description;
    level->requirements.push_back(std::move(r));
    return level->requirements.back();
  }

  // Seats a character directly, as a valid drop would.
  static void Seat(CharacterController* character, SeatController* seat) { seat->PlaceCharacter(character); }

  // The text of the character's bubble while it is open; "" when closed.
  static std::string Bubble(const CharacterController* character) {
    const CharacterMessage* m = character->characterMessage.Get();
    if (!m || !m->isShown) return "";
    return m->texts[0]->text;
  }

  static bool Outlined(const CharacterController* character) {
    return character->spriteRenderers[0]->material().IsKeywordEnabled(SpriteOutlineToggle::kOutlineKeyword);
  }

  // The sound keys played since the last call.
  static std::vector<std::string> TakeSounds() {
    std::vector<std::string> keys;
    for (const eng::AudioEvent& e : eng::AudioEngine::TakeEvents())
      if (e.kind == eng::AudioEventKind::OneShot) keys.push_back(e.clip);
    return keys;
  }

  // The screen pixel of a world point.
  static eng::Vec2 Pixel(eng::Vec3 world) { return {world.x * 100.f + 400.f, world.y * 100.f + 800.f}; }

  void Pointer(eng::PointerEvent::Type type, eng::Vec2 pixel, int finger = 0, bool touch = false) {
    eng::PointerEvent e;
    e.type = type;
    e.finger = finger;
    e.position = pixel;
    e.touch = touch;
    eng::Input::Queue(e);
  }
  void Down(eng::Vec2 pixel, int finger = 0, bool touch = false) {
    Pointer(eng::PointerEvent::Type::Down, pixel, finger, touch);
  }
  void Move(eng::Vec2 pixel, int finger = 0, bool touch = false) {
    Pointer(eng::PointerEvent::Type::Move, pixel, finger, touch);
  }
  void Up(eng::Vec2 pixel, int finger = 0, bool touch = false) {
    Pointer(eng::PointerEvent::Type::Up, pixel, finger, touch);
  }

  void Frames(int n, float step = kStep) {
    for (int i = 0; i < n; ++i) world.Step(step);
  }

  eng::World world;
  eng::InputSystem inputSystem;
  AudioService* audio = nullptr;
  GameManager* gm = nullptr;
  WinScreenProbe* winScreen = nullptr;
  HintBoosterProbe* hints = nullptr;
  LevelContainer* level = nullptr;
};

}  // namespace game::playtest
