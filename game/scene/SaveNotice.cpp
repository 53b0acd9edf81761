#include "game/scene/SaveNotice.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Prefs.hpp"
#include "game/flow/GameManager.hpp"
#include "game/scene/GameSceneParts.hpp"

namespace game {

namespace {
// Whether the player was told of the current stretch of failed saves (process-wide: the notice is
// made anew with every load of "Game").
bool& ToldOfFailure() {
  static bool told = false;
  return told;
}
}  // namespace

void SaveNotice::Update() {
  const eng::SaveHealth health = eng::Prefs::Health();
  const bool failing = health == eng::SaveHealth::DiskFull || health == eng::SaveHealth::Failing;
  GameManager* gm = GameManager::Instance.Get();
  if (!gm) return;
  bool& told = ToldOfFailure();
  if (failing && !told) {
    told = true;
    const bool full = health == eng::SaveHealth::DiskFull;
    eng::Log::Info(eng::Str("Save notice: ", full ? FULL_TITLE : FAILED_TITLE));
    gm->ShowErrorPopup(full ? FULL_TITLE : FAILED_TITLE, full ? FULL_MESSAGE : FAILED_MESSAGE);
  } else if (told && health == eng::SaveHealth::Saved) {
    told = false;
    eng::Log::Info(eng::Str("Save notice: ", SAVED_TITLE));
    gm->ShowErrorPopup(SAVED_TITLE, SAVED_MESSAGE);
  }
}

void BuildSaveNoticePart(GameSceneBuild& build) {
  build.world.CreateObject("SaveNotice")->AddComponent<SaveNotice>();
}

}  // namespace game
