#pragma once
// Tappable scene objects that answer with a speech bubble on the screen, optionally with a reward
// panel whose claim button only marks the reward claimed (it pays nothing), and the standalone coin
// counter CoinManager. Main thread only.
#include <string>

#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/World.hpp"

namespace eng {
class Button;
class GameObject;
class Text;
}  // namespace eng

namespace game {

class ObjectBubbleMessage : public eng::Component {
 public:
  std::string message;
  int rewardCoin = 0;  // 0 or less: no reward panel
  eng::Template bubbleTemplate;
  eng::Ref<eng::GameObject> uiCanvas;
  eng::Ref<eng::GameObject> currentBubbleUI;
  eng::Ref<eng::GameObject> rewardUI;
  eng::Ref<eng::Text> coinText;
  eng::Ref<eng::Button> claimButton;
  bool rewardClaimed = false;  // in memory only

  // Replaces the previous bubble with a new one one unit above the object.
  void ShowBubble();
  void ClaimReward();

 private:
  eng::Subscription claimSubscription_;  // the claim button's listener
};

// Calls ShowBubble when a press on the object's collider is released over that same object.
class ObjectTapHandler : public eng::Component {
 public:
  eng::Ref<ObjectBubbleMessage> bubbleMessage;  // taken from the same object at creation

  void Awake() override;
  void Update() override;

 private:
  bool pressedOnMe_ = false;
};

class CoinManager : public eng::Component {
 public:
  static eng::Ref<CoinManager> Instance;
  int CurrentCoin = 1000;

  void Awake() override;
  // Subtracts without any check; not connected to the player's record.
  void UseCoin(int amount) { CurrentCoin -= amount; }
};

}  // namespace game
