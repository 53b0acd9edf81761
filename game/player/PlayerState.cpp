// The player's part of the runner's state.
#include <nlohmann/json.hpp>

#include "engine/core/World.hpp"
#include "game/player/UserManager.hpp"

namespace game {

// Reports the level, coins and two booster stocks of the live UserManager; without one the level
// is null and the numbers are 0, which marks the absence.
void DescribePlayerState(const StateContext&, nlohmann::json& s) {
  UserManager* user = UserManager::Instance.Get();
  s["level"] = user ? nlohmann::json(user->CurrentLevel()) : nlohmann::json(nullptr);
  s["coins"] = user ? user->Coin() : 0;
  s["boosters"] = {{"time", user ? user->BoosterTimeCount() : 0},
                   {"hint", user ? user->BoosterHintCount() : 0}};
}

}  // namespace game
