#pragma once
// What the level controller asks of the settings panel; linked into its FeatureLinks.
#include "engine/core/Component.hpp"

namespace game {

// The settings panel.
class SettingsPanel : public eng::Component {
 public:
  virtual void Show() = 0;
};

}  // namespace game
