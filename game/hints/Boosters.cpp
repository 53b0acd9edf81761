/*
 * Keeps the two booster buttons in step with the player's stock and carries a booster from the
 * press to its effect. A time press with stock left spends one and starts the freeze; with none
 * left it opens the offer. The offer's callbacks come back to the methods ending in 1 for the hint
 * and in 2 for the time freeze, either straight after the coin choice or by way of a rewarded
 * advertisement. Both routes check again that the level is not over before they act. The look of
 * the buttons is worked out afresh in UpdateBoosterUI, which also runs when the level is cleared.
 */
#include "game/hints/Boosters.hpp"

#include <functional>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Graphic.hpp"
#include "engine/ui/RectTransform.hpp"
#include "game/audio/AudioService.hpp"
#include "game/hints/BoosterPopupController.hpp"
#include "game/hints/BoosterStock.hpp"
#include "game/hints/HintBoardController.hpp"
#include "game/hints/HintsHost.hpp"
#include "game/hints/ResourceUse.hpp"
#include "game/hints/RewardedAd.hpp"
#include "game/player/UserManager.hpp"
#include "game/puzzle/LevelContainer.hpp"

namespace game {

namespace {

void ClickFeedback() {
  if (AudioService* audio = AudioService::Instance.Get()) {
    audio->PlaySFXByKey(AudioService::SFXKeys::ButtonClick);
    audio->PlayVibrationTick();
  }
}

void SetShown(eng::GameObject* go, bool shown) {
  if (go) go->SetActive(shown);
}

template <class T>
eng::GameObject* ObjectOf(const eng::Ref<T>& ref) {
  // An empty reference gives null, which SetShown accepts, so UpdateBoosterUI can pass buttons
  // that were not set.
  T* c = ref.Get();
  return c ? &c->gameObject() : nullptr;
}

eng::Vec2 ScreenPositionOf(const eng::Button* button) {
  const eng::RectTransform* r = button ? button->gameObject().GetComponent<eng::RectTransform>() : nullptr;
  // Without a button or its rect a default position is used, so the effect is still requested.
  return r ? r->screenPosition() : eng::Vec2{};
}

}  // namespace

bool Boosters::LevelOver() const {
  // With no host the level counts as still running.
  HintsHost* h = host.Get();
  return h && h->IsLevelComplete();
}

bool Boosters::WatchRewardedAd(std::function<void()> reward) {
  RewardedAd* ad = rewardedAd.Get();
  // A missing advertisement service and one that cannot show give the same false, so UseAfterAd
  // reports both with the same popup.
  return ad && ad->Watch(std::move(reward));
}

void Boosters::ShowHint() {
  if (HintBooster* hint = hintBooster.Get()) hint->ShowVisualHint();
}
void Boosters::StartTimeFreeze() {
  if (HintsHost* h = host.Get()) h->StartTimeFreeze();
}
void Boosters::ResumeTimer() {
  if (HintsHost* h = host.Get()) h->ResumeTimer();
}

void Boosters::OnEnable() {
  levelCleared_ = LevelContainer::OnGameClear.Subscribe([this] { UpdateBoosterUI(); }, this);
}

void Boosters::OnDisable() { levelCleared_.Reset(); }

void Boosters::UpdateBoosterUI() {
  UserManager* user = UserManager::Instance.Get();
  HintsHost* h = host.Get();
  int level = PlayerLevel();
  int timeStock = user ? user->BoosterTimeCount() : 0;
  int hintStock = user ? user->BoosterHintCount() : 0;
  // The boosters appear from level 2 on; on level 1 the buttons, both kinds of badge and the hint
  // board's button are all hidden.
  bool shown = level > 1;

  SetShown(ObjectOf(timeBoosterButton), shown);
  SetShown(timeBoosterCount.Get(), shown);
  SetShown(ObjectOf(hintBoosterButton), shown);
  SetShown(hintBoosterCount.Get(), shown);
  if (HintBoardController* board = hintBoard.Get()) board->SetButtonShown(shown);

  SetShown(timeBoosterAds.Get(), level >= 2 && timeStock <= 0);
  SetShown(hintBoosterAds.Get(), level >= 2 && hintStock <= 0);

  if (shown) {
    if (eng::Text* t = timeBoosterCountText.Get()) t->text = std::to_string(timeStock);
    if (eng::Text* t = hintBoosterCountText.Get()) t->text = std::to_string(hintStock);
    // The time button needs a started, unfinished level with no freeze running, while the hint
    // button needs only an unfinished one. Stock plays no part here: an empty booster must stay
    // pressable, since its press opens the offer.
    bool complete = h && h->IsLevelComplete();
    if (eng::Button* b = timeBoosterButton.Get())
      b->interactable = h && h->IsLevelStart() && !h->IsTimeFrozen() && !complete;
    if (eng::Button* b = hintBoosterButton.Get()) b->interactable = !complete;
    // The count badge was shown above whatever the stock, so the pair is made exclusive here: a
    // stock of 3 shows the count, a stock of 0 the advertisement badge.
    if (timeBoosterAds && timeBoosterCount) {
      SetShown(timeBoosterAds.Get(), timeStock <= 0);
      SetShown(timeBoosterCount.Get(), timeStock > 0);
    }
    if (hintBoosterAds && hintBoosterCount) {
      SetShown(hintBoosterAds.Get(), hintStock <= 0);
      SetShown(hintBoosterCount.Get(), hintStock > 0);
    }
    if (HintBoardController* board = hintBoard.Get()) board->UpdateHintBoardUI();
  }
  if (h) h->UpdateCoinDisplay();
}

void Boosters::OnTimeBoosterClicked() {
  HintsHost* h = host.Get();
  // Nothing to freeze on a level that is over, nor a second time while the first freeze runs.
  if (h && (h->IsLevelComplete() || h->IsTimeFrozen())) return;
  ClickFeedback();
  UserManager* user = UserManager::Instance.Get();
  // A missing user manager is treated like an empty stock.
  if (!user || user->BoosterTimeCount() <= 0) {
    OfferBooster(ResourceType::Time);
    return;
  }
  SpendBooster(*user, &UserManager::UseTimeBooster, TIME_BOOSTER_COUNT_KEY);
  StartTimeFreeze();
  CreateResourceEffectAtPosition(ResourceType::Time, -1, ScreenPositionOf(timeBoosterButton.Get()));
}

void Boosters::OfferBooster(ResourceType booster) {
  if (LevelOver()) return;
  // The countdown is held before the popup is looked up, so the branch without a popup has to
  // resume it itself; otherwise it would stay paused.
  if (HintsHost* h = host.Get()) h->PauseTimer();
  BoosterPopupController* popup = popupController.Get();
  if (!popup) {
    eng::Log::Warning("Booster offer popup is missing");
    ResumeTimer();
    return;
  }
  // The actions run only after the popup's close animation, when this object may be gone; the
  // reference then tests false and they do nothing.
  eng::Ref<Boosters> self = this;
  popup->SetBoosterIcon(booster);
  if (booster == ResourceType::Time) {
    popup->ShowPopup(
        [self] {
          if (self) self->OnUseCoin2();
        },
        [self] {
          if (self) self->OnUseAlternative2();
        });
  } else {
    popup->ShowPopup(
        [self] {
          if (self) self->OnUseCoin1();
        },
        [self] {
          if (self) self->OnUseAlternative1();
        });
  }
}

void Boosters::OnUseCoin1() {
  if (LevelOver()) return;
  ClickFeedback();
  ShowHint();
}

void Boosters::OnUseCoin2() {
  if (LevelOver()) return;
  ClickFeedback();
  StartTimeFreeze();
}

void Boosters::OnUseAlternative1() { UseAfterAd(&Boosters::ShowHint, "Hint Booster"); }

void Boosters::OnUseAlternative2() { UseAfterAd(&Boosters::StartTimeFreeze, "Time Booster"); }

void Boosters::UseAfterAd(void (Boosters::*use)(), const char* boosterType) {
  if (LevelOver()) return;
  ClickFeedback();
  eng::Ref<Boosters> self = this;
  // The call returns before the reward is earned, so the booster is used inside the callback. A
  // false result means no callback is coming, and the player is told instead.
  if (!WatchRewardedAd([self, use] {
        if (!self) return;
        (self.Get()->*use)();
        self->ResumeTimer();
      }))
    ShowAdFailedPopup(boosterType);
}

void Boosters::ShowAdFailedPopup(const std::string& boosterType) {
  std::string message =
      "Sorry, no ads are available for " + boosterType + " right now. Please try again later.";
  if (HintsHost* h = host.Get()) h->ShowErrorPopup("No ads available!", message);
}

void Boosters::CreateResourceEffectAtPosition(ResourceType type, int count, eng::Vec2 position) {
  eng::GameObject* canvas = uiCanvas.Get();
  if (!resourceUseTemplate || !canvas) {
    eng::Log::Error("Resource-use template or UI canvas is missing");
    return;
  }
  ShowResourceUse(world(), resourceUseTemplate, *canvas, type, count, position, EffectPath::SinkBelow);
}

}  // namespace game
