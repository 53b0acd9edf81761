#pragma once
// The two booster buttons of the level HUD (time and hint) with their stock counts and advertisement
// badges, the time booster's press, the booster offer's two choices for either booster, and the
// resource-use effects. Lives on the level controller's object; main thread only.
#include <functional>
#include <string>

#include "engine/core/Event.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"
#include "game/hints/HintFeatures.hpp"

namespace eng {
class Button;
class GameObject;
class Text;
}  // namespace eng

namespace game {

class BoosterPopupController;
class HintBoardController;
class HintsHost;
class RewardedAd;

class Boosters : public BoosterPanel {
 public:
  static constexpr const char* TIME_BOOSTER_COUNT_KEY = "TimeBoosterCount";

  eng::Ref<eng::Button> timeBoosterButton;  // its press calls OnTimeBoosterClicked
  eng::Ref<eng::Button> hintBoosterButton;  // its press calls the hint booster
  eng::Ref<eng::Text> timeBoosterCountText, hintBoosterCountText;
  // The stock badges holding the count texts: shown exactly while the stock is above 0.
  eng::Ref<eng::GameObject> timeBoosterCount, hintBoosterCount;
  eng::Ref<eng::GameObject> timeBoosterAds, hintBoosterAds;  // badges shown on an empty booster
  eng::Ref<BoosterPopupController> popupController;
  eng::Ref<HintBoardController> hintBoard;  // its button is shown and hidden with the boosters
  eng::Ref<HintBooster> hintBooster;        // shows the hint a coin or an advertisement paid for
  eng::Ref<HintsHost> host;                 // the level in play and its countdown
  eng::Ref<RewardedAd> rewardedAd;          // the advertisement of the offer's other choice
  eng::Template resourceUseTemplate;
  eng::Ref<eng::GameObject> uiCanvas;  // parent of the resource-use effects

  void UpdateBoosterUI() override;
  void OnTimeBoosterClicked() override;
  void OfferBooster(ResourceType booster) override;
  void OnUseCoin1() override;
  void OnUseCoin2() override;
  void OnUseAlternative1() override;
  void OnUseAlternative2() override;
  void ShowAdFailedPopup(const std::string& boosterType) override;
  void CreateResourceEffectAtPosition(ResourceType type, int count, eng::Vec2 position) override;

  // While enabled: the buttons stop taking presses the moment the level is cleared.
  void OnEnable() override;
  void OnDisable() override;

 private:
  bool LevelOver() const;
  // Shows a rewarded advertisement; `reward` runs once it is earned. False when none is ready.
  bool WatchRewardedAd(std::function<void()> reward);
  void ShowHint();
  void StartTimeFreeze();
  void ResumeTimer();
  // The booster offer's second choice: unless the level is over, a rewarded ad, and once it has been
  // watched `use` and the countdown resumed; no ad to show says so in a popup naming `boosterType`.
  void UseAfterAd(void (Boosters::*use)(), const char* boosterType);

  eng::Subscription levelCleared_;
};

}  // namespace game
