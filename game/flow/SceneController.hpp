#pragma once
// Button targets that load a scene, a small text-drawing helper, and the blanket re-enable of a scene.
#include <string>

#include "engine/core/Component.hpp"

namespace eng {
class World;
}  // namespace eng

namespace game {

// Switches on every behaviour (every component but renderers, cameras, colliders and UI graphics, which
// keep their own switches) of the active objects of `world`, so input and play work again whatever was
// switched off.
void EnableBehaviours(eng::World& world);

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
