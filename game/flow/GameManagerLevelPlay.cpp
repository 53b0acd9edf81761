// GameManager: starting a level, the countdown and its display, winning, losing and continuing.
#include <exception>
#include <limits>

#include "engine/core/Log.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/tween/Tween.hpp"
#include "game/ads/AdFlowManager.hpp"
#include "game/audio/AudioService.hpp"
#include "game/flow/GameManager.hpp"
#include "game/player/UserManager.hpp"
#include "game/puzzle/InputManager.hpp"
#include "game/puzzle/LevelContainer.hpp"

namespace game {

namespace {
constexpr float kInfinity = std::numeric_limits<float>::infinity();

void PlaySfx(const char* key) {
  if (AudioService* audio = AudioService::Instance.Get()) audio->PlaySFXByKey(key);
}
}  // namespace

void GameManager::StartLevel() {
  try {
    int level = lastLevelToLoad;
    eng::Log::Info(eng::Str("StartLevel called with lastLevelToLoad: ", level));
    if (level < 1 || level > LevelCount()) {
      eng::Log::Warning(eng::Str("Level index ", level, " out of range, defaulting to level 1"));
      lastLevelToLoad = 1;
      level = 1;
    }
    level = PassRefusedLayouts(level);
    int playerLevel = PlayerLevel();
    eng::Log::Info(eng::Str("Loading level ", level, " (UserManager.CurrentLevel: ", playerLevel, ")"));

    // The first level is untimed by the player's level number; any other level takes its layout's
    // limit, read from the layout once it is built below.
    bool untimed = playerLevel == 1;
    if (untimed) {
      timeLeft = kInfinity;
      eng::Log::Info("Level 1: Time attack disabled (infinite time)");
    }

    isLevelComplete_ = false;
    isLevelStart_ = false;

    if (LevelContainer* old = CurrentLevelContainer.Get()) {
      old->Dismiss();
      SetCurrentLevel(nullptr);
    }

    CleanupTutorialEvents();
    if (InputManager* input = InputManager::Instance.Get()) input->ResetInputState();

    if (UserManager* user = UserManager::Instance.Get()) {
      user->IncrementLevelAttempts(level);
      user->SaveUserData();
    }

    if (LevelCount() == 0) {
      eng::Log::Error("Error starting level: no level layouts");
      return;
    }
    const eng::Template* layout = levelContainers.Layout(level);
    if (!layout) {
      eng::Log::Error("Error starting level: no level layout can be played");
      return;
    }
    eng::GameObject* root = world().Instantiate(*layout);
    LevelContainer* container = root ? root->GetComponent<LevelContainer>() : nullptr;
    if (!container) {
      eng::Log::Error(eng::Str("Error starting level: layout ", level, " has no level container"));
      return;
    }
    SetCurrentLevel(container);
    if (!untimed) timeLeft = container->GetTimeLimit();

    if (AudioService* audio = audioService.Get()) audio->PlayLevelMusic(container->levelData.backgroundMusic);

    ShowLevelHUD();

    if (playerLevel == 1) InitializeFirstLevelTutorial();
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Error starting level: ") + e.what());
  }
}

void GameManager::ListenToPlay() {
  playSubscriptions_.clear();
  auto listen = [this](auto& event, auto fn) { playSubscriptions_.push_back(event.Subscribe(fn, this)); };
  auto clearHint = [this](CharacterController*) {
    if (IsHintBoosterActive()) ClearHintBoosterEffects();
  };
  using Keys = AudioService::SFXKeys;
  listen(LevelContainer::OnFirstInteraction, [this] { StartCountdown(); });
  listen(LevelContainer::OnTapped, [this](CharacterController* c) { OnCharacterTapped(c); });
  listen(LevelContainer::OnPicked, [clearHint](CharacterController* c) {
    clearHint(c);
    PlaySfx(Keys::Pick);
  });
  listen(LevelContainer::OnSeated, clearHint);
  listen(LevelContainer::OnDropCancelled, [this](CharacterController* c) { OnCharacterDragCancelled(c); });
  listen(LevelContainer::OnDropSettled,
         [](CharacterController*, bool seated) { PlaySfx(seated ? Keys::Pop : Keys::Cancel); });
  listen(LevelContainer::OnAllWishesHeld, [this] {
    SetLevelOver(true);
    PlaySfx(Keys::Success);
    PlayConfetti();
  });
  listen(LevelContainer::OnClearCelebrated, [this] { GameClear(); });
  listen(InputManager::OnFingerDown, [this] {
    HideTutorial();
    OnUserTouch();
  });
  listen(AdFlowManager::OnAppOpenWaitStarted, [this] { PauseAndShowLoadingForAd(); });
  listen(AdFlowManager::OnAppOpenWaitGaveUp, [this] { ResumeGameplayAfterAd(); });
  listen(UserManager::OnCoinsChanged, [this](int) { UpdateCoinDisplay(); });
  listen(InputManager::OnPressedNothing, [this] { OnTapOutside(); });
  listen(InputManager::OnTouchTick, [] {
    if (AudioService* audio = AudioService::Instance.Get()) audio->PlayVibrationTick();
  });
}

void GameManager::SetLevelOver(bool over) {
  isLevelComplete_ = over;
  if (LevelContainer* level = CurrentLevelContainer.Get()) level->SetPlayOver(over);
}

void GameManager::SetCurrentLevel(LevelContainer* level) {
  CurrentLevelContainer = level;
  LevelContainer::SetCurrent(level);
}

void GameManager::StartCountdown() {
  if (isLevelComplete_) return;
  isLevelStart_ = true;
  UpdateBoosterUI();
}

void GameManager::Update() {
  if (world().time().frameCount % 60 == 0) UpdateHintBoardUI();
  if (PlayerLevel() == 1 && !isLevelComplete_) HandleFirstLevelTutorial();
  if (isLevelComplete_ || !isLevelStart_) return;

  float dt = world().time().deltaTime;
  Hud* h = hud.Get();
  if (isTimeFrozen_) {
    timeFreezeRemaining_ -= dt;
    if (h) h->ShowFreezeEffect(true);
    if (timeFreezeRemaining_ <= 0) {
      isTimeFrozen_ = false;
      timeFreezeRemaining_ = 0;
      if (h) h->ShowFreezeEffect(false);
      UpdateBoosterUI();
      UpdateTimer(timeLeft);
    }
    return;
  }
  if (IsTimerPaused()) return;

  timeLeft = std::max(0.f, timeLeft - dt);  // "Time's up!" at 0, while a drop under way is judged
  UpdateTimer(timeLeft);
  if ((h = hud.Get())) h->ShowFreezeEffect(false);
}

void GameManager::LateUpdate() {
  // The time-out is decided after every Update of the frame, and a passenger in the player's fingers is
  // put down first: a drop released in the frame the countdown reaches zero, or one that was under way
  // when it did, is judged before the level is lost, and a board it clears is a win.
  if (!isLevelStart_ || isLevelComplete_ || !(timeLeft <= 0)) return;
  if (InputManager* input = InputManager::Instance.Get(); input && input->isDragging) return;
  SetLevelOver(true);
  PlaySfx(AudioService::SFXKeys::Failure);
  eng::Tweens::DelayedCall(
      FAIL_SCREEN_DELAY, [this] { ShowFailureFeedback(); }, this)
      .SetUpdate(true);
}

void GameManager::StartTimeFreeze(float seconds) {
  isTimeFrozen_ = true;
  timeFreezeRemaining_ = seconds;
  if (Hud* h = hud.Get()) h->ShowFreezeEffect(true);
  StopWarningEffects();
  UpdateBoosterUI();
}

void GameManager::UpdateTimer(float t) {
  if (Hud* h = hud.Get()) return h->ShowTime(t, isTimeFrozen_);
  eng::Log::Warning("Timer text reference is missing");
}

void GameManager::GameClear() {
  SetLevelOver(true);
  CancelTutorialSequence();
  // The win, its next level and the reward it owes until the claim reach the store together.
  eng::Prefs::Batch batch;
  ShowWinPopup();  // before the level number advances, so the screen sees the level just won
  ChooseNextLayout();
}

void GameManager::ShowFailureFeedback() {
  if (AudioService* audio = AudioService::Instance.Get()) audio->PlayMusic(false);
  features_.Call(&FailScreen::Show);
}

void GameManager::PlayConfetti() {
  PlaySfx(AudioService::SFXKeys::Confetti);
  if (!confetti) return;
  if (eng::GameObject* effect = world().Instantiate(confetti, &gameObject())) effect->SetActive(true);
}

void GameManager::ContinueGameAfterAd() {
  eng::Log::Info("Continue game after ad");
  SetLevelOver(false);
  timeLeft += CONTINUE_EXTRA_TIME;
  UpdateTimer(timeLeft);
  if (Hud* h = hud.Get()) h->ResetTimerLook();
  if (AudioService* audio = AudioService::Instance.Get()) audio->ResumeMusic();
  world().time().timeScale = 1;
  ShowLevelHUD();
  EnablePlayerInput();
  // A board that was already solved when the time ran out clears now, without waiting for a drop.
  if (LevelContainer* container = CurrentLevelContainer.Get()) container->CheckAllRequirements();
}

}  // namespace game
