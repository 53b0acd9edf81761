#pragma once
// How a feature describes itself to the headless runner's `state`: each feature has one function of this
// shape, listed in the scene's state parts (game/scene/GameStateParts.cpp) beside its part builder. It
// writes its own keys, with their empty values (null, false, 0 or []) when its component is not in the
// scene, so every scene prints the same keys. Reading only: a state part never changes the game.
#include <nlohmann/json_fwd.hpp>

namespace eng {
class World;
}

namespace game {

class LevelIds;

struct StateContext {
  eng::World& world;
  const LevelIds* level;  // the ids of the level in play; null when no level is loaded
};

using StatePart = void (*)(const StateContext& context, nlohmann::json& state);

}  // namespace game
