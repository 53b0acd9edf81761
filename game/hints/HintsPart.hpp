#pragma once
// Builds the hints and boosters into the game scene: the booster buttons "timeBoosterButton" and
// "hintBoosterButton" with their counts and advertisement badges, the hint board button
// "hintBoardButton", the hint board panel, and the components that run them on the level controller's
// object, linked into it.
namespace eng {
class GameObject;
class World;
}  // namespace eng

namespace game {

class GameManager;

// `hud` is the HUD root the buttons go on (hidden and shown with the HUD).
void BuildHintsPart(eng::World& world, GameManager& gm, eng::GameObject* hud);

}  // namespace game
