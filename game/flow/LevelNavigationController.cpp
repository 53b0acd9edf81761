#include "game/flow/LevelNavigationController.hpp"

#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/flow/GameManager.hpp"
#include "game/player/UserManager.hpp"

namespace game {

void LevelNavigationController::GoToNextLevel() {
  if (!GameManager::Instance) {
    eng::Log::Error("LevelNavigationController: no GameManager in the scene");
    return;
  }
  int current = PlayerLevel();
  int target = current >= maxLevel ? 1 : current + 1;
  LoadLevel(target);
}

void LevelNavigationController::GoToPreviousLevel() {
  if (!GameManager::Instance) {
    eng::Log::Error("LevelNavigationController: no GameManager in the scene");
    return;
  }
  int current = PlayerLevel();
  int target = current >= 2 ? current - 1 : maxLevel;
  LoadLevel(target);
}

void LevelNavigationController::LoadLevel(int levelIndex) {
  GameManager* gm = GameManager::Instance.Get();
  if (!gm) {
    eng::Log::Error("LevelNavigationController: no GameManager in the scene");
    return;
  }
  eng::Log::Info(eng::Str("Level navigation: loading level ", levelIndex));
  UserManager* user = UserManager::Instance.Get();
  if (user) user->SetLevel(levelIndex);
  gm->lastLevelToLoad = levelIndex;
  {
    eng::Prefs::Batch batch;  // level number and layout in one transaction
    if (user) user->SaveUserData();
    gm->SaveLevelProgress();
  }
  gm->StartLevel();
  // The timer shows the new level's limit (or hides for an untimed level) before the first touch, and the
  // boosters and hint board show (or hide, on level 1) as at the start of that level.
  gm->UpdateTimer(gm->timeLeft);
  gm->UpdateBoosterUI();
  gm->UpdateCoinDisplay();
}

}  // namespace game
