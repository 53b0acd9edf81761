#pragma once
// The booster offer: one use of an empty booster for coins or for a rewarded advertisement.
#include <functional>

#include "engine/core/Component.hpp"

namespace game {

class BoosterPopupController : public eng::Component {
 public:
  void ShowPopup(std::function<void()> onUseCoin, std::function<void()> onUseOther);
};

}  // namespace game
