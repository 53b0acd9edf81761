// GameManager: creation, the scene's start-up sequence, teardown, the HUD calls, the touch and the error
// popup calls.
#include "game/flow/GameManager.hpp"

#include "engine/core/Log.hpp"
#include "engine/core/Saturate.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/platform/Analytics.hpp"
#include "engine/tween/Tween.hpp"
#include "game/audio/AudioService.hpp"
#include "game/player/UserManager.hpp"
#include "game/puzzle/LevelContainer.hpp"

namespace game {

// Static, so the reference and both events outlive any single controller; users go through Get()
// and check for null.
eng::Ref<GameManager> GameManager::Instance;
eng::OwnedEvent<GameManager, int> GameManager::OnLevelStarted;
eng::OwnedEvent<GameManager, int> GameManager::OnLevelCompleted;

void GameManager::Awake() {
  world().time().targetFrameRate = 60;
  // Only the controller that becomes the registered instance subscribes to play events, so a
  // second one in the scene does not react to the same drops and touches.
  if (eng::RegisterInstance(Instance, this, eng::InstanceStyle::First)) ListenToPlay();
  // Level order is restored here because Start already needs lastLevelToLoad to choose the layout
  // to prepare.
  LoadLevelProgress();
  LoadShuffleState();
  if (eng::GameObject* t = tutorial.Get()) t->SetActive(false);
}

void GameManager::Start() {
  UserManager* user = UserManager::Instance.Get();
  // Comes first because later steps use the player's record, such as the coin balance shown by
  // UpdateCoinDisplay.
  if (user) user->LoadUserData();

  if (AppOpenAdEvents* ads = features_.ads.Get()) {
    appOpenClosedSubscription_ = ads->SubscribeAppOpenAdClosed([this] { ResumeGameplayAfterAd(); }, this);
  }

  eng::Analytics::LogEvent("game_scene_started");

  int level = PlayerLevel();
  // Listeners hear the player's level number here, before StartLevel runs in the delayed call
  // below.
  OnLevelStarted.Raise(level);

  if (AreaCompletionTracker* tracker = features_.areaCompletionTracker.Get()) tracker->ResetTracker();

  if (user) user->GrantStartingBoosters(INITIAL_BOOSTERS_GIVEN_KEY);

  LoadHintBoardState();
  UpdateBoosterUI();
  UpdateCoinDisplay();

  if (Hud* h = hud.Get()) h->ShowFreezeEffect(false);

  // Level 5 gives 4; the smallest int stays as it is, where a plain subtraction would overflow.
  int previousLevel = eng::SaturatingAdd(level, -1);  // a stored level may be any int
  ShowLoading(true);
  // The layout prepared should be the one StartLevel will play. With lastLevelToLoad 7 and player
  // level 12 it is 7; with 0 it is 12, and the delayed call then fills lastLevelToLoad from the
  // player's record.
  Call(levelPrepare, &LevelPrepare::Begin, lastLevelToLoad > 0 ? lastLevelToLoad : level);
  eng::Tweens::DelayedCall(
      START_DELAY,
      [this, previousLevel] {
        // Looked up again instead of capturing user, since the pointer from Start may no longer be
        // valid after the delay.
        UserManager* um = UserManager::Instance.Get();
        if (lastLevelToLoad <= 0 && um) {
          lastLevelToLoad = um->CurrentLevel();
          eng::Log::Info(eng::Str("Setting lastLevelToLoad to current user level: ", lastLevelToLoad));
        }
        // The overlay is hidden only after the level has started and the timer is refreshed, so
        // the player does not see those steps.
        StartLevel();
        if (um) um->IncrementLevelAttempts(previousLevel);
        UpdateTimer(timeLeft);
        ShowLoading(false);
        features_.Call(&WinScreen::PayUnclaimedReward);  // a win the game ended on pays now
      },
      this)
      .SetUpdate(true);

  // Runs at once, not after the delay, so the colour is read before the level starts.
  if (Hud* h = hud.Get()) h->CaptureTimerColour();
}

void GameManager::OnDestroy() {
  // The ad handler captures this, so the subscription must not outlive the controller.
  appOpenClosedSubscription_.Reset();
  playSubscriptions_.clear();
}

// ---- the HUD and the settings button

void GameManager::HideScreens() {
  if (WinScreen* w = features_.winPopup.Get()) w->Hide(nullptr);
  if (FailScreen* f = features_.failurePopup.Get()) f->Hide(nullptr);
}

// Showing and hiding the HUD both close the win and fail screens too; HideIngameUIs leaves them
// alone and clears the seat highlight instead.
void GameManager::ShowLevelHUD() {
  eng::Log::Info("Showing level HUD");
  if (Hud* h = hud.Get()) h->Show(PlayerLevel());
  HideScreens();
}

void GameManager::HideLevelHUD() {
  eng::Log::Info("Hiding level HUD");
  if (Hud* h = hud.Get()) h->Hide();
  HideScreens();
}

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

void GameManager::UpdateCoinDisplay() {
  // The return makes the warning below reachable only without a HUD.
  if (Hud* h = hud.Get()) return h->ShowCoins(PlayerLevel(), Balance());
  eng::Log::Warning("Coin text reference is missing");
}

void GameManager::ForceShowCoinUIForVictory() {
  if (Hud* h = hud.Get()) return h->ForceShowCoins(Balance());
  eng::Log::Warning("Coin text reference is missing");
}

void GameManager::StopWarningEffects() {
  eng::Log::Info("Stopping warning effects");
  if (Hud* h = hud.Get()) h->StopWarningEffects();
}

void GameManager::OnSettingsClicked() {
  if (AudioService* audio = AudioService::Instance.Get()) audio->PlayButtonFeedback();
  features_.Call(&SettingsPanel::Show);
}

// ---- calls into later features

void GameManager::OnTapOutside() {
  // The booster is asked first and can swallow the tap by returning false; without a booster the
  // tap goes straight to the level.
  if (HintBooster* h = features_.hintBooster.Get(); h && !h->OnTapOutside()) return;
  if (LevelContainer* level = CurrentLevelContainer.Get()) level->OnTapOutside();
}

void GameManager::ShowErrorPopup(const std::string& title, const std::string& message) {
  // Without a popup component the text goes to the log, so the message is not lost.
  if (ErrorPopups* p = features_.errorPopups.Get()) return p->ShowErrorPopup(title, message);
  eng::Log::Warning("No error popup in this scene: " + title + ": " + message);
}

// Built anew on each call, so it works on the level now in play; that pointer is null before the
// first start.
WishSolver GameManager::Solver() const { return WishSolver(CurrentLevelContainer.Get()); }

void GameManager::OnUserTouch() {
  // Set before the hint is told, so code run by the hint already sees this touch through
  // HasUserTouchedScreen.
  hasUserTouchedScreen_ = true;
  if (FirstLevelHint* h = features_.firstLevelHint.Get()) h->OnUserTouch();
}

}  // namespace game
