#pragma once
// Coin flights to the HUD coin counter. CoinAnimationService is one persistent service that flies a
// fixed number of coins, one request at a time; CoinBurstController is a one-burst effect (the resource
// template "Effect") whose coin count grows with the amount, destroying itself at the end. Neither
// changes the balance: callers change it in UserManager before or after. Positions are UI anchors
// (objects with a RectTransform); coins are UI images. Main thread only.
#include <functional>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Routine.hpp"
#include "engine/core/World.hpp"

namespace eng {
class GameObject;
}

namespace game {

class CoinAnimationService : public eng::Component {
 public:
  static eng::Ref<CoinAnimationService> Instance;  // the first one; a later duplicate destroys itself

  eng::Template coinTemplate;                    // one flying coin (a UI image)
  eng::Ref<eng::GameObject> coinTargetPosition;  // empty: the object tagged "CoinTargetUI" at each request
  float coinAnimationDuration = 0.8f;
  int maxCoinsToSpawn = 15;
  bool isAnimating = false;

  void Awake() override;
  // Flies maxCoinsToSpawn coins from `startPosition` to the counter, one spawned per frame; onComplete
  // runs after the last lands, or at once when the request is refused (busy, or a part missing).
  void PlayAnimation(eng::Ref<eng::GameObject> startPosition, std::function<void()> onComplete);

 private:
  eng::Routine SpawnCoins(eng::Ref<eng::GameObject> start, eng::Ref<eng::GameObject> target,
                          std::function<void()> onComplete);
  int remaining_ = 0;
};

class CoinBurstController : public eng::Component {
 public:
  eng::Template coinTemplate;
  eng::Ref<eng::GameObject> uiParent;            // the object tagged "Canvas"
  eng::Ref<eng::GameObject> coinTargetPosition;  // the object tagged "CoinTargetUI"

  void Awake() override;
  // A burst sized by coinAmount from `startPosition`; onComplete (may be empty) runs at the end, then
  // this object destroys itself. Missing scene parts: an error line, onComplete, destroyed.
  void PlayCoinAnimation(eng::Ref<eng::GameObject> startPosition, int coinAmount,
                         std::function<void()> onComplete);
  // 5 coins for 150 or less, rising linearly to 50 at 144000 and more.
  static int CalculateCoinsToSpawn(int coinAmount);

 private:
  void FindSceneParts();
  eng::Routine Burst(int count, std::function<void()> onComplete);
  int completed_ = 0;
};

// One flying coin.
eng::Template MakeFlyingCoinTemplate();
// The resource template "Effect": an object with a CoinBurstController.
eng::Template MakeCoinBurstTemplate();
// The persistent coin animation service, made once per process run (a root object kept across loads).
CoinAnimationService* EnsureCoinAnimationService(eng::World& world);

}  // namespace game
