#pragma once
// What the level controller asks of the scenery that counts completed areas; linked into its FeatureLinks.
#include "engine/core/Component.hpp"

namespace game {

// Scenery that counts completed areas; reset at scene start.
class AreaCompletionTracker : public eng::Component {
 public:
  virtual void ResetTracker() = 0;
};

}  // namespace game
