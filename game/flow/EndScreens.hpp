#pragma once
// The two screens that end a level. GameClear (the win screen) pays the level reward: a plain claim of
// 75 coins, or, from level 2 on, 150 coins after a rewarded advertisement; coins fly to the counter,
// then the screen closes, the progress is saved and "Game" is loaded for the next level. GameFailed
// (the fail screen) continues the same level with 30 more seconds after a rewarded advertisement, or
// retries it by loading "Game" again. Both animate their parts with scale tweens on real time and guard
// their buttons against double taps. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/World.hpp"
#include "game/flow/FeatureLinks.hpp"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace game {

class GameClear : public WinScreen {
 public:
  static eng::Ref<GameClear> Instance;  // the first win screen; a later one destroys its own object
  static constexpr int REWARD = 75;
  static constexpr int REWARD_WITH_AD = 150;
  // Coins a win owes until its claim, saved with the win so that a game ended on the win screen pays
  // them at its next start.
  static constexpr const char* UNCLAIMED_REWARD_KEY = "UnclaimedReward";

  eng::Ref<eng::GameObject> backdrop;             // the dim behind the screen; shown while the screen is open
  eng::Ref<eng::GameObject> imageWelldone;        // headline
  eng::Ref<eng::GameObject> imageGlow;            // glow behind the headline picture
  eng::Ref<eng::GameObject> imageWin;             // main picture; wobbles while the screen is open
  eng::Ref<eng::GameObject> buttonClaim;          // the plain claim (75 coins)
  eng::Ref<eng::GameObject> buttonClaimAds;       // the claim after an advertisement (150 coins)
  eng::Template coinTemplate;                     // one flying coin (a UI image)
  eng::Ref<eng::GameObject> coinInitialPosition;  // where plain-claim coins appear; the screen if unset
  eng::Ref<eng::GameObject> coinInitialAdsPosition;  // where 150-coin claim coins appear
  eng::Ref<eng::GameObject> coinTargetPosition;      // the coin counter; the screen if unset
  float coinAnimationDuration = 1;                   // seconds of the flight to the counter
  int coinsToSpawn = 10;                             // most coins shown flying (at least 1)
  float clickTimeoutDuration = 10;  // game seconds until a pending advertisement claim frees the buttons
  bool isAnimatingCoins = false;
  bool isProcessingClick = false;
  eng::RoutineHandle clickTimeoutHandle;
  std::string title = "Well done!";  // the headline's words
  eng::Ref<eng::Text> levelText;     // under the headline: the level just cleared ("Level 9 cleared")
  // Playing a level from the level editor: only the plain claim is offered, and once it is done this
  // runs instead of saving the progress and loading "Game" for the next level (empty: the game's way).
  std::function<void()> afterClaim;
  // Named instead of "Level N" in "... cleared" when set (a level the editor plays in place).
  std::string levelName;

  void Awake() override;
  // The click guard is cleared and a running time-out stopped whenever the screen is enabled.
  void OnEnable() override;
  void OnDestroy() override;

  // Also records the plain reward as owed (saved with the win by the caller's batch).
  void Show() override;
  void Hide(std::function<void()> then) override;
  // Pays what UNCLAIMED_REWARD_KEY holds with the coin flight, and forgets it, in one save.
  void PayUnclaimedReward() override;
  void OnClickedClaim();
  void OnClickedClaimAds();
  // Flies min(coinsToSpawn, coinAmount) coins from the claim's anchor to the counter, then runs `then`;
  // with a flight already running, runs `then` at once.
  void StartCoinAnimation(int coinAmount, std::function<void()> then);
  int CoinsInFlight() const { return coinsRemaining_; }
  bool IsOpen() const;

 private:
  void ResetScaleToZero();
  // The parts grow in (the screen's labels have their rasters by now).
  void GrowIn(bool offerAd);
  void DoLoopAnimation();
  void DelayedHide(std::function<void()> then);
  eng::Routine ResetClickFlagAfterTimeout();
  void StopClickTimeout();
  // Saves the progress, asks for the app-open advertisement and reloads "Game".
  void FinishClaim();
  // The 150 coins (already paid) fly to the counter, then the screen closes.
  void FlyDoubleReward();
  int coinsRemaining_ = 0;
  eng::RoutineHandle textWait_;  // the labels' rasters, before the parts grow in
  bool rewardArrived_ = false;
  eng::Subscription adClosed_;
  std::vector<eng::Subscription> buttonListeners_;
};

class GameFailed : public FailScreen {
 public:
  eng::Ref<eng::GameObject> imageFailed;      // headline; wobbles while the screen is open
  eng::Ref<eng::GameObject> imageLose;        // second picture
  eng::Ref<eng::GameObject> buttonRetry;      // retry the level
  eng::Ref<eng::GameObject> buttonPlayOnAds;  // continue with 30 more seconds after an advertisement
  bool isProcessingClick = false;
  // Game seconds after which a continue whose advertisement neither paid nor closed frees the buttons.
  float clickTimeoutDuration = 10;
  std::string title = "Time's up!";

  // Binds the two buttons.
  void Awake() override;
  void OnDestroy() override;
  void Show() override;
  void Hide(std::function<void()> then) override;
  void OnClickedPlayOnAds();
  void OnClickedRetry();
  bool IsOpen() const;

 private:
  void ResetScaleToZero();
  void GrowIn();
  void DoLoopAnimation();
  eng::Routine ResetClickFlagAfterTimeout();
  void ReleaseGuard();
  eng::RoutineHandle textWait_;
  bool rewardArrived_ = false;
  eng::Subscription adClosed_;
  eng::RoutineHandle clickTimeoutHandle_;
  std::vector<eng::Subscription> buttonListeners_;
};

// Both screens on their own canvas (above the HUD, below the popups), hidden; the win screen's coins fly
// to `coinFrame` (the HUD's coin counter, may be null).
struct EndScreens {
  GameClear* win = nullptr;
  GameFailed* fail = nullptr;
};
EndScreens BuildEndScreens(eng::World& world, eng::GameObject* coinFrame);

}  // namespace game
