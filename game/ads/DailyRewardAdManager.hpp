#pragma once
// The daily reward: a HUD button beside the coin counter that plays a rewarded advertisement for coins,
// a few times per local calendar day. The label shows the views left ("{0}/3"); the count and its date
// are kept in the preference store, so the limit holds across restarts and starts again on each new
// local date (the settable clock in tests and the runner).
//
// Button (runner `click NAME`): "rewardAdButton".
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Object.hpp"

namespace eng {
class Button;
class Text;
}  // namespace eng

namespace game {

class ErrorPopups;

class DailyRewardAdManager : public eng::Component {
 public:
  static constexpr const char* WATCH_COUNT_KEY = "DailyReward_WatchCount";
  static constexpr const char* LAST_DATE_KEY = "DailyReward_LastWatchDate";

  int dailyLimit = 3;      // views per day
  int rewardAmount = 150;  // coins per completed view
  eng::Ref<eng::Button> rewardAdButton;
  eng::Ref<eng::Text> watchCountText;
  eng::Ref<ErrorPopups> errorPopups;  // tells the player when no advertisement is ready
  int dailyWatchCount = 0;            // views used on lastWatchDate
  std::string lastWatchDate;          // "yyyy-MM-dd", local

  // Wiring, loading, the daily reset and the label.
  void Start() override;
  void OnDestroy() override;
  // Once a second: a game left open past midnight gives the button its views back.
  void Update() override;

  void OnRewardAdButtonClicked();
  // Paid from the rewarded advertisement's earned-reward callback (on the main thread).
  void OnAdWatchedSuccessfully();
  void LoadData();
  // Both keys together, flushed at once.
  void SaveData();
  void CheckForDailyReset();
  void UpdateUI();

  // The label's text and whether the button takes presses, for the runner.
  std::string LabelText() const;
  bool Interactable() const;

 private:
  static std::string Today();
  eng::Subscription click_;
  eng::Subscription adClosed_;
  bool waitingForAd_ = false;
  bool coinsToFly_ = false;  // paid while the advertisement was still up: they fly once it has closed
  void FlyRewardCoins();
  bool started_ = false;
  float sinceDateCheck_ = 0;
};

// The button under the HUD's coin counter (shown wherever the counter shows) and its manager (null
// without a counter).
DailyRewardAdManager* BuildDailyRewardButton(eng::GameObject* coinFrame);

}  // namespace game
