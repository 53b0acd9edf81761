#pragma once
// Button targets that load a scene, and a small text-drawing helper.
#include <string>

#include "engine/core/Component.hpp"

namespace game {

// Loads a named scene, replacing the current one (at the end of the frame).
class SceneController : public eng::Component {
 public:
  void LoadScene(const std::string& sceneName);
};

// Loads the game scene "Game".
class BackButton : public eng::Component {
 public:
  void GoToGame();
};

// Lifts the text mesh on its object above the sprites: order 100 (there is one sorting layer,
// "Default").
class SetTextSorting : public eng::Component {
 public:
  static constexpr int kOrder = 100;
  void Start() override;
};

}  // namespace game
