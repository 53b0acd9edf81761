#pragma once
// The hint board's HUD button and its cooldown: locked below level 5, free the first time, then every
// opening starts a 300 s cooldown whose end is stored as local date and time, so it runs on while the
// game is closed. During the cooldown the button shows "mm:ss" with a shaking advertisement icon and a
// press offers a rewarded advertisement that opens the board at once. Lives on the level controller's
// object; main thread only.
#include <string>

#include "engine/core/Object.hpp"
#include "engine/tween/Tween.hpp"
#include "game/hints/HintFeatures.hpp"

namespace eng {
class Button;
class GameObject;
class Text;
}  // namespace eng

namespace game {

class CharacterHintBoard;
class HintsHost;
class RewardedAd;

class HintBoardController : public HintBoard {
 public:
  static constexpr float HINT_BOARD_COOLDOWN_DURATION = 300.f;  // seconds
  static constexpr const char* HINT_BOARD_FIRST_USE_KEY = "HintBoardFirstUse";
  static constexpr const char* HINT_BOARD_COOLDOWN_KEY = "HintBoardCooldownEndTime";
  static constexpr int UNLOCK_LEVEL = 5;
  static constexpr eng::Color LOCKED_TINT{0, 0, 0, 0.92f};

  eng::Ref<eng::Button> hintBoardButton;  // its press calls OnHintBoardClicked
  eng::Ref<eng::Text> hintBoardCooldownText;
  eng::Ref<eng::GameObject> hintBoardAdsIcon;
  eng::Ref<eng::GameObject> hintBoardLockedIcon;
  eng::Ref<CharacterHintBoard> characterHintBoard;
  eng::Ref<HintsHost> host;         // the level in play
  eng::Ref<RewardedAd> rewardedAd;  // opens the board during the cooldown
  bool hasUsedHintBoardFirstTime = false;
  eng::Tween adsIconShakeTween;

  void OnDestroy() override;

  void OnHintBoardClicked() override;
  void LoadHintBoardState() override;
  // Seconds left, never below 0; 0 when nothing (or nothing readable) is stored.
  float GetHintBoardCooldownRemaining() override;
  // Stores now + 300 s and saves the store (with any other pending change) in one transaction.
  void StartHintBoardCooldown() override;
  void UpdateHintBoardUI() override;
  void ShowHintBoard() override;
  void ShowLockedFeatureMessage(const std::string& message);
  void StartAdsIconAnimation();
  void StopAdsIconAnimation() override;
  void HideCharacterHintBoard() override;
  // The booster refresh shows or hides the button with its text and icon (hidden on level 1).
  void SetButtonShown(bool shown);

 private:
  // Opens the board and restarts the cooldown: the free opening, a ready press, an earned reward.
  void OpenAndStartCooldown();
  bool LevelOver() const;
  std::string warnedValue_;  // the unreadable stored value already reported
};

}  // namespace game
