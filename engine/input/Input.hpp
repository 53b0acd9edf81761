#pragma once
// Pointer and touch input. Backends (and the headless runner) queue raw events at any time during a
// frame; the input system settles them at the start of the next frame, so a frame sees one consistent
// state. The primary pointer is the mouse's left button or the first finger.
//
// Settling rules:
// - Each finger (the mouse counts as one) makes at most one transition (down or up) per frame. When a
//   second transition of the same finger is queued, it and every event after it wait for the next frame,
//   so a press and release queued together are seen as a down in one frame and an up in the next.
// - The primary pointer is the mouse or the first finger that goes down while no primary is held; it
//   stays primary until it lifts (a second finger never takes over a running press).
// - pointerPosition() is the primary's last known position; while nothing is held, mouse moves update it.
#include <string>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/World.hpp"

namespace eng {

struct PointerEvent {
  enum class Type { Down, Move, Up };
  Type type = Type::Down;
  int finger = 0;  // 0 for the mouse; SDL finger index otherwise
  Vec2 position;   // pixels, origin bottom-left
  bool touch = false;
};

struct Touch {
  int fingerId = 0;
  Vec2 position;
  enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class Input {
 public:
  // Any thread.
  static void Queue(const PointerEvent& e);
  // Primary pointer: went down this frame / is down / went up this frame.
  static bool GetPointerDown();
  static bool GetPointer();
  static bool GetPointerUp();
  static Vec2 pointerPosition();
  // Fingers on the screen this frame (a held mouse button counts as one); fingers that lifted this
  // frame are no longer counted.
  static int touchCount();
  // The index-th finger down, in the order they went down (Began, Moved or Stationary this frame).
  static Touch GetTouch(int index);
  // Position of the finger with this id while it is down (or lifted this frame); false when unknown.
  static bool FingerPosition(int fingerId, Vec2& out);
  // Any thread: the mouse wheel turned by `notches` (positive: away from the user) with the pointer at
  // `position` (pixels). Turns queued during a frame add up.
  static void QueueWheel(Vec2 position, float notches);
  // This frame's wheel turn in notches (0 when none) and where the pointer was.
  static float wheelDelta();
  static Vec2 wheelPosition();
  // The primary pointer's current touch belongs to something drawn over the game (an advertisement
  // closed or tapped by it): from now until it lifts, and in the frame it lifts, GetPointerDown, GetPointer
  // and GetPointerUp report nothing, so no control under it sees a press or a release. Main thread.
  static void ConsumePointer();
  static bool PointerConsumed();
  // Any thread: typed text (UTF-8) from the keyboard; the keys that edit a line come as control
  // characters: '\b' Backspace, '\n' Enter, '\x1b' Escape. Text queued during a frame adds up.
  static void QueueText(const std::string& text);
  // This frame's typed text ("" when none).
  static const std::string& typedText();
  // Forgets all state and queued events (tests, scene resets).
  static void Reset();
  // Applies the queued events; called by InputSystem at the start of a frame. Main thread.
  static void Settle();
};

// Registers with a world so input settles in step 1 of every frame. While a scene is being built over
// frames (World::SceneLoadUnderWay) a touch on the screen is consumed until it lifts: the scene it would
// press is on its way out, and the one coming in never sees half of it.
class InputSystem : public WorldSystem {
 public:
  void BeginFrame(World& world) override;
};

}  // namespace eng
