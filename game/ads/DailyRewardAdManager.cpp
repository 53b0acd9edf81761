/*
 * Sells a limited number of rewarded views per day for coins and keeps the count in the
 * preferences. A press first checks the date, then disables the button and asks AdmobAdsScript to
 * show the advertisement. The earned-reward callback counts the view, pays and saves, while the
 * close event starts a coin flight still owed and gives the button back after an unpaid view.
 * waitingForAd_ and coinsToFly_ carry the state between those two. Update only watches for the
 * date to change.
 */
#include "game/ads/DailyRewardAdManager.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"
#include "engine/platform/Clock.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/ads/Ads.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/ads/AdmobAdsScript.hpp"
#include "game/player/UserManager.hpp"
#include "game/popups/CoinFlight.hpp"
#include "game/popups/ErrorPopups.hpp"
#include "game/popups/UiKit.hpp"

namespace game {

// Dates are compared as text for equality, so a different format here would make the stored date
// look like another day and reset the count.
std::string DailyRewardAdManager::Today() { return eng::Clock::Now().ToString("yyyy-MM-dd"); }

void DailyRewardAdManager::Start() {
  eng::Button* button = rewardAdButton.Get();
  // Returning here leaves started_ false, so Update stays idle as well.
  if (!button) {
    eng::Log::Error("DailyRewardAdManager: rewardAdButton is not assigned");
    return;
  }
  click_ = button->onClick.AddListener([this] { OnRewardAdButtonClicked(); }, this);
  // An advertisement closed without paying gives the button back, so the player may try again.
  adClosed_ = AdmobAdsScript::OnAnyFullScreenAdClosed.Subscribe(
      [this] {
        // Comes before the waiting check because a paid view has already cleared waitingForAd_ and
        // would return below with its coins still held.
        if (coinsToFly_) FlyRewardCoins();
        // App-open closes raise this event too; without a view of our own pending there is nothing
        // to give back.
        if (!waitingForAd_) return;
        waitingForAd_ = false;
        UpdateUI();
      },
      this);
  // Loading must precede the date check: otherwise the check would see no stored date, reset, and
  // overwrite today's used views with 0.
  LoadData();
  CheckForDailyReset();
  UpdateUI();
  started_ = true;
}

void DailyRewardAdManager::Update() {
  if (!started_) return;
  // Unscaled time, because the game's scale is 0 under an advertisement and the date must still be
  // noticed.
  sinceDateCheck_ += world().time().unscaledDeltaTime;
  if (sinceDateCheck_ < 1.f) return;
  sinceDateCheck_ = 0;
  if (lastWatchDate == Today()) return;
  CheckForDailyReset();
  // UpdateUI would enable the button again while its advertisement is pending; the reward or the
  // close refreshes it instead.
  if (!waitingForAd_) UpdateUI();
}

void DailyRewardAdManager::OnDestroy() {
  click_.Reset();
  adClosed_.Reset();
}

void DailyRewardAdManager::LoadData() {
  dailyWatchCount = eng::Prefs::GetInt(WATCH_COUNT_KEY, 0);
  lastWatchDate = eng::Prefs::GetString(LAST_DATE_KEY, "");
}

void DailyRewardAdManager::SaveData() {
  eng::Prefs::SetInt(WATCH_COUNT_KEY, dailyWatchCount);
  eng::Prefs::SetString(LAST_DATE_KEY, lastWatchDate);
  eng::Prefs::Save();
}

void DailyRewardAdManager::CheckForDailyReset() {
  const std::string today = Today();
  if (lastWatchDate == today) return;
  eng::Log::Info("Daily reward: a new day (" + today + "), " + std::to_string(dailyLimit) + " views again");
  dailyWatchCount = 0;
  lastWatchDate = today;
  SaveData();
}

// With a limit of 3 and 1 view used this gives "2/3"; at or past the limit it stays at "0/3" and
// never goes negative.
std::string DailyRewardAdManager::LabelText() const {
  if (dailyWatchCount < dailyLimit) return std::to_string(dailyLimit - dailyWatchCount) + "/3";
  return "0/3";
}

bool DailyRewardAdManager::Interactable() const {
  eng::Button* button = rewardAdButton.Get();
  return button && button->interactable;
}

void DailyRewardAdManager::UpdateUI() {
  eng::Button* button = rewardAdButton.Get();
  if (!button) return;
  button->interactable = dailyWatchCount < dailyLimit;
  if (eng::Text* label = watchCountText.Get()) label->text = LabelText();
}

void DailyRewardAdManager::OnRewardAdButtonClicked() {
  CheckForDailyReset();  // a game left open past midnight gets fresh views
  if (dailyWatchCount >= dailyLimit) {
    eng::Log::Info("Daily reward: today's views are used up");
    UpdateUI();
    return;
  }
  AdmobAdsScript* ads = AdmobAdsScript::Instance.Get();
  if (ads && ads->IsRewardedAdReady()) {
    // Disabled before showing, so a second press cannot ask for another view while this one is
    // pending.
    if (eng::Button* button = rewardAdButton.Get()) button->interactable = false;
    waitingForAd_ = true;
    // The ad service outlives the scene and may call back after this manager is gone, hence a Ref.
    eng::Ref<DailyRewardAdManager> self = this;
    ads->ShowRewardedAd([self](eng::ads::Reward) {
      if (self) self->OnAdWatchedSuccessfully();
    });
    return;
  }
  eng::Log::Info("Daily reward: the rewarded advertisement is not ready");
  // The button was not disabled on this path, so the player can press again later.
  if (ErrorPopups* popups = errorPopups.Get())
    popups->ShowErrorPopup("Ads Not Ready", "Sorry, no ads available right now. Please try again later.");
}

void DailyRewardAdManager::OnAdWatchedSuccessfully() {
  // Marks the view as paid, so the close listener does not treat it as abandoned.
  waitingForAd_ = false;
  {
    eng::Prefs::Batch batch;  // the view and its coins in one save
    ++dailyWatchCount;
    lastWatchDate = Today();
    SaveData();
    if (UserManager* user = UserManager::Instance.Get()) {
      // Held before the coins are added, so the counter does not jump ahead of the flight. Each
      // hold needs a matching landing, by the flight or by LandCoins.
      user->HoldCoinsForFlight(rewardAmount);  // the counter counts them up as they land
      user->AddCoin(rewardAmount);
      user->SaveUserData();
    }
  }
  UpdateUI();
  // The coins fly where the player sees them: after the advertisement has closed.
  coinsToFly_ = true;
  // If the advertisement is already off the screen, its close may have passed, so the flight
  // starts now; otherwise the close listener starts it.
  if (!eng::ads::AdNetwork::BlocksInput()) FlyRewardCoins();
}

void DailyRewardAdManager::FlyRewardCoins() {
  // Cleared first, so one payment flies once even if another close follows.
  coinsToFly_ = false;
  eng::Button* button = rewardAdButton.Get();
  eng::GameObject* effect = button ? world().Instantiate("Effect") : nullptr;
  auto* burst = effect ? effect->GetComponent<CoinBurstController>() : nullptr;
  if (!burst) {
    if (button) eng::Log::Error("Daily reward: the \"Effect\" template has no coin burst");
    // No flight will land the held coins, so they are landed at once. The balance itself was
    // already saved with the view.
    if (UserManager* user = UserManager::Instance.Get()) user->LandCoins(rewardAmount);
    return;
  }
  burst->PlayCoinAnimation(&button->gameObject(), rewardAmount, {});
}

// ---- the button

DailyRewardAdManager* BuildDailyRewardButton(eng::GameObject* counter) {
  if (!counter) return nullptr;
  // A round "watch for coins" button at the counter's right end, as its child, so it shows and hides
  // with it (from level 2); the views left on a badge below it.
  eng::Button* button = eng::UiFactory::MakeButton(counter, "rewardAdButton", "",
                                                   eng::Sprites::Load("art/ui/reward_button.svg"), {80, 80});
  ui::Centre(ui::Rect(button), {1, 0.5f}, {26, 0}, {80, 80});
  eng::Image* badge =
      ui::Picture(&button->gameObject(), "WatchCountBadge", "reward_badge.svg", {0.5f, 0}, {0, -6}, {64, 32});
  badge->raycastTarget = false;
  eng::Text* count = ui::Label(&badge->gameObject(), "watchCountText", "3/3", 24);
  ui::Rect(count)->Stretch();

  // The references are set before the manager's Start, which needs the button. errorPopups is not
  // set here; while it is null, a press with no advertisement ready only logs.
  auto* manager = button->gameObject().AddComponent<DailyRewardAdManager>();
  manager->rewardAdButton = button;
  manager->watchCountText = count;
  return manager;
}

}  // namespace game
