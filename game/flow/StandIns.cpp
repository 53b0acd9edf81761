/*
 * Takes the place of the win and fail screens by loading the game scene again, after a save for a
 * win or after a delay for a loss. The two builder functions create the objects and put them in
 * the features' popup slots.
 */
#include "game/flow/StandIns.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/tween/Tween.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/GameSceneParts.hpp"

namespace game {

void DirectNextLevel::Show() {
  eng::Log::Info("No win screen: saving progress and loading the next level");
  StartRoutine(GoOn());
}

eng::Routine DirectNextLevel::GoOn() {
  // Lets the rest of this frame run before the save, and the save comes before the load so the new
  // scene starts from the saved progress.
  co_await eng::EndOfFrame{};
  if (GameManager* gm = GameManager::Instance.Get()) gm->SaveLevelProgress();
  world().LoadScene(GameManager::GAME_SCENE);
}

void DirectNextLevel::Hide(std::function<void()> onComplete) {
  // There is nothing to take down, so the caller's continuation runs at once.
  if (onComplete) onComplete();
}

void TimeOutRetry::Show() {
  eng::Log::Info(eng::Str("No fail screen: time is up, retrying the level in ", RETRY_DELAY, " s"));
  if (eng::GameObject* notice = timeUpNotice.Get()) notice->SetActive(true);
  eng::Tweens::DelayedCall(
      RETRY_DELAY,
      [this] {
        eng::Log::Info("Retrying the level: loading \"Game\"");
        world().LoadScene(GameManager::GAME_SCENE);
      },
      this)
      .SetUpdate(true);
}

void TimeOutRetry::Hide(std::function<void()> onComplete) {
  if (eng::GameObject* notice = timeUpNotice.Get()) notice->SetActive(false);
  if (onComplete) onComplete();
}

void BuildDirectNextLevelPart(GameSceneBuild& build) {
  build.features.winPopup = build.world.CreateObject("WinScreen")->AddComponent<DirectNextLevel>();
}

void BuildTimeOutRetryPart(GameSceneBuild& build) {
  auto* retry = build.world.CreateObject("FailScreen")->AddComponent<TimeOutRetry>();
  // Copied when this part is built, so the HUD's notice has to be made before it.
  retry->timeUpNotice = build.hud.timeUpNotice;
  build.features.failurePopup = retry;
}

}  // namespace game
