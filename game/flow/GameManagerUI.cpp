// GameManager: the in-level HUD, the coin counter, the settings button and the loading overlay calls.
#include "engine/core/Log.hpp"
#include "game/audio/AudioService.hpp"
#include "game/flow/FeatureLinks.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Hud.hpp"
#include "game/flow/Loading.hpp"
#include "game/player/UserManager.hpp"
#include "game/puzzle/LevelContainer.hpp"

namespace game {

void GameManager::HideScreens() {
  if (WinScreen* w = features_->winPopup.Get()) w->Hide(nullptr);
  if (FailScreen* f = features_->failurePopup.Get()) f->Hide(nullptr);
}

void GameManager::ShowLevelHUD() {
  eng::Log::Info("Showing level HUD");
  // The HUD gets the player's level number, not the layout number. They part once the authored
  // levels run out: with 40 layouts, level 41 plays a layout dealt from the shuffle but is still
  // shown as 41.
  if (Hud* h = hud.Get()) h->Show(PlayerLevel());
  // StartLevel and ContinueGameAfterAd both come through here, so a win or fail screen still up is
  // put away as play begins or resumes.
  HideScreens();
}

void GameManager::HideLevelHUD() {
  eng::Log::Info("Hiding level HUD");
  if (Hud* h = hud.Get()) h->Hide();
  HideScreens();
}

// Unlike HideLevelHUD, this leaves the win and fail screens alone, and it also removes the seat
// highlight from the level in play.
void GameManager::HideIngameUIs() {
  if (Hud* h = hud.Get()) h->Hide();
  if (LevelContainer* level = CurrentLevelContainer.Get()) level->UnhighlightSeat();
}

namespace {
int Balance() {
  UserManager* user = UserManager::Instance.Get();
  return user ? user->DisplayedCoins() : 0;  // coins still flying to the counter count when they land
}
}  // namespace

// Also runs on UserManager::OnCoinsChanged. The amount sent with that event is ignored and the
// balance is read again, so coins still in flight stay out of the figure.
void GameManager::UpdateCoinDisplay() {
  if (Hud* h = hud.Get())
    h->ShowCoins(PlayerLevel(), Balance());
  else
    eng::Log::Warning("Coin text reference is missing");
}

void GameManager::ForceShowCoinUIForVictory() {
  if (Hud* h = hud.Get())
    h->ForceShowCoins(Balance());
  else
    eng::Log::Warning("Coin text reference is missing");
}

void GameManager::DisableWarningEffect() {
  if (Hud* h = hud.Get()) h->DisableWarningEffect();
}

void GameManager::StopWarningEffects() {
  eng::Log::Info("Stopping warning effects");
  if (Hud* h = hud.Get()) h->StopWarningEffects();
}

void GameManager::OnSettingsClicked() {
  if (AudioService* audio = AudioService::Instance.Get()) {
    audio->PlaySFXByKey(AudioService::SFXKeys::ButtonClick);
    audio->PlayVibrationTick();
  }
  Forward(features_->settingUI, &SettingsPanel::Show);
}

void GameManager::ShowLoading(bool show) { Forward(loading, &Loading::Show, show); }
// ListenToPlay ties this to the start of the app open ad wait, and the next method to that wait
// being given up. Each does no more than switch the overlay; neither changes the time scale or
// timeLeft itself.
void GameManager::PauseAndShowLoadingForAd() { ShowLoading(true); }
void GameManager::ResumeGameplayAfterAd() { ShowLoading(false); }

}  // namespace game
