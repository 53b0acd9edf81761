#pragma once
// Spending one booster: the player's stock goes down by one and the booster's lifetime count up by one,
// both in one save.
#include "engine/core/Saturate.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/player/UserManager.hpp"

namespace game {

inline void SpendBooster(UserManager& user, void (UserManager::*take)(), const char* lifetimeCountKey) {
  eng::Prefs::Batch batch;
  (user.*take)();
  eng::Prefs::SetInt(lifetimeCountKey, eng::SaturatingAdd(eng::Prefs::GetInt(lifetimeCountKey, 0), 1));
  user.SaveUserData();
}

}  // namespace game
