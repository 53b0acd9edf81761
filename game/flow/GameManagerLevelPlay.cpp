// GameManager: starting a level, the countdown and its display, winning, losing and continuing.
#include <cmath>
#include <exception>
#include <iomanip>
#include <sstream>

#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"
#include "engine/physics/Collider2D.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Graphic.hpp"
#include "game/audio/AudioService.hpp"
#include "game/flow/GameManager.hpp"
#include "game/flow/Loading.hpp"
#include "game/player/UserManager.hpp"
#include "game/puzzle/InputManager.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/scene/Features.hpp"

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
      old->UnhighlightAllSeats();
      old->UnhighlightAllCharacters();
      old->HideAllCharacterMessages(nullptr);
      eng::Tweens::Kill(&old->gameObject());
      eng::Tweens::Kill(old);
      world().Destroy(&old->gameObject());
      CurrentLevelContainer.Reset();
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
    eng::GameObject* root = world().Instantiate(levelContainers[static_cast<size_t>(level - 1)]);
    LevelContainer* container = root ? root->GetComponent<LevelContainer>() : nullptr;
    if (!container) {
      eng::Log::Error(eng::Str("Error starting level: layout ", level, " has no level container"));
      return;
    }
    CurrentLevelContainer = container;
    if (!untimed) timeLeft = container->GetTimeLimit();

    if (AudioService* audio = audioService.Get()) audio->PlayLevelMusic(container->levelData.backgroundMusic);

    ShowLevelHUD();

    if (playerLevel == 1) InitializeFirstLevelTutorial();
  } catch (const std::exception& e) {
    eng::Log::Error(std::string("Error starting level: ") + e.what());
  }
}

void GameManager::StartCountdown() {
  if (isLevelComplete_) return;
  isLevelStart_ = true;
  UpdateBoosterUI();
}

void GameManager::AddTime(float seconds) {
  timeLeft += seconds;
  UpdateTimer(timeLeft);
}

void GameManager::Update() {
  if (world().time().frameCount % 60 == 0) UpdateHintBoardUI();
  if (PlayerLevel() == 1 && !isLevelComplete_) HandleFirstLevelTutorial();
  if (isLevelComplete_ || !isLevelStart_) return;

  float dt = world().time().deltaTime;
  if (isTimeFrozen_) {
    timeFreezeRemaining_ -= dt;
    if (eng::GameObject* freeze = freezeTimeEffect.Get()) freeze->SetActive(true);
    if (timeFreezeRemaining_ <= 0) {
      isTimeFrozen_ = false;
      timeFreezeRemaining_ = 0;
      if (eng::GameObject* freeze = freezeTimeEffect.Get()) freeze->SetActive(false);
      UpdateBoosterUI();
      UpdateTimer(timeLeft);
    }
    return;
  }
  if (isTimerPaused_) return;

  timeLeft -= dt;
  UpdateTimer(timeLeft);
  if (eng::GameObject* freeze = freezeTimeEffect.Get()) freeze->SetActive(false);

  if (timeLeft <= 0 && !isLevelComplete_) {
    isLevelComplete_ = true;
    PlaySfx(AudioService::SFXKeys::Failure);
    eng::Tweens::DelayedCall(
        FAIL_SCREEN_DELAY, [this] { ShowFailureFeedback(); }, this)
        .SetUpdate(true);
  }
}

std::string GameManager::FormatTime(float t) {
  int minutes = static_cast<int>(t / 60.f);
  int seconds = static_cast<int>(std::fmod(t, 60.f));
  std::ostringstream out;
  out << minutes << ':' << std::setw(2) << std::setfill('0') << seconds;
  return out.str();
}

