/*
 * Runs the win and fail screens and builds their objects. A win first records a debt in the
 * preferences; a claim then pays the coins and saves progress, and only after that flies coins to
 * the counter, shrinks the screen and reloads the game scene or runs the caller's follow-up. A
 * failure offers a retry or, for a rewarded advertisement, more play. On both screens
 * isProcessingClick locks the buttons, a time-out frees them if an advertisement gives no answer,
 * and callbacks hold a Ref so that they do nothing to a screen destroyed in the meantime.
 */
#include "game/flow/EndScreens.hpp"

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/Saturate.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/core/Transform.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/ads/Ads.hpp"
#include "engine/tween/Tween.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/UiFactory.hpp"
#include "game/ads/AdFlowManager.hpp"
#include "game/ads/AdmobAdsScript.hpp"
#include "game/audio/AudioService.hpp"
#include "game/flow/GameManager.hpp"
#include "game/player/UserManager.hpp"
#include "game/popups/CoinFlight.hpp"
#include "game/popups/TextWarmup.hpp"
#include "game/popups/UiKit.hpp"

namespace game {

eng::Ref<GameClear> GameClear::Instance;

namespace {
constexpr float kGrow = 0.5f;          // seconds of the parts growing in and shrinking out
constexpr float kWobble = 0.25f;       // seconds of each half of the wobble
constexpr float kButtonDelay = 1.f;    // pause before the second button grows
constexpr float kCoinGrow = 0.2f;      // seconds of a coin's pop-in
constexpr float kCoinSpread = 0.5f;    // seconds of a coin's move to its spread point
constexpr float kCoinStagger = 0.05f;  // seconds between two coins
constexpr float kCoinOffset = 100;     // UI units a coin spreads at most, each way
constexpr float kCloseDelay = 0.5f;    // seconds between the plain claim's last coin and the close
// The two ends of the wobble. One axis stretches while the other shrinks, so the area hardly
// changes: 0.96 * 1.05 = 1.008.
const eng::Vec3 kTall{0.96f, 1.05f, 1};
const eng::Vec3 kWide{1.05f, 0.96f, 1};

void Vibrate() {
  if (AudioService* audio = AudioService::Instance.Get()) audio->PlayVibrationTick();
}

void PlaySfx(const char* key) {
  if (AudioService* audio = AudioService::Instance.Get()) audio->PlaySFXByKey(key);
}

void SetScale(const eng::Ref<eng::GameObject>& part, float s) {
  if (eng::GameObject* g = part.Get()) g->transform().SetLocalScale({s, s, s});
}

// A scale tween of a part, or an empty interval when the part is missing.
// The headline's endless wobble, wide then tall, owned by `owner` (gone with it or with Tweens::Kill).
void Wobble(eng::GameObject* headline, const eng::Object* owner) {
  if (!headline) return;
  // Both screens grow their headline to kTall first, so the opening leg to kWide starts without a
  // jump, and each loop ends where the next one begins.
  eng::Tweens::NewSequence(owner)
      .Append(eng::Tweens::Scale(headline->transform(), kWide, kWobble).SetEase(eng::Ease::InOutSine))
      .Append(eng::Tweens::Scale(headline->transform(), kTall, kWobble).SetEase(eng::Ease::InOutSine))
      .SetLoops(-1)
      .SetUpdate(true);
}

eng::Tween Grow(const eng::Ref<eng::GameObject>& part, eng::Vec3 to, eng::Ease ease) {
  eng::GameObject* g = part.Get();
  if (!g)
    return eng::Tweens::DelayedCall(
        kGrow, [] {}, nullptr);
  return eng::Tweens::Scale(g->transform(), to, kGrow).SetEase(ease);
}

eng::Vec2 ScreenPoint(eng::GameObject* anchor) {
  if (!anchor) return {};
  if (auto* rect = anchor->GetComponent<eng::RectTransform>()) return rect->screenPosition();
  return anchor->transform().position().xy();
}

// Moves a UI object between two screen points (pixels), eased by the tween's curve.
eng::Tween MoveOnScreen(eng::RectTransform& rect, eng::Vec2 from, eng::Vec2 to, float duration) {
  // The tween outlives this call, so it holds a Ref and not the reference, which would dangle if
  // the object were destroyed on the way.
  eng::Ref<eng::RectTransform> ref(&rect);
  return eng::Tweens::Value(
      0.f, 1.f, duration,
      [ref, from, to](float t) {
        // The value is not clamped, which the InBack ease relies on: from 100 to 200 with t at
        // -0.1 gives 90, so a coin draws back before it shoots forward.
        if (eng::RectTransform* r = ref.Get()) r->SetScreenPosition(from + (to - from) * t);
      },
      &rect.gameObject());
}

// Listens for the close of the rewarded advertisement just shown; `onUnpaid` runs when it closed
// without paying (the reward, when earned, always arrives first).
eng::Subscription WatchRewardedClose(eng::Object* owner, std::function<void()> onUnpaid) {
  // The callback is run at a close whether or not the reward came, so both callers look at
  // rewardArrived_ first. The caller keeps the subscription and resets it to stop listening.
  return AdmobAdsScript::OnAnyFullScreenAdClosed.Subscribe(std::move(onUnpaid), owner);
}
}  // namespace

// ---- GameClear

namespace {
eng::Subscription OnButton(const eng::Ref<eng::GameObject>& go, eng::Component* owner,
                           std::function<void()> fn) {
  // An unset object, or one without a Button, gives an empty subscription, so a screen lacking one
  // of its buttons still works.
  eng::Button* button = go ? go->GetComponent<eng::Button>() : nullptr;
  return button ? button->onClick.AddListener(std::move(fn), owner) : eng::Subscription{};
}
}  // namespace

void GameClear::Awake() {
  // An instance that is refused the slot stops here and attaches no listeners, so it cannot answer
  // a click as well.
  if (!eng::RegisterInstance(Instance, this, eng::InstanceStyle::FirstDestroysLater)) return;
  buttonListeners_.push_back(OnButton(buttonClaim, this, [this] { OnClickedClaim(); }));
  buttonListeners_.push_back(OnButton(buttonClaimAds, this, [this] { OnClickedClaimAds(); }));
}

void GameClear::OnDestroy() {
  adClosed_.Reset();
  buttonListeners_.clear();
  // Only the registered instance empties the slot; a duplicate being destroyed leaves the live one
  // reachable.
  if (Instance.Get() == this) Instance.Reset();
}

void GameClear::OnEnable() {
  // A claim cut short by deactivation would leave the flag set and both buttons dead, so each
  // activation starts unlocked.
  isProcessingClick = false;
  StopClickTimeout();
}

// Hide switches off the backdrop and leaves the object active, so being active alone does not mean
// open. Without a backdrop the object's own state decides.
bool GameClear::IsOpen() const {
  eng::GameObject* b = backdrop.Get();
  return gameObject().activeInHierarchy() && (!b || b->activeSelf());
}

void GameClear::ResetScaleToZero() {
  for (auto* part : {&imageWelldone, &imageGlow, &imageWin, &buttonClaim, &buttonClaimAds})
    SetScale(*part, 0);
  // The wobble or an unfinished grow-in would go on writing the scales just set to zero. A pending
  // wait for the texts is dropped too, or it would start a second grow-in.
  eng::Tweens::Kill(this);
  if (textWait_) StopRoutine(textWait_);
  textWait_ = {};
}

void GameClear::Show() {
  // Owed from the win until the claim: a game that ends in between pays it at its next start.
  const int owed = std::max(0, eng::Prefs::GetInt(UNCLAIMED_REWARD_KEY, 0));
  // A negative stored value counts as no debt, and the saturating sum stops at the limit instead
  // of overflowing. An unpaid reward from before is added to, not replaced. Saved before anything
  // is shown.
  eng::Prefs::SetInt(UNCLAIMED_REWARD_KEY, eng::SaturatingAdd(owed, REWARD));
  eng::Prefs::Save();
  gameObject().SetActive(true);
  if (eng::GameObject* b = backdrop.Get()) b->SetActive(true);
  ResetScaleToZero();
  // Level 1 offers just the plain claim, and so does a screen opened with afterClaim set.
  bool offerAd = PlayerLevel() > 1 && !afterClaim;  // the level number has not advanced yet
  if (eng::GameObject* ads = buttonClaimAds.Get()) ads->SetActive(offerAd);
  if (eng::Text* t = levelText.Get())
    t->text = (levelName.empty() ? "Level " + std::to_string(PlayerLevel()) : levelName) + " cleared";
  if (PlayerLevel() == 1)
    if (GameManager* gm = GameManager::Instance.Get()) gm->ForceShowCoinUIForVictory();
  eng::Ref<GameClear> self(this);
  // The parts stay at scale zero until the texts are ready. The handle is kept so that Hide or
  // another Show can cancel the wait.
  textWait_ = ShowWhenTextsReady(*this, gameObject(), [self, offerAd] {
    if (GameClear* s = self.Get()) s->GrowIn(offerAd);
  });
}

void GameClear::GrowIn(bool offerAd) {
  // The wait is over; with its handle cleared, a later Hide does not try to stop it.
  textWait_ = {};
  eng::Sequence seq = eng::Tweens::NewSequence(this);
  // The joined parts grow from 0 to 0.5 s, then the wobble starts, and after the pause of 1 s the
  // plain claim grows from 1.5 to 2 s. The advertisement's button, when offered, comes with the
  // first group and so is seen well before the plain one.
  seq.Append(Grow(imageWelldone, {1, 1, 1}, eng::Ease::OutBack))
      .Join(Grow(imageGlow, {1, 1, 1}, eng::Ease::OutBack))
      .Join(Grow(imageWin, kTall, eng::Ease::OutBack));
  if (offerAd) seq.Join(Grow(buttonClaimAds, {1, 1, 1}, eng::Ease::OutBack));
  eng::Ref<GameClear> self(this);
  seq.AppendCallback([self] {
       if (GameClear* s = self.Get()) s->DoLoopAnimation();
     })
      .AppendInterval(kButtonDelay)
      .Append(Grow(buttonClaim, {1, 1, 1}, eng::Ease::OutBack))
      .SetUpdate(true);
}

void GameClear::DoLoopAnimation() { Wobble(imageWin.Get(), this); }

void GameClear::Hide(std::function<void()> then) {
  // The endless wobble and any unfinished grow-in must end first, or they would work against the
  // shrinking of the same parts.
  eng::Tweens::Kill(this);
  if (textWait_) StopRoutine(textWait_);
  textWait_ = {};
  eng::GameObject* ads = buttonClaimAds.Get();
  // Read before the sequence is built: a button that was not offered is inactive and already at
  // scale zero, so it needs no tween.
  bool adsShown = ads && ads->activeSelf();
  eng::Sequence seq = eng::Tweens::NewSequence(this);
  seq.Append(Grow(imageWelldone, {0, 0, 0}, eng::Ease::InBack))
      .Join(Grow(imageGlow, {0, 0, 0}, eng::Ease::InBack))
      .Join(Grow(imageWin, {0, 0, 0}, eng::Ease::InBack))
      .Join(Grow(buttonClaim, {0, 0, 0}, eng::Ease::InBack));
  if (adsShown) seq.Join(Grow(buttonClaimAds, {0, 0, 0}, eng::Ease::InBack));
  eng::Ref<GameClear> self(this);
  seq.AppendCallback([self, then = std::move(then)] {
       GameClear* s = self.Get();
       if (!s) return;
       if (eng::GameObject* a = s->buttonClaimAds.Get()) a->SetActive(true);  // ready for the next opening
       // The screen stays active; its backdrop goes so the board can be touched again.
       if (eng::GameObject* b = s->backdrop.Get()) b->SetActive(false);
       if (GameManager* gm = GameManager::Instance.Get()) gm->UpdateCoinDisplay();
       // Comes last because the follow-up may open this screen again; a backdrop switched off
       // after it would leave the new opening without one.
       if (then) then();
     })
      .SetUpdate(true);
}

void GameClear::DelayedHide(std::function<void()> then) {
  eng::Ref<GameClear> self(this);
  // The lambda is mutable so that it can move the follow-up on into Hide. The delay belongs to
  // this screen, so a new Show, which kills the screen's tweens, also cancels it.
  eng::Tweens::DelayedCall(
      kCloseDelay,
      [self, then = std::move(then)]() mutable {
        if (GameClear* s = self.Get()) s->Hide(std::move(then));
      },
      this)
      .SetUpdate(true);
}

void GameClear::FinishClaim() {
  if (afterClaim) {
    // The object stays active after Hide, so the next Show does not bring OnEnable to clear the
    // flag. It is cleared before the callback, which may show the screen again.
    isProcessingClick = false;
    afterClaim();
    return;
  }
  // PayCoins has already called this for the same level, so SaveLevelProgress has to bear being
  // called twice.
  if (GameManager* gm = GameManager::Instance.Get()) gm->SaveLevelProgress();
  // The request concerns the next load, so it must be made before LoadScene.
  if (AdFlowManager* flow = AdFlowManager::Instance.Get()) flow->RequestAppOpenAdOnNextLoad();
  world().LoadScene(GameManager::GAME_SCENE);
  isProcessingClick = false;
}

namespace {
// The coins and the progress of the level they pay for, in one save.
void PayCoins(int amount) {
  // Runs before the coin flight, so a game closed while the coins are in the air has already
  // stored them.
  eng::Prefs::Batch batch;
  if (UserManager* user = UserManager::Instance.Get()) {
    // The hold comes before the coins are added, or the counter could jump to the new sum at once.
    // Whoever calls this must then land the same amount, which StartCoinAnimation does in shares.
    user->HoldCoinsForFlight(amount);  // the counter counts them up as the coins land
    user->AddCoin(amount);
    user->ForceSave();
  }
  if (GameManager* gm = GameManager::Instance.Get()) gm->SaveLevelProgress();
  eng::Prefs::DeleteKey(GameClear::UNCLAIMED_REWARD_KEY);  // paid: nothing is owed any more
  eng::Prefs::Save();
  eng::Log::Info(eng::Str("Level reward claimed: ", amount, " coins"));
}
}  // namespace

// Settles a reward left by a game that ended on the win screen. The key alone marks the debt: it
// is set in Show and removed here or in PayCoins.
void GameClear::PayUnclaimedReward() {
  if (!eng::Prefs::HasKey(UNCLAIMED_REWARD_KEY)) return;
  const int owed = std::max(0, eng::Prefs::GetInt(UNCLAIMED_REWARD_KEY, 0));
  UserManager* user = UserManager::Instance.Get();
  // The key is left in place, so the debt waits for a later call when there is a user to pay.
  if (!user) return;
  {
    eng::Prefs::Batch batch;  // the coins and the end of the debt in one save: paid once, never twice
    // A zero or negative debt pays nothing, but its key is still removed below.
    if (owed > 0) {
      user->HoldCoinsForFlight(owed);  // the counter counts them up as the coins land
      user->AddCoin(owed);
    }
    user->ForceSave();
    eng::Prefs::DeleteKey(UNCLAIMED_REWARD_KEY);
    eng::Prefs::Save();
  }
  if (owed <= 0) return;
  eng::Log::Info(eng::Str("Unclaimed level reward paid at start: ", owed, " coins"));
  // The coins burst from the middle of the screen (where the win screen stood) and land on the counter.
  eng::GameObject* effect = world().Instantiate("Effect");
  auto* burst = effect ? effect->GetComponent<CoinBurstController>() : nullptr;
  if (!burst) {
    if (effect) world().Destroy(effect);
    // With no burst to bring them, the held coins are landed in one step; otherwise the counter
    // would stay behind the real sum.
    user->LandCoins(owed);
    return;
  }
  burst->PlayCoinAnimation(eng::Ref<eng::GameObject>(&gameObject()), owed, {});
}

// Pays, flies the coins, waits kCloseDelay, shrinks the screen and ends in FinishClaim. The flag
// stays set through the whole chain, so a second tap on either claim cannot pay again.
void GameClear::OnClickedClaim() {
  if (isProcessingClick) return;
  isProcessingClick = true;
  Vibrate();
  PayCoins(REWARD);
  eng::Ref<GameClear> self(this);
  StartCoinAnimation(REWARD, [self] {
    GameClear* s = self.Get();
    if (!s) return;
    if (GameManager* gm = GameManager::Instance.Get()) gm->UpdateCoinDisplay();
    s->DelayedHide([self] {
      if (GameClear* c = self.Get()) c->FinishClaim();
    });
  });
}

// There are three ways on once the advertisement starts. A reward while it still covers the game
// is paid at once and its coins fly at the close; a reward when nothing blocks input is paid and
// flown immediately; a close without a reward frees the buttons.
void GameClear::OnClickedClaimAds() {
  if (isProcessingClick) return;
  isProcessingClick = true;
  Vibrate();
  StopClickTimeout();
  AdmobAdsScript* ads = AdmobAdsScript::Instance.Get();
  if (!ads || !ads->IsRewardedAdReady()) {
    if (GameManager* gm = GameManager::Instance.Get())
      gm->ShowErrorMessage("Ads Not Ready", "Sorry, no ads are available right now. Please try again later.");
    isProcessingClick = false;
    return;
  }
  // Frees the buttons if the advertisement brings neither a reward nor a close.
  clickTimeoutHandle = StartRoutine(ResetClickFlagAfterTimeout());
  // Must be cleared before listening: a value left from an earlier advertisement would make an
  // unpaid close look paid.
  rewardArrived_ = false;
  eng::Ref<GameClear> self(this);
  // Closed without paying: the buttons answer again at once instead of after the time-out.
  adClosed_ = WatchRewardedClose(this, [self] {
    GameClear* s = self.Get();
    if (!s) return;
    // One close settles the matter; later closes of other advertisements must not reach this
    // handler.
    s->adClosed_.Reset();
    if (s->rewardArrived_) {
      s->FlyDoubleReward();  // paid while the advertisement was up: the coins fly now that it is gone
      return;
    }
    eng::Log::Info("Double reward ad closed without a reward");
    s->StopClickTimeout();
    s->isProcessingClick = false;
  });
  ads->ShowRewardedAd([self](eng::ads::Reward) {
    GameClear* s = self.Get();
    if (!s) return;
    s->rewardArrived_ = true;
    // A time-out firing now would unlock the buttons in the middle of the paid claim.
    s->StopClickTimeout();
    PayCoins(REWARD_WITH_AD);
    // With input free there is no close to wait for. The listener is dropped first, since a close
    // arriving afterwards would start the flight a second time.
    if (!eng::ads::AdNetwork::BlocksInput()) {
      s->adClosed_.Reset();
      s->FlyDoubleReward();
    }
  });
}

// Called after PayCoins, by exactly one of the two paths in OnClickedClaimAds. Unlike the plain
// claim, the screen shrinks as soon as the last coin lands.
void GameClear::FlyDoubleReward() {
  eng::Ref<GameClear> self(this);
  StartCoinAnimation(REWARD_WITH_AD, [self] {
    GameClear* c = self.Get();
    if (!c) return;
    if (GameManager* gm = GameManager::Instance.Get()) gm->UpdateCoinDisplay();
    c->Hide([self] {
      if (GameClear* g = self.Get()) g->FinishClaim();
    });
  });
}

eng::Routine GameClear::ResetClickFlagAfterTimeout() {
  co_await eng::WaitSeconds{clickTimeoutDuration};
  // The routine is about to end by itself, so its handle is cleared and StopClickTimeout will not
  // act on it.
  clickTimeoutHandle = {};
  isProcessingClick = false;
  eng::Log::Info("Claim click time-out: the buttons answer again");
}

void GameClear::StopClickTimeout() {
  if (clickTimeoutHandle) StopRoutine(clickTimeoutHandle);
  clickTimeoutHandle = {};
}

void GameClear::StartCoinAnimation(int coinAmount, std::function<void()> then) {
  // One flight at a time. The follow-up still runs, or the claim that asked for this flight would
  // never finish.
  if (isAnimatingCoins) {
    if (then) then();
    return;
  }
  isAnimatingCoins = true;
  // The amount alone picks the starting button, so REWARD and REWARD_WITH_AD must differ.
  eng::GameObject* startAnchor =
      (coinAmount == REWARD_WITH_AD ? coinInitialAdsPosition : coinInitialPosition).Get();
  if (!startAnchor) startAnchor = &gameObject();
  eng::GameObject* targetAnchor = coinTargetPosition.Get();
  if (!targetAnchor) targetAnchor = &gameObject();
  eng::Vec2 start = ScreenPoint(startAnchor), target = ScreenPoint(targetAnchor);
  // At least one coin, and for a positive amount no more coins than the amount, so that each coin
  // is worth at least 1.
  int count = std::max(1, std::min(coinsToSpawn, coinAmount));
  // The shares below add up to the exact amount. With 75 coins on 10 pictures, 75 / 10 is 7 with 5
  // left over: the first five bring 8 and the other five 7, which is 40 + 35 = 75.
  coinsRemaining_ = count;
  // Each coin brings its share of the amount to the counter as it lands; a coin that cannot be made
  // brings its share at once.
  auto share = [coinAmount, count](int i) { return coinAmount / count + (i < coinAmount % count ? 1 : 0); };
  auto land = [](int coins) {
    if (UserManager* user = UserManager::Instance.Get()) user->LandCoins(coins);
  };
  float unit = eng::Canvas::scaleFactor();
  eng::Ref<GameClear> self(this);
  // The coins share one follow-up, which the last to land runs.
  auto arrived = std::make_shared<std::function<void()>>(std::move(then));

  for (int i = 0; i < count; ++i) {
    float dx = world().random().Range(-kCoinOffset, kCoinOffset);
    float dy = world().random().Range(-kCoinOffset, kCoinOffset);
    eng::GameObject* coin = coinTemplate ? world().Instantiate(coinTemplate, &gameObject()) : nullptr;
    eng::RectTransform* rect = coin ? coin->GetComponent<eng::RectTransform>() : nullptr;
    if (!rect) {
      if (coin) world().Destroy(coin);
      // A coin that was not made must be counted off, or the count would not reach zero and the
      // claim would hang.
      --coinsRemaining_;
      land(share(i));
      continue;
    }
    coin->SetActive(true);
    rect->SetScreenPosition(start);
    coin->transform().SetLocalScale({0, 0, 0});
    // The offset is in UI units and the positions in pixels: at a scale factor of 0.5 an offset of
    // 100 becomes 50 pixels.
    eng::Vec2 spread = start + eng::Vec2{dx, dy} * unit;
    eng::Ref<eng::GameObject> coinRef(coin);
    // The sequences differ only in their first wait, so the coins land in the order they were
    // made: coin 9 starts 0.45 s after coin 0 and lands 0.45 s after it.
    eng::Tweens::NewSequence(coin)
        .AppendInterval(kCoinStagger * float(i))
        .Append(eng::Tweens::Scale(coin->transform(), 1.f, kCoinGrow).SetEase(eng::Ease::OutBack))
        .AppendCallback([] { PlaySfx(AudioService::SFXKeys::Coin); })
        .Append(MoveOnScreen(*rect, start, spread, kCoinSpread).SetEase(eng::Ease::OutQuad))
        .Append(MoveOnScreen(*rect, spread, target, coinAnimationDuration).SetEase(eng::Ease::InBack))
        .AppendCallback([self, coinRef, arrived, land, coins = share(i)] {
          PlaySfx(AudioService::SFXKeys::CoinEnd);
          // Landing needs only the user, so it comes before the check for the screen.
          land(coins);
          if (eng::GameObject* c = coinRef.Get()) c->world().Destroy(c);
          GameClear* s = self.Get();
          if (!s) return;
          if (--s->coinsRemaining_ > 0) return;
          // Cleared before the follow-up, so that one may start a new flight.
          s->isAnimatingCoins = false;
          if (*arrived) (*arrived)();
        })
        .SetUpdate(true);
  }
  if (coinsRemaining_ <= 0) {  // no coin could be made: the follow-up still runs
    coinsRemaining_ = 0;
    isAnimatingCoins = false;
    if (*arrived) (*arrived)();
  }
}

// ---- GameFailed

void GameFailed::Awake() {
  buttonListeners_.push_back(OnButton(buttonRetry, this, [this] { OnClickedRetry(); }));
  buttonListeners_.push_back(OnButton(buttonPlayOnAds, this, [this] { OnClickedPlayOnAds(); }));
}

void GameFailed::OnDestroy() {
  adClosed_.Reset();
  buttonListeners_.clear();
}

// Here Hide deactivates the whole object, so its active state is enough, unlike on the win screen.
bool GameFailed::IsOpen() const { return gameObject().activeInHierarchy(); }

void GameFailed::ResetScaleToZero() {
  for (auto* part : {&imageFailed, &imageLose, &buttonRetry, &buttonPlayOnAds}) SetScale(*part, 0);
  eng::Tweens::Kill(this);
  if (textWait_) StopRoutine(textWait_);
  textWait_ = {};
}

void GameFailed::Show() {
  if (AdFlowManager* flow = AdFlowManager::Instance.Get()) flow->TryShowResumeAd();
  gameObject().SetActive(true);
  // After a paid advertisement the flag and the close listener are still set, because the screen
  // went away with its buttons locked. They are released here, at the next failure.
  ReleaseGuard();
  ResetScaleToZero();
  eng::Ref<GameFailed> self(this);
  textWait_ = ShowWhenTextsReady(*this, gameObject(), [self] {
    if (GameFailed* s = self.Get()) s->GrowIn();
  });
}

void GameFailed::GrowIn() {
  textWait_ = {};
  eng::Ref<GameFailed> self(this);
  // The same timing as the win screen: picture, headline and the offer to play on by 0.5 s, the
  // retry from 1.5 to 2 s.
  eng::Tweens::NewSequence(this)
      .Append(Grow(imageFailed, kTall, eng::Ease::OutBack))
      .Join(Grow(imageLose, {1, 1, 1}, eng::Ease::OutBack))
      .Join(Grow(buttonPlayOnAds, {1, 1, 1}, eng::Ease::OutBack))
      .AppendCallback([self] {
        if (GameFailed* s = self.Get()) s->DoLoopAnimation();
      })
      .AppendInterval(kButtonDelay)
      .Append(Grow(buttonRetry, {1, 1, 1}, eng::Ease::OutBack))
      .SetUpdate(true);
}

void GameFailed::DoLoopAnimation() { Wobble(imageFailed.Get(), this); }

void GameFailed::Hide(std::function<void()> then) {
  eng::Tweens::Kill(this);
  if (textWait_) StopRoutine(textWait_);
  textWait_ = {};
  eng::Ref<GameFailed> self(this);
  eng::Tweens::NewSequence(this)
      .Append(Grow(imageFailed, {0, 0, 0}, eng::Ease::InBack))
      .Join(Grow(imageLose, {0, 0, 0}, eng::Ease::InBack))
      .Join(Grow(buttonRetry, {0, 0, 0}, eng::Ease::InBack))
      .Join(Grow(buttonPlayOnAds, {0, 0, 0}, eng::Ease::InBack))
      .AppendCallback([self, then = std::move(then)] {
        // The follow-up runs before the object is switched off, so a Show called directly from it
        // would be undone by the next line.
        if (then) then();
        if (GameFailed* s = self.Get()) s->gameObject().SetActive(false);
      })
      .SetUpdate(true);
}

// Brings the buttons back to answering: no click in progress, no close awaited, no time-out
// running. It can be called when none of them is set.
void GameFailed::ReleaseGuard() {
  isProcessingClick = false;
  adClosed_.Reset();
  if (clickTimeoutHandle_) StopRoutine(clickTimeoutHandle_);
  clickTimeoutHandle_ = {};
}

eng::Routine GameFailed::ResetClickFlagAfterTimeout() {
  co_await eng::WaitSeconds{clickTimeoutDuration};
  clickTimeoutHandle_ = {};
  isProcessingClick = false;
  // The buttons are free again, so a close that comes later has nothing left to release.
  adClosed_.Reset();
  eng::Log::Info("Continue click time-out: the buttons answer again");
}

void GameFailed::OnClickedPlayOnAds() {
  if (isProcessingClick) return;
  isProcessingClick = true;
  Vibrate();
  AdmobAdsScript* ads = AdmobAdsScript::Instance.Get();
  if (!ads || !ads->IsRewardedAdReady()) {
    if (GameManager* gm = GameManager::Instance.Get())
      gm->ShowErrorMessage("Ads Not Ready",
                           "Sorry, ads are not available right now. Please try again later.");
    isProcessingClick = false;
    return;
  }
  rewardArrived_ = false;
  eng::Ref<GameFailed> self(this);
  // Closed without paying: the player chooses again (continue or retry).
  adClosed_ = WatchRewardedClose(this, [self] {
    GameFailed* s = self.Get();
    // After a reward the screen is already shrinking towards the continued game; releasing the
    // guard now would let Retry be tapped during it.
    if (!s || s->rewardArrived_) return;
    eng::Log::Info("Continue ad closed without a reward");
    s->ReleaseGuard();
  });
  clickTimeoutHandle_ = StartRoutine(ResetClickFlagAfterTimeout());
  ads->ShowRewardedAd([self](eng::ads::Reward) {
    GameFailed* s = self.Get();
    if (!s) return;
    s->rewardArrived_ = true;
    if (s->clickTimeoutHandle_) s->StopRoutine(s->clickTimeoutHandle_);
    s->clickTimeoutHandle_ = {};
    // Shrinks without waiting for the close of the advertisement, and the game continues only
    // after the shrink. isProcessingClick stays set until the next Show.
    s->Hide([] {
      if (GameManager* gm = GameManager::Instance.Get()) gm->ContinueGameAfterAd();
    });
  });
}

void GameFailed::OnClickedRetry() {
  if (isProcessingClick) return;
  isProcessingClick = true;
  Vibrate();
  eng::Ref<GameFailed> self(this);
  // The scene is loaded after the parts have shrunk, and not at all if the screen is gone by then.
  Hide([self] {
    GameFailed* s = self.Get();
    if (!s) return;
    if (AdFlowManager* flow = AdFlowManager::Instance.Get()) flow->RequestAppOpenAdOnNextLoad();
    s->world().LoadScene(GameManager::GAME_SCENE);
  });
}

}  // namespace game

