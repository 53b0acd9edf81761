#pragma once
// Watches the primary pointer every frame and turns a press into a tap (at once, when the finger goes
// down) and, after more than dragDistanceThreshold pixels of movement or more than tapThreshold seconds
// of holding, into a drag. Touches on on-screen controls, and everything while a full-screen
// advertisement is up, never reach the board. One per game scene.
#include "engine/core/Component.hpp"
#include "engine/core/Event.hpp"
#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"

namespace game {

class CharacterController;

class InputManager : public eng::Component {
 public:
  eng::Ref<CharacterController> draggingCharacter;  // picked up by the latest drag start
  bool isOnTap = false;                             // a press of the primary pointer is in progress
  bool isDragging = false;                          // the current press has turned into a drag
  eng::Vec2 tapStartPosition{0, 0};                 // pixels
  float tapStartTime = 0;                           // seconds of game time
  float tapThreshold = 0.1f;                        // seconds; a press held longer becomes a drag
  float dragDistanceThreshold = 10.f;               // pixels; a press moving farther becomes a drag
  // The scene's input manager; set at creation (a later one replaces an earlier one).
  static eng::Ref<InputManager> Instance;

  // ---- what the touch input tells the level controller (it calls nothing above the puzzle)
  // A finger went down on the board; raised before the tap is tested against the characters.
  static eng::OwnedEvent<InputManager> OnFingerDown;
  // The press hit no character; raised after the tap test.
  static eng::OwnedEvent<InputManager> OnPressedNothing;
  // A press, the start of a drag and its release: each is one vibration tick.
  static eng::OwnedEvent<InputManager> OnTouchTick;

  void Awake() override;
  void Update() override;

  // Forgets any press and drag; the drag handlers are not touched.
  void ResetInputState();
  // Begins a drag at the current pointer position; stays dragging until the release even when no
  // character was picked up.
  void StartDrag();

 private:
  bool BlockedByControls() const;
  void Press(eng::Vec2 position);
};

}  // namespace game
