#pragma once
// The single controller of the game scene: the level in play, its countdown, winning and losing, the
// order in which layouts are played and the scene's start-up. One per "Game" scene. Main thread only;
// nothing throws to a caller. The operations the game names on it for a feature are one-line forwarders
// to the feature's component, through its link in FeatureLinks (an empty link skips the step; see "Adding
// a feature" in README.md); the HUD's widgets and effects are the `Hud`'s. Every flag has one owner:
// others read it through an accessor and change it only through the owner's operations.
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "game/data/Enums.hpp"
#include "game/flow/FeatureLinks.hpp"
#include "game/flow/Hud.hpp"
#include "game/flow/LevelPrepare.hpp"
#include "game/flow/LevelShelf.hpp"
#include "game/flow/Loading.hpp"
#include "game/flow/SceneController.hpp"
#include "game/hints/WishSolver.hpp"

namespace game {

class AudioService;
class LevelContainer;

class GameManager : public eng::Component {
 public:
  // The live controller; set at creation when no live one is registered.
  static eng::Ref<GameManager> Instance;

  // ---- level play
  // The authored layouts in play order: layout n (1-based) is the n-th file of the order file, read when
  // first played; a refused one is passed over when play reaches it (PassRefusedLayouts).
  LevelShelf levelContainers;
  eng::Ref<AudioService> audioService;
  eng::Template confetti;                          // spawned as a child of the controller when a level is won
  eng::Ref<eng::GameObject> tutorial;              // the first-level tutorial overlay; hidden at creation
  eng::Ref<LevelContainer> CurrentLevelContainer;  // the level in play; empty before the first start
  float timeLeft = std::numeric_limits<float>::infinity();  // seconds; infinity: untimed
  float TimeLeft() const { return timeLeft; }

  // ---- flags owned here, read by everyone
  bool IsLevelComplete() const { return isLevelComplete_; }  // the level is over, won or lost
  bool IsLevelStart() const { return isLevelStart_; }  // the countdown has begun (first touch on a character)
  bool IsTimeFrozen() const { return isTimeFrozen_; }  // the time booster's freeze runs
  float TimeFreezeRemaining() const { return timeFreezeRemaining_; }  // seconds
  bool IsTimerPaused() const { return timerHolds_ != 0; }  // some holder keeps the countdown paused
  bool HasUserTouchedScreen() const { return hasUserTouchedScreen_; }  // since the level started
  // A hint of the hint booster is being shown (the hint booster keeps the flag; false without one).
  bool IsHintBoosterActive() const {
    return features_.hintBooster && features_.hintBooster->IsHintBoosterActive();
  }

  // Everything that plugs in (see the rule above). Filled by the part builders.
  FeatureLinks& Features() { return features_; }

  eng::Ref<Hud> hud;                    // the in-level HUD: level label, coin counter, timer and effects
  eng::Ref<Loading> loading;            // the loading overlay
  eng::Ref<LevelPrepare> levelPrepare;  // makes the level's first frame ahead during the loading wait
  eng::Ref<eng::GameObject> uiCanvas;   // the popups' canvas: popups are created under it

  // The player's level number: at scene start, and by the next-level transition.
  static eng::OwnedEvent<GameManager, int> OnLevelStarted;
  static eng::OwnedEvent<GameManager, int> OnLevelCompleted;

  // ---- level order
  std::vector<int> shuffledLevelIndices;
  int shuffleIndex = 0;
  static constexpr const char* SHUFFLED_INDICES_KEY = "ShuffledLevelIndices";
  static constexpr const char* SHUFFLE_INDEX_KEY = "ShuffleIndex";
  int lastLevelToLoad = 1;  // layout number (1..N) StartLevel plays next
  static constexpr const char* LAST_LEVEL_TO_LOAD_KEY = "LastLevelToLoad";
  int totalLevelsCompleted = 0;
  static constexpr const char* TOTAL_LEVELS_COMPLETED_KEY = "TotalLevelsCompleted";
  static constexpr const char* INITIAL_BOOSTERS_GIVEN_KEY = "InitialBoostersGiven";

  static constexpr float START_DELAY = 1.5f;          // real seconds from scene start to StartLevel
  static constexpr float FAIL_SCREEN_DELAY = 1.f;     // real seconds from time out to the fail screen
  static constexpr float CONTINUE_EXTRA_TIME = 30.f;  // seconds added by a continue
  static constexpr float HIDE_WAIT_LIMIT = 3.f;       // real seconds a transition waits for a screen
  static constexpr const char* GAME_SCENE = "Game";

