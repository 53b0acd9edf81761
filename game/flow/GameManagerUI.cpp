// GameManager: the in-level HUD, the coin counter, the settings button and the loading overlay calls.
#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/audio/AudioService.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Loading.hpp"
#include "game/player/UserManager.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/scene/Features.hpp"

namespace game {

void GameManager::HideScreens() {
  if (WinScreen* w = features_->winPopup.Get()) w->Hide(nullptr);
  if (FailScreen* f = features_->failurePopup.Get()) f->Hide(nullptr);
}

void GameManager::ShowLevelHUD() {
  eng::Log::Info("Showing level HUD");
  if (eng::GameObject* h = hud.Get()) h->SetActive(true);
  HideScreens();
  if (eng::Text* t = textLevel.Get()) {
    t->text = eng::Str("Level ", PlayerLevel());
  }
}

void GameManager::HideLevelHUD() {
  eng::Log::Info("Hiding level HUD");
  if (eng::GameObject* h = hud.Get()) h->SetActive(false);
  HideScreens();
}

void GameManager::HideIngameUIs() {
  if (eng::GameObject* h = hud.Get()) h->SetActive(false);
  if (LevelContainer* level = CurrentLevelContainer.Get()) level->UnhighlightSeat();
}

void GameManager::UpdateCoinDisplay() {
  eng::Text* text = textCoin.Get();
  if (!text) {
    eng::Log::Warning("Coin text reference is missing");
    return;
  }
  UserManager* user = UserManager::Instance.Get();
  int level = PlayerLevel();
  if (eng::GameObject* frame = frameCoin.Get()) frame->SetActive(level > 1);
  if (level <= 1) {
    eng::Log::Info("Coin UI hidden for level 1");
    return;
  }
  int coins = user ? user->Coin() : 0;
  text->text = std::to_string(coins);
  eng::Log::Info(eng::Str("Updated coin display: ", coins));

  eng::GameObject& go = text->gameObject();
  eng::Tweens::Kill(&go);
  eng::Vec3 s = go.transform().localScale();
  eng::Tweens::NewSequence(&go)
      .Append(eng::Tweens::Scale(go.transform(), s * 1.125f, 0.05f).SetEase(eng::Ease::OutBack))
      .Append(eng::Tweens::Scale(go.transform(), s, 0.025f).SetEase(eng::Ease::InOutBack));
}

void GameManager::ForceShowCoinUIForVictory() {
  eng::Text* text = textCoin.Get();
  if (!text) {
    eng::Log::Warning("Coin text reference is missing");
    return;
  }
  if (eng::GameObject* frame = frameCoin.Get()) frame->SetActive(true);
  UserManager* user = UserManager::Instance.Get();
  int coins = user ? user->Coin() : 0;
  text->text = std::to_string(coins);
  eng::Log::Info(eng::Str("Forced coin display for level 1 victory: ", coins));
}

void GameManager::DisableWarningEffect() {
  if (eng::GameObject* warning = warningEffect.Get()) warning->SetActive(false);
}

void GameManager::StopWarningEffects() {
  eng::Log::Info("Stopping warning effects");
  if (eng::GameObject* warning = warningEffect.Get()) warning->SetActive(false);
  RestoreTimerLook();
  StopWarningPulse();
}

void GameManager::OnSettingsClicked() {
  if (AudioService* audio = AudioService::Instance.Get()) {
    audio->PlaySFXByKey(AudioService::SFXKeys::ButtonClick);
    audio->PlayVibrationTick();
  }
  if (SettingsPanel* panel = features_->settingUI.Get()) {
    panel->Show();
  } else {
    eng::Log::Info("Settings panel is not part of this build yet");
  }
}

void GameManager::ShowLoading(bool show) {
  if (Loading* l = loading.Get()) l->Show(show);
}

void GameManager::PauseAndShowLoadingForAd() {
  if (Loading* l = loading.Get()) l->Show(true);
}

void GameManager::ResumeGameplayAfterAd() {
  if (Loading* l = loading.Get()) l->Show(false);
}

}  // namespace game