// ---- the screens' part

namespace game {

namespace {
constexpr float kBarHeight = 192;  // UI units of the HUD's top bar, left uncovered for the coin counter

// A dark backdrop under the screen that swallows touches, and a clear one over the top bar.
eng::GameObject* Backdrop(eng::GameObject* screen) {
  eng::RectTransform* holder = eng::UiFactory::MakeRect(screen, "Backdrop");
  holder->Stretch();
  eng::GameObject* backdrop = &holder->gameObject();
  eng::Image* dim = eng::UiFactory::MakePanel(backdrop, "Dim", eng::Color{0.06f, 0.04f, 0.16f, 0.72f});
  eng::RectTransform* r = ui::Rect(dim);
  r->Stretch();
  // Taking 192 off the height of a stretched panel removes 96 at each end; moving it down by 96
  // puts the whole gap at the top, where the bar is.
  r->sizeDelta.y = -kBarHeight;
  r->anchoredPosition.y = -kBarHeight / 2;
  // The bar stays visible through the clear panel, but its buttons cannot be tapped while the
  // screen is open.
  eng::Image* blocker = eng::UiFactory::MakePanel(backdrop, "TouchBlocker", eng::Color::Clear());
  eng::RectTransform* b = ui::Rect(blocker);
  // Anchored along the top edge with its pivot there, the panel spans the full width and hangs
  // down by kBarHeight, exactly filling the gap left by the dim one.
  b->SetAnchors({0, 1}, {1, 1});
  b->pivot = {0.5f, 1};
  b->anchoredPosition = {0, 0};
  b->sizeDelta = {0, kBarHeight};
  return backdrop;
}

eng::GameObject* Headline(eng::GameObject* screen, const std::string& art, const std::string& words) {
  eng::Image* ribbon = ui::Picture(screen, "Headline", art, {0.5f, 0.5f}, {0, 600}, {820, 220});
  // The ribbon is decoration and must not take touches. Its label is a child, so it grows and
  // wobbles along.
  ribbon->raycastTarget = false;
  eng::Text* label = ui::Label(&ribbon->gameObject(), "Text - Title", words, 88);
  ui::Centre(ui::Rect(label), {0.5f, 0.5f}, {0, 18}, {760, 120});
  return &ribbon->gameObject();
}

eng::GameObject* ClaimButton(eng::GameObject* screen, const ui::ButtonSpec& spec, bool adMark) {
  eng::Button* button = ui::MakeButton(screen, spec);
  eng::GameObject* go = &button->gameObject();
  if (adMark) {
    ui::Picture(go, "AdBadge", "ad_badge.svg", {0, 0.5f}, {78, 4}, {96, 72})->raycastTarget = false;
    // The label moves 44 units to the right to make room for the badge on the left.
    if (eng::GameObject* label = go->FindChild("Label"))
      if (auto* r = label->GetComponent<eng::RectTransform>()) r->anchoredPosition.x += 44;
  }
  return go;
}

eng::GameObject* ScreenRoot(eng::GameObject* canvas, const std::string& name, eng::GameObject*& backdrop) {
  eng::RectTransform* root = eng::UiFactory::MakeRect(canvas, name);
  root->Stretch();
  // Made before the other parts, so that it lies beneath them and does not swallow the touches
  // meant for the buttons.
  backdrop = Backdrop(&root->gameObject());
  return &root->gameObject();
}
}  // namespace

// Builds both screens hidden, each ready for its Show. coinFrame may be null; the coins then fly
// to the win screen's own object.
EndScreens BuildEndScreens(eng::World& world, eng::GameObject* coinFrame) {
  EndScreens screens;
  eng::GameObject* canvas = eng::UiFactory::MakeCanvas(world, "ScreensCanvas", 40);
  // The texts hidden at the start are asked for at once, so what shows them later finds them ready.
  canvas->AddComponent<TextWarmup>();

  // The win screen.
  eng::GameObject* winBackdrop = nullptr;
  eng::GameObject* win = ScreenRoot(canvas, "GameClear", winBackdrop);
  eng::Image* glow = ui::Picture(win, "imageGlow", "win_glow.svg", {0.5f, 0.5f}, {0, 180}, {800, 800});
  glow->raycastTarget = false;
  eng::Image* trophy = ui::Picture(win, "imageWin", "win_picture.svg", {0.5f, 0.5f}, {0, 180}, {520, 480});
  trophy->raycastTarget = false;
  eng::GameObject* welldone = Headline(win, "win_ribbon.svg", "Well done!");
  // The level just cleared, between the trophy and the claims (it grows in with the glow behind them).
  eng::Text* cleared = ui::Label(&glow->gameObject(), "Text - Level", "", 56);
  ui::Centre(ui::Rect(cleared), {0.5f, 0.5f}, {0, -335}, {700, 80});
  // The amounts on the two claim labels are fixed text, while REWARD_WITH_AD and REWARD decide
  // what is paid; change them together.
  eng::GameObject* claimAds = ClaimButton(
      win, {"buttonClaimAds", "Claim 150", "button_orange.svg", {0.5f, 0.5f}, {0, -330}, {600, 170}, 62},
      true);
  eng::GameObject* claim = ClaimButton(
      win, {"buttonClaim", "Claim 75", "button.svg", {0.5f, 0.5f}, {0, -545}, {460, 150}, 58}, false);
  auto* gameClear = win->AddComponent<GameClear>();
  gameClear->backdrop = winBackdrop;
  gameClear->imageWelldone = welldone;
  gameClear->levelText = cleared;
  gameClear->imageGlow = &glow->gameObject();
  gameClear->imageWin = &trophy->gameObject();
  gameClear->buttonClaim = claim;
  gameClear->buttonClaimAds = claimAds;
  gameClear->coinTemplate = MakeFlyingCoinTemplate();
  gameClear->coinInitialPosition = claim;
  gameClear->coinInitialAdsPosition = claimAds;
  // The coins aim at the icon inside the frame, or at the frame itself when it has no such child.
  if (eng::GameObject* frame = coinFrame)
    gameClear->coinTargetPosition = frame->FindChild("CoinIcon") ? frame->FindChild("CoinIcon") : frame;
  win->SetActive(false);
  screens.win = gameClear;

  // The fail screen.
  eng::GameObject* failBackdrop = nullptr;
  eng::GameObject* fail = ScreenRoot(canvas, "GameFailed", failBackdrop);  // hidden with the screen
  eng::Image* clock = ui::Picture(fail, "imageLose", "fail_picture.svg", {0.5f, 0.5f}, {0, 180}, {460, 460});
  clock->raycastTarget = false;
  eng::GameObject* failed = Headline(fail, "fail_ribbon.svg", "Time's up!");
  // This label is fixed text too; the time really added is up to ContinueGameAfterAd.
  eng::GameObject* playOn = ClaimButton(
      fail, {"buttonPlayOnAds", "+30 s", "button_orange.svg", {0.5f, 0.5f}, {0, -330}, {600, 170}, 66}, true);
  eng::GameObject* retry = ClaimButton(
      fail, {"buttonRetry", "Retry", "button_blue.svg", {0.5f, 0.5f}, {0, -545}, {460, 150}, 58}, false);
  auto* gameFailed = fail->AddComponent<GameFailed>();
  gameFailed->imageFailed = failed;
  gameFailed->imageLose = &clock->gameObject();
  gameFailed->buttonRetry = retry;
  gameFailed->buttonPlayOnAds = playOn;
  fail->SetActive(false);
  screens.fail = gameFailed;
  return screens;
}

}  // namespace game
