#include "game/scene/GameActions.hpp"

#include "engine/core/Actions.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Loading.hpp"

namespace game {

void RegisterGameActions() {
  // A feature adds its actions here, one line each:
  //   eng::ActionRegistry::Register<TaxiMoveOut>("MoveOut", &TaxiMoveOut::MoveOut);
  eng::ActionRegistry::Register<GameManager>("ShowLevelHUD", &GameManager::ShowLevelHUD);
  eng::ActionRegistry::Register<GameManager>("HideLevelHUD", &GameManager::HideLevelHUD);
  eng::ActionRegistry::Register<GameManager>("UpdateCoinDisplay", &GameManager::UpdateCoinDisplay);
}

}  // namespace game
