// GameManager: creation, the scene's start-up sequence, teardown, and the forwarders to the features that
// plug in through the links of FeatureLinks.hpp.
#include "game/flow/GameManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Saturate.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/tween/Tween.hpp"
#include "game/flow/FeatureLinks.hpp"
#include "game/flow/Hud.hpp"
#include "game/flow/Loading.hpp"
#include "game/player/UserManager.hpp"
#include "game/puzzle/LevelContainer.hpp"

namespace game {

eng::Ref<GameManager> GameManager::Instance;
eng::OwnedEvent<GameManager, int> GameManager::OnLevelStarted;
eng::OwnedEvent<GameManager, int> GameManager::OnLevelCompleted;

GameManager::GameManager() : features_(std::make_unique<FeatureLinks>()) {}
GameManager::~GameManager() = default;

void GameManager::Awake() {
  world().time().targetFrameRate = 60;
  if (eng::RegisterInstance(Instance, this, eng::InstanceStyle::First)) ListenToPlay();
  LoadLevelProgress();
  LoadShuffleState();
  if (eng::GameObject* t = tutorial.Get()) t->SetActive(false);
}

void GameManager::Start() {
  UserManager* user = UserManager::Instance.Get();
  if (user) user->LoadUserData();

  if (AppOpenAdEvents* ads = features_->ads.Get()) {
    appOpenClosedSubscription_ = ads->SubscribeAppOpenAdClosed([this] { ResumeGameplayAfterAd(); }, this);
  }

  eng::Analytics::LogEvent("game_scene_started");

  int level = PlayerLevel();
  OnLevelStarted.Raise(level);

  if (AreaCompletionTracker* tracker = features_->areaCompletionTracker.Get()) tracker->ResetTracker();

  if (eng::Prefs::GetInt(INITIAL_BOOSTERS_GIVEN_KEY, 0) == 0) {
    eng::Prefs::Batch batch;  // the grant and its mark in one transaction
    if (user) user->SetBoosterCounts(3, 3);
    eng::Prefs::SetInt(INITIAL_BOOSTERS_GIVEN_KEY, 1);
    eng::Prefs::Save();
    if (user) user->SaveUserData();
    eng::Log::Info("Starting boosters granted: 3 time, 3 hint");
  }

  LoadHintBoardState();
  UpdateBoosterUI();
  UpdateCoinDisplay();

  if (Hud* h = hud.Get()) h->ShowFreezeEffect(false);

  int previousLevel = eng::SaturatingAdd(level, -1);  // a stored level may be any int
  ShowLoading(true);
  eng::Tweens::DelayedCall(
      START_DELAY,
      [this, previousLevel] {
        UserManager* um = UserManager::Instance.Get();
        if (lastLevelToLoad <= 0 && um) {
          lastLevelToLoad = um->CurrentLevel();
          eng::Log::Info(eng::Str("Setting lastLevelToLoad to current user level: ", lastLevelToLoad));
        }
        StartLevel();
        if (um) um->IncrementLevelAttempts(previousLevel);
        UpdateTimer(timeLeft);
        ShowLoading(false);
        PayUnclaimedReward();
      },
      this)
      .SetUpdate(true);

  if (Hud* h = hud.Get()) h->CaptureTimerColour();
}

void GameManager::OnDestroy() {
  appOpenClosedSubscription_.Reset();
  playSubscriptions_.clear();
}

// ---- calls into later features

void GameManager::UpdateBoosterUI() { Forward(features_->boosterPanel, &BoosterPanel::UpdateBoosterUI); }
void GameManager::ClearHintBoosterEffects() {
  Forward(features_->hintBooster, &HintBooster::ClearHintBoosterEffects);
}
void GameManager::OnCharacterTapped(CharacterController* character) {
  Forward(features_->hintBooster, &HintBooster::OnCharacterTapped, character);
}
void GameManager::OnCharacterDragCancelled(CharacterController* character) {
  Forward(features_->hintBooster, &HintBooster::OnCharacterDragCancelled, character);
}
void GameManager::OnTapOutside() {
  if (HintBooster* h = features_->hintBooster.Get(); h && !h->OnTapOutside()) return;
  if (LevelContainer* level = CurrentLevelContainer.Get()) level->OnTapOutside();
}
void GameManager::UpdateHintBoardUI() { Forward(features_->hintBoard, &HintBoard::UpdateHintBoardUI); }
void GameManager::LoadHintBoardState() { Forward(features_->hintBoard, &HintBoard::LoadHintBoardState); }
void GameManager::InitializeFirstLevelTutorial() {
  Forward(features_->firstLevelHint, &FirstLevelHint::InitializeFirstLevelTutorial);
}
void GameManager::HandleFirstLevelTutorial() {
  Forward(features_->firstLevelHint, &FirstLevelHint::HandleFirstLevelTutorial);
}
void GameManager::CancelTutorialSequence() {
  Forward(features_->firstLevelHint, &FirstLevelHint::CancelTutorialSequence);
}
void GameManager::CleanupTutorialEvents() {
  Forward(features_->firstLevelHint, &FirstLevelHint::CleanupTutorialEvents);
}
void GameManager::HideTutorial() { Forward(features_->firstLevelHint, &FirstLevelHint::HideTutorial); }

void GameManager::PayUnclaimedReward() {
  if (WinScreen* screen = features_->winPopup.Get()) screen->PayUnclaimedReward();
}

void GameManager::ShowErrorPopup(const std::string& title, const std::string& message) {
  if (ErrorPopups* p = features_->errorPopups.Get())
    p->ShowErrorPopup(title, message);
  else
    eng::Log::Warning("No error popup in this scene: " + title + ": " + message);
}
void GameManager::CloseErrorPopup() { Forward(features_->errorPopups, &ErrorPopups::CloseErrorPopup); }
void GameManager::OnErrorPopupClosed() { Forward(features_->errorPopups, &ErrorPopups::OnErrorPopupClosed); }

void GameManager::OnUserTouch() {
  hasUserTouchedScreen_ = true;
  lastTouchTime_ = static_cast<float>(world().time().time);
  if (FirstLevelHint* h = features_->firstLevelHint.Get()) h->OnUserTouch();
}

}  // namespace game
