// The settings panel's part of the runner's state.
#include <nlohmann/json.hpp>

#include "engine/core/World.hpp"
#include "game/player/UserManager.hpp"
#include "game/settings/Settings.hpp"

namespace game {

// The key is written in each case, with null unless a panel exists, is open and a player record is
// there. The values come from the record, not from the pictures.
void DescribeSettingsState(const StateContext& context, nlohmann::json& s) {
  Settings* settings = context.world.FindObjectOfType<Settings>();
  UserManager* record = UserManager::Instance.Get();
  s["settings"] = settings && settings->IsOpen() && record
                      ? nlohmann::json{{"sound", bool(record->SoundOn())},
                                       {"music", bool(record->BgmOn())},
                                       {"vibrate", bool(record->VibrateOn())}}
                      : nlohmann::json(nullptr);
}

}  // namespace game