void GameManager::UpdateTimer(float t) {
  eng::Text* text = textTime.Get();
  if (!text) {
    eng::Log::Warning("Timer text reference is missing");
    return;
  }
  eng::Transform* groupTransform = text->transform().parent();
  eng::GameObject* group = groupTransform ? &groupTransform->gameObject() : nullptr;
  if (std::isinf(t) && t > 0) {
    if (group) group->SetActive(false);
    return;
  }
  if (group) group->SetActive(true);

  if (t <= 0) {
    text->text = "Time's up!";
    text->color = WARNING_RED;
    text->transform().SetLocalScale(_defaultTimeScale);
    StopWarningPulse();
    return;
  }

  text->text = FormatTime(t);

  if (t <= WARNING_TIME) {
    if (eng::GameObject* warning = warningEffect.Get()) warning->SetActive(true);
    if (!_timerIsRed) {
      text->color = WARNING_RED;
      _timerIsRed = true;
      _defaultTimeScale = text->transform().localScale();
      if (!world().routines().IsRunning(_timerAnimHandle)) _timerAnimHandle = StartRoutine(WarningPulse());
    }
  } else {
    if (eng::GameObject* warning = warningEffect.Get()) warning->SetActive(false);
    RestoreTimerLook();
    StopWarningPulse();
  }

  if (!isTimeFrozen_) {
    if (eng::GameObject* hand = timeRotator.Get()) {
      eng::Transform& tr = hand->transform();
      tr.SetLocalRotation(tr.localRotation() - 60.f * world().time().deltaTime);
    }
  }
}

void GameManager::RestoreTimerLook() {
  if (!_timerIsRed) return;
  if (eng::Text* text = textTime.Get()) {
    text->color = _defaultTimeColor;
    text->transform().SetLocalScale(_defaultTimeScale);
  }
  _timerIsRed = false;
}

eng::Routine GameManager::WarningPulse() {
  for (;;) {
    PlaySfx(AudioService::SFXKeys::ClockTick);
    if (eng::Text* text = textTime.Get()) text->transform().SetLocalScale(_defaultTimeScale * 1.2f);
    co_await eng::WaitSeconds{0.15f};
    if (eng::Text* text = textTime.Get()) text->transform().SetLocalScale(_defaultTimeScale);
    co_await eng::WaitSeconds{0.85f};
  }
}

void GameManager::StopWarningPulse() {
  if (_timerAnimHandle) StopRoutine(_timerAnimHandle);
  _timerAnimHandle = {};
}

void GameManager::GameClear() {
  isLevelComplete_ = true;
  CancelTutorialSequence();
  ShowWinPopup();  // before the level number advances, so the screen sees the level just won
  ChooseNextLayout();
}

void GameManager::GameFailed() { ShowFailureFeedback(); }

void GameManager::ShowFailureFeedback() {
  if (AudioService* audio = AudioService::Instance.Get()) audio->PlayMusic(false);
  if (FailScreen* screen = features_->failurePopup.Get()) screen->Show();
}

void GameManager::ShowWinPopup() {
  if (WinScreen* screen = features_->winPopup.Get()) screen->Show();
}

void GameManager::PlayConfetti() {
  PlaySfx(AudioService::SFXKeys::Confetti);
  if (!confetti) return;
  if (eng::GameObject* effect = world().Instantiate(confetti, &gameObject())) effect->SetActive(true);
}

void GameManager::ContinueGameAfterAd() {
  eng::Log::Info("Continue game after ad");
  isLevelComplete_ = false;
  timeLeft += CONTINUE_EXTRA_TIME;
  UpdateTimer(timeLeft);
  if (eng::GameObject* warning = warningEffect.Get()) warning->SetActive(false);
  if (eng::Text* text = textTime.Get()) {
    text->color = _defaultTimeColor;
    text->transform().SetLocalScale(_defaultTimeScale);
    _timerIsRed = false;
    StopWarningPulse();
  }
  UserManager* user = UserManager::Instance.Get();
  if (user && user->BgmOn()) {
    if (AudioService* audio = AudioService::Instance.Get()) audio->PlayMusic(true);
  }
  world().time().timeScale = 1;
  ShowLevelHUD();
  EnablePlayerInput();
}

namespace {
void EnableBehaviours(eng::GameObject& go) {
  if (!go.activeSelf()) return;
  for (const auto& c : go.components()) {
    // Behaviours only: drawing, cameras and colliders keep their own switches.
    if (dynamic_cast<eng::Renderer*>(c.get()) || dynamic_cast<eng::Camera*>(c.get()) ||
        dynamic_cast<eng::Collider2D*>(c.get()) || dynamic_cast<eng::Graphic*>(c.get()))
      continue;
    c->SetEnabled(true);
  }
  for (eng::Transform* child : go.transform().children()) EnableBehaviours(child->gameObject());
}
}  // namespace

void GameManager::EnablePlayerInput() {
  for (eng::GameObject* root : world().Roots()) EnableBehaviours(*root);
}

}  // namespace game
