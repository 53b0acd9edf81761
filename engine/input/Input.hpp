#pragma once
// Pointer and touch input. Backends (and the headless runner) queue raw events at any time during a
// frame; the input system settles them at the start of the next frame, so a frame sees one consistent
// state. The primary pointer is the mouse's left button or the first finger.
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
  static void Queue(const PointerEvent& e);
  // Primary pointer: went down this frame / is down / went up this frame.
  static bool GetPointerDown();
  static bool GetPointer();
  static bool GetPointerUp();
  static Vec2 pointerPosition();
  // Fingers on the screen this frame (a held mouse button counts as one).
  static int touchCount();
  static Touch GetTouch(int index);
  static void Reset();
  // Applies the queued events; called by InputSystem at the start of a frame.
  static void Settle();
};

// Registers with a world so input settles in step 1 of every frame.
class InputSystem : public WorldSystem {
 public:
  void BeginFrame(World&) override { Input::Settle(); }
};

}  // namespace eng