  // ---- hooks
  // Target frame rate, registration, level order state, tutorial overlay hidden.
  void Awake() override;
  // Start-up: player record, ad subscription, OnLevelStarted, starting boosters, loading overlay and
  // the delayed StartLevel.
  void Start() override;
  // The countdown.
  void Update() override;
  // Decides the time-out once every drop of the frame has been judged.
  void LateUpdate() override;
  void OnDestroy() override;

  // ---- level play
  void StartLevel();
  void StartCountdown();
  // Who pauses the countdown: it runs again only once every holder has resumed it, so a tutorial that
  // ends does not start it under an open booster offer.
  enum class TimerHold : unsigned { Other = 1, Tutorial = 2, BoosterOffer = 4 };
  void PauseTimer(TimerHold by = TimerHold::Other) { timerHolds_ |= static_cast<unsigned>(by); }
  void ResumeTimer(TimerHold by = TimerHold::Other) { timerHolds_ &= ~static_cast<unsigned>(by); }
  void AddTime(float seconds) { UpdateTimer(timeLeft += seconds); }
  void UpdateTimer(float t);
  void GameClear();
  void GameFailed() { ShowFailureFeedback(); }
  void ShowFailureFeedback();
  void ShowWinPopup() { features_.Call(&WinScreen::Show); }
  void PlayConfetti();
  void ContinueGameAfterAd();
  void EnablePlayerInput() { EnableBehaviours(world()); }

  // ---- HUD and overlays
  void ShowLevelHUD();
  void ShowHUD() { ShowLevelHUD(); }
  void HideLevelHUD();
  void HideHUD() { HideLevelHUD(); }
  void HideIngameUIs();
  void UpdateCoinDisplay();
  void ForceShowCoinUIForVictory();
  void DisableWarningEffect() { Call(hud, &Hud::DisableWarningEffect); }
  void StopWarningEffects();
  void OnSettingsClicked();
  void ShowLoading(bool show) { Call(loading, &Loading::Show, show); }
  void PauseAndShowLoadingForAd() { ShowLoading(true); }
  void ResumeGameplayAfterAd() { ShowLoading(false); }

  // ---- level order
  void LoadLevelProgress();
  void SaveLevelProgress();
  void LoadShuffleState();
  void SaveShuffleState();
  void ShuffleLevels();
  void RequestNextLevelFromPopup() { StartRoutine(NextLevelRoutine()); }
  int LevelCount() const { return levelContainers.Count(); }

  // ---- calls into later features (each forwards to its link; nothing happens while it is empty)
  void UpdateBoosterUI() { features_.Call(&BoosterPanel::UpdateBoosterUI); }
  void ClearHintBoosterEffects() { features_.Call(&HintBooster::ClearHintBoosterEffects); }
  void OnCharacterTapped(CharacterController* c) { features_.Call(&HintBooster::OnCharacterTapped, c); }
  void OnCharacterDragCancelled(CharacterController* c) {
    features_.Call(&HintBooster::OnCharacterDragCancelled, c);
  }
  // A press that hit no character: the hint booster's part, then the level container's OnTapOutside.
  void OnTapOutside();
  void UpdateHintBoardUI() { features_.Call(&HintBoard::UpdateHintBoardUI); }
  void LoadHintBoardState() { features_.Call(&HintBoard::LoadHintBoardState); }
  void InitializeFirstLevelTutorial() { features_.Call(&FirstLevelHint::InitializeFirstLevelTutorial); }
  void HandleFirstLevelTutorial() { features_.Call(&FirstLevelHint::HandleFirstLevelTutorial); }
  void CancelTutorialSequence() { features_.Call(&FirstLevelHint::CancelTutorialSequence); }
  void CleanupTutorialEvents() { features_.Call(&FirstLevelHint::CleanupTutorialEvents); }
  void HideTutorial() { features_.Call(&FirstLevelHint::HideTutorial); }
  // hasUserTouchedScreen, then the first-level hint's own record of the touch.
  void OnUserTouch();

  // ---- the time booster's freeze of the countdown: restarts at `seconds`, shows the frost, ends the
  // low-time warning and refreshes the booster buttons.
  static constexpr float TIME_FREEZE_DURATION = 30.f;
  void StartTimeFreeze(float seconds = TIME_FREEZE_DURATION);

  // ---- boosters (game/hints)
  void OnTimeBoosterClicked() { features_.Call(&BoosterPanel::OnTimeBoosterClicked); }
  void OnHintBoosterClicked() { features_.Call(&HintBooster::OnHintBoosterClicked); }
  void ShowVisualHint() { features_.Call(&HintBooster::ShowVisualHint); }
  void ClearHintIndicators() { features_.Call(&HintBooster::ClearHintIndicators); }
  void ClearRedHighlights() { features_.Call(&HintBooster::ClearRedHighlights); }
  void OnUseCoin1() { features_.Call(&BoosterPanel::OnUseCoin1); }
  void OnUseCoin2() { features_.Call(&BoosterPanel::OnUseCoin2); }
  void OnUseAlternative1() { features_.Call(&BoosterPanel::OnUseAlternative1); }
  void OnUseAlternative2() { features_.Call(&BoosterPanel::OnUseAlternative2); }
  void ShowAdFailedPopup(const std::string& booster) {
    features_.Call(&BoosterPanel::ShowAdFailedPopup, booster);
  }
  void CreateResourceEffectAtPosition(ResourceType type, int count, eng::Vec2 screenPosition) {
    features_.Call(&BoosterPanel::CreateResourceEffectAtPosition, type, count, screenPosition);
  }

