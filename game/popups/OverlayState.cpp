// The popups' part of the runner's state.
#include <nlohmann/json.hpp>

#include "game/popups/Popup.hpp"

namespace game {

void DescribeOverlayState(const StateContext&, nlohmann::json& s) {
  BlackOverlayManager* overlay = BlackOverlayManager::Instance.Get();
  s["overlay"] = overlay && overlay->IsShown();
}

}  // namespace game
