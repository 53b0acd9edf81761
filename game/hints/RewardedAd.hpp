#pragma once
// What the hint features ask of the advertising side: one rewarded advertisement. The scene links the ad
// client behind it (game/scene/FeatureHosts.hpp); the hints never reach the ad client themselves.
#include <functional>

#include "engine/core/Component.hpp"

namespace game {

class RewardedAd : public eng::Component {
 public:
  // Shows a rewarded advertisement when one is ready; `reward` runs on the main thread once it is earned.
  // False (and nothing shown) when none is ready.
  virtual bool Watch(std::function<void()> reward) = 0;
};

}  // namespace game
