#include "game/hints/BoosterPopupController.hpp"

namespace game {

void BoosterPopupController::ShowPopup(std::function<void()>, std::function<void()>) {}

}  // namespace game
