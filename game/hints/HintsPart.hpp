#pragma once
// Builds the hints and boosters into the game scene: the booster buttons "timeBoosterButton" and
// "hintBoosterButton" with their counts and advertisement badges, the hint board button
// "hintBoardButton", the hint board panel, and the components that run them on the level controller's
// object, linked into it.
#include "game/data/StatePart.hpp"

namespace game {

struct GameSceneBuild;

// The game scene's part; the buttons go on the HUD root (hidden and shown with the HUD).
void BuildHintsPart(GameSceneBuild& build);
// The booster offer popup under the popups' canvas, linked into the boosters (after BuildHintsPart).
void BuildBoosterOfferPart(GameSceneBuild& build);
// The runner's state: the "hint" on the board, the "boosterBadges", the "hintBoardButton" and the open
// "hintBoard".
void DescribeHintsState(const StateContext& context, nlohmann::json& state);

}  // namespace game
