#pragma once
// Jumps to another level inside the current game scene: the player's level number and the layout
// played become the chosen number, both are saved, and the level starts at once.
//
//   if (auto* nav = world.FindObjectOfType<LevelNavigationController>()) nav->LoadLevel(5);
#include "engine/core/Component.hpp"

namespace game {

class LevelNavigationController : public eng::Component {
 public:
  int maxLevel = 41;  // the number of levels in the game's level list (the scene sets the real count)

  // Current level + 1, wrapping to 1 after maxLevel.
  void GoToNextLevel();
  // Current level - 1, wrapping to maxLevel from level 1.
  void GoToPreviousLevel();
  // Player level and layout = levelIndex (a level number below 1 becomes 1 for the player), saved, started.
  void LoadLevel(int levelIndex);
};

}  // namespace game
