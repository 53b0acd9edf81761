// GameManager: creation, the scene's start-up sequence, teardown, and the forwarders to the features that
// plug in through the links of Features.hpp.
#include "game/flow/GameManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Saturate.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/flow/Loading.hpp"
#include "game/player/UserManager.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/scene/Features.hpp"

namespace game {

eng::Ref<GameManager> GameManager::Instance;
eng::OwnedEvent<GameManager, int> GameManager::OnLevelStarted;
eng::OwnedEvent<GameManager, int> GameManager::OnLevelCompleted;

GameManager::GameManager() : features_(std::make_unique<FeatureLinks>()) {}
GameManager::~GameManager() = default;

void GameManager::Awake() {
  world().time().targetFrameRate = 60;
  if (!Instance) Instance = this;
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

  if (eng::GameObject* freeze = freezeTimeEffect.Get()) freeze->SetActive(false);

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
      },
      this)
      .SetUpdate(true);

  if (eng::Text* t = textTime.Get()) _defaultTimeColor = t->color;
}

void GameManager::OnDestroy() {
  appOpenClosedSubscription_.Reset();
  StopWarningPulse();
}

// ---- calls into later features

void GameManager::UpdateBoosterUI() {
  if (BoosterPanel* p = features_->boosterPanel.Get()) p->UpdateBoosterUI();
}

void GameManager::ClearHintBoosterEffects() {
  if (HintBooster* h = features_->hintBooster.Get()) h->ClearHintBoosterEffects();
}

void GameManager::OnCharacterTapped(CharacterController* character) {
  if (HintBooster* h = features_->hintBooster.Get()) h->OnCharacterTapped(character);
}

void GameManager::OnCharacterDragCancelled(CharacterController* character) {
  if (HintBooster* h = features_->hintBooster.Get()) h->OnCharacterDragCancelled(character);
}

void GameManager::OnTapOutside() {
  if (HintBooster* h = features_->hintBooster.Get()) {
    if (!h->OnTapOutside()) return;
  }
  if (LevelContainer* level = CurrentLevelContainer.Get()) level->OnTapOutside();
}

void GameManager::UpdateHintBoardUI() {
  if (HintBoard* b = features_->hintBoard.Get()) b->UpdateHintBoardUI();
}

void GameManager::LoadHintBoardState() {
  if (HintBoard* b = features_->hintBoard.Get()) b->LoadHintBoardState();
}

void GameManager::InitializeFirstLevelTutorial() {
  if (FirstLevelHint* h = features_->firstLevelHint.Get()) h->InitializeFirstLevelTutorial();
}

void GameManager::HandleFirstLevelTutorial() {
  if (FirstLevelHint* h = features_->firstLevelHint.Get()) h->HandleFirstLevelTutorial();
}

void GameManager::CancelTutorialSequence() {
  if (FirstLevelHint* h = features_->firstLevelHint.Get()) h->CancelTutorialSequence();
}

void GameManager::CleanupTutorialEvents() {
  if (FirstLevelHint* h = features_->firstLevelHint.Get()) h->CleanupTutorialEvents();
}

void GameManager::HideTutorial() {
  if (FirstLevelHint* h = features_->firstLevelHint.Get()) h->HideTutorial();
}

void GameManager::ShowErrorPopup(const std::string& title, const std::string& message) {
  if (ErrorPopups* p = features_->errorPopups.Get())
    p->ShowErrorPopup(title, message);
  else
    eng::Log::Warning("No error popup in this scene: " + title + ": " + message);
}

void GameManager::CloseErrorPopup() {
  if (ErrorPopups* p = features_->errorPopups.Get()) p->CloseErrorPopup();
}

void GameManager::OnErrorPopupClosed() {
  if (ErrorPopups* p = features_->errorPopups.Get()) p->OnErrorPopupClosed();
}

void GameManager::OnUserTouch() {
  hasUserTouchedScreen_ = true;
  lastTouchTime_ = static_cast<float>(world().time().time);
  if (FirstLevelHint* h = features_->firstLevelHint.Get()) h->OnUserTouch();
}

void GameManager::ResetUserTouch() {
  hasUserTouchedScreen_ = false;
  lastTouchTime_ = static_cast<float>(world().time().time);
}

}  // namespace game
