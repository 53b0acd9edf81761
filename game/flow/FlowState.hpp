#pragma once
// The level flow's parts of the runner's state.
#include "game/data/StatePart.hpp"

namespace game {

// "layout", "timeLeft" (null when untimed), "isLevelStart", "isLevelComplete", "timeFrozen", "freezeLeft",
// "timerPaused", "loading", "hud", "timerText", "coinText", "tutorialOverlay" and "coinsFlying".
void DescribeLevelPlayState(const StateContext& context, nlohmann::json& state);
// "popups": the end screens and popups on screen, in drawing order.
void DescribeScreensState(const StateContext& context, nlohmann::json& state);

}  // namespace game
