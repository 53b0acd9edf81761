#pragma once
// Driving the real game scene in a benchmark as a player would: wait until the level is in play, pick a
// standing passenger up, sweep the finger over the board. Shared by the frame and drag benchmarks.
#include "app/Autoplay.hpp"
#include "engine/core/World.hpp"
#include "engine/input/Input.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Loading.hpp"
#include "game/puzzle/CharacterController.hpp"
#include "game/puzzle/CharacterDragHandler.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/puzzle/SeatController.hpp"

namespace benchbits {

inline constexpr float kSceneFrame = 1.f / 60.f;

// Steps the scene until its level is in play and the loading cover is gone (at most 1200 frames);
// null when that never happens.
inline game::LevelContainer* StepUntilLevelInPlay(eng::World& world) {
  game::LevelContainer* level = nullptr;
  for (int i = 0; i < 1200 && !level; ++i) {
    world.Step(kSceneFrame);
    game::GameManager* gm = game::GameManager::Instance.Get();
    if (gm && !(gm->loading && gm->loading->IsShown())) level = game::LevelContainer::Current();
  }
  return level;
}

// The first active passenger without a seat; null when there is none (or no level).
inline game::CharacterController* FirstStandingPassenger(const game::LevelContainer* level) {
  if (!level) return nullptr;
  for (const auto& c : level->activeCharacters)
    if (c && !c->SeatController()) return c.Get();
  return nullptr;
}

// Presses the finger down at `grab` and holds it past the pick-up delay; whether a passenger is held.
inline bool PickUp(eng::World& world, eng::Vec2 grab) {
  eng::PointerEvent e;
  e.type = eng::PointerEvent::Type::Down;
  e.position = grab;
  eng::Input::Queue(e);
  for (int i = 0; i < 12; ++i) world.Step(kSceneFrame);
  return game::CharacterDragHandler::draggingHandler.Get() != nullptr;
}

// Moves the held finger to its place on frame `frame` of a sweep up and down over the board from
// `grab` (120 frames a sweep), so the nearest seat changes now and then.
inline void QueueSweep(eng::Vec2 grab, int frame) {
  const float t = float(frame % 120) / 120.f;
  eng::PointerEvent e;
  e.type = eng::PointerEvent::Type::Move;
  e.position = {grab.x, grab.y - 600.f * (t < 0.5f ? t : 1.f - t) * 2.f};
  eng::Input::Queue(e);
}

}  // namespace benchbits