  // ---- the error popup (game/popups): the one way to show a message box
  void ShowErrorPopup(const std::string& title, const std::string& message);
  void ShowErrorMessage(const std::string& title, const std::string& message) {
    ShowErrorPopup(title, message);
  }
  void CloseErrorPopup() { features_.Call(&ErrorPopups::CloseErrorPopup); }
  void OnErrorPopupClosed() { features_.Call(&ErrorPopups::OnErrorPopupClosed); }

  // ---- hint board (game/hints)
  void OnHintBoardClicked() { features_.Call(&HintBoard::OnHintBoardClicked); }
  float GetHintBoardCooldownRemaining() {
    return features_.hintBoard ? features_.hintBoard->GetHintBoardCooldownRemaining() : 0.f;
  }
  void StartHintBoardCooldown() { features_.Call(&HintBoard::StartHintBoardCooldown); }
  void ShowHintBoard() { features_.Call(&HintBoard::ShowHintBoard); }
  void HideCharacterHintBoard() { features_.Call(&HintBoard::HideCharacterHintBoard); }
  void ResetHintState() {
    ClearHintIndicators();
    HideCharacterHintBoard();
  }
  void HideHint() { HideCharacterHintBoard(); }
  void StopAdsIconAnimation() { features_.Call(&HintBoard::StopAdsIconAnimation); }

  // ---- wish solver (game/hints/WishSolver, over CurrentLevelContainer)
  using Character = CharacterController;
  std::vector<Character*> GetUnplacedCharacters() const { return Solver().GetUnplacedCharacters(); }
  std::vector<Character*> GetUnsatisfiedCharacters() const { return Solver().GetUnsatisfiedCharacters(); }
  const Requirement* GetCharacterRequirement(const Character* c) const {
    return Solver().GetCharacterRequirement(c);
  }
  // The candidate and in-place tests need no level: the solver's own.
  static constexpr auto IsRequirementSatisfiedForCharacter = &WishSolver::IsRequirementSatisfiedForCharacter;
  static constexpr auto WouldRequirementBeSatisfiedAtSeat = &WishSolver::WouldRequirementBeSatisfiedAtSeat;
  static constexpr auto CheckAloneRequirement = &WishSolver::CheckAloneRequirement;
  static constexpr auto CheckNextToRequirement = &WishSolver::CheckNextToRequirement;
  static constexpr auto CheckNotNextToRequirement = &WishSolver::CheckNotNextToRequirement;
  static constexpr auto CheckNextToAllRequirement = &WishSolver::CheckNextToAllRequirement;
  static constexpr auto WouldAloneRequirementBeSatisfiedByReplacement =
      &WishSolver::WouldAloneRequirementBeSatisfiedByReplacement;

 private:
  friend class GameManagerTestAccess;  // tests set up states no play reaches directly
  eng::Routine NextLevelRoutine();
  void ChooseNextLayout();
  // The next layout of the replay permutation for `level` (made anew when used up), or `fallback`.
  int DealReplayLayout(int level, int fallback);
  int PassRefusedLayouts(int layout);
  void HideScreens();
  // Subscribes to what the level container and the touch input raise (Awake).
  void ListenToPlay();
  // The level is over (won or lost) or open again; the level in play learns it too.
  void SetLevelOver(bool over);
  void SetCurrentLevel(LevelContainer* level);
  // Runs `op` on the component behind `link`; nothing while the link is empty.
  template <class F, class... P, class... A>
  static void Call(const eng::Ref<F>& link, void (F::*op)(P...), A&&... args) {
    if (F* f = link.Get()) (f->*op)(std::forward<A>(args)...);
  }
  WishSolver Solver() const;  // over the level in play

  FeatureLinks features_;
  bool isLevelComplete_ = false;
  bool isLevelStart_ = false;
  bool isTimeFrozen_ = false;
  float timeFreezeRemaining_ = 0;
  unsigned timerHolds_ = 0;  // TimerHold bits
  bool hasUserTouchedScreen_ = false;
  eng::Subscription appOpenClosedSubscription_;
  std::vector<eng::Subscription> playSubscriptions_;
};

}  // namespace game
