/*
 * Lets the hints and tutorial code reach the game manager, and the ads script, through narrow
 * interfaces. Each Add function puts a link component on the manager's own object and returns it
 * as the interface. The hints and tutorial links look the manager up again on every call, so their
 * queries fall back to a default and their commands do nothing once it is gone.
 */
#include "game/scene/FeatureHosts.hpp"

#include <limits>
#include <string>
#include <utility>

#include "engine/core/GameObject.hpp"
#include "game/ads/AdmobAdsScript.hpp"
#include "game/flow/GameManager.hpp"
#include "game/hints/HintsHost.hpp"
#include "game/hints/RewardedAd.hpp"
#include "game/puzzle/LevelContainer.hpp"
#include "game/tutorial/TutorialHost.hpp"

namespace game {

namespace {

using Hold = GameManager::TimerHold;

// Each link forwards to the controller it sits beside; once that is gone it reads as no level.
class ControllerLink {
 public:
  eng::Ref<GameManager> controller;

 protected:
  GameManager* gm() const { return controller.Get(); }
};

class HintsLink : public HintsHost, public ControllerLink {
 public:
  bool IsLevelComplete() const override { return gm() && gm()->IsLevelComplete(); }
  bool IsLevelStart() const override { return gm() && gm()->IsLevelStart(); }
  bool IsTimeFrozen() const override { return gm() && gm()->IsTimeFrozen(); }
  LevelContainer* CurrentLevel() const override { return gm() ? gm()->CurrentLevelContainer.Get() : nullptr; }
  void PauseTimer() override {
    // Hints pause and resume under BoosterOffer, the tutorial under Tutorial; a resume has to name
    // the same hold as its pause.
    if (gm()) gm()->PauseTimer(Hold::BoosterOffer);
  }
  void ResumeTimer() override {
    if (gm()) gm()->ResumeTimer(Hold::BoosterOffer);
  }
  void StartTimeFreeze() override {
    if (gm()) gm()->StartTimeFreeze();
  }
  void UpdateCoinDisplay() override {
    if (gm()) gm()->UpdateCoinDisplay();
  }
  void ShowErrorPopup(const std::string& title, const std::string& message) override {
    if (gm()) gm()->ShowErrorPopup(title, message);
  }
};

class TutorialLink : public TutorialHost, public ControllerLink {
 public:
  bool IsLevelComplete() const override { return gm() && gm()->IsLevelComplete(); }
  bool IsLevelStart() const override { return gm() && gm()->IsLevelStart(); }
  // Without a manager the time left is infinite, so a check for time running low cannot come true.
  float TimeLeft() const override { return gm() ? gm()->TimeLeft() : std::numeric_limits<float>::infinity(); }
  void PauseTimer() override {
    if (gm()) gm()->PauseTimer(Hold::Tutorial);
  }
  void ResumeTimer() override {
    if (gm()) gm()->ResumeTimer(Hold::Tutorial);
  }
  eng::Subscription SubscribeLevelStarted(std::function<void(int)> fn, const eng::Object* owner) override {
    // The event is static, so subscribing works without looking at the controller.
    return GameManager::OnLevelStarted.Subscribe(std::move(fn), owner);
  }
};

class RewardedAdLink : public RewardedAd {
 public:
  // False means no ad was requested and the reward will not run. True means only that the ad was
  // asked for; the reward waits for the ads script's callback, which ignores the ad's own reward
  // value. The callback must not be empty, since calling an empty std::function throws.
  bool Watch(std::function<void()> reward) override {
    AdmobAdsScript* ads = AdmobAdsScript::Instance.Get();
    if (!ads || !ads->IsRewardedAdReady()) return false;
    ads->ShowRewardedAd([reward = std::move(reward)](eng::ads::Reward) { reward(); });
    return true;
  }
};

template <class Link>
Link* AddLink(GameManager& gm) {
  auto* link = gm.gameObject().AddComponent<Link>();
  link->controller = &gm;
  return link;
}

}  // namespace

HintsHost* AddHintsHost(GameManager& gm) { return AddLink<HintsLink>(gm); }
TutorialHost* AddTutorialHost(GameManager& gm) { return AddLink<TutorialLink>(gm); }
RewardedAd* AddRewardedAd(GameManager& gm) { return gm.gameObject().AddComponent<RewardedAdLink>(); }

}  // namespace game
