#pragma once
// Work carried over to the main thread: any thread posts an action, the main thread runs every posted
// action at its once-a-frame drain, oldest first. The queue exists before anything posts to it and
// lives for the whole run. The ad network delivers its events and callbacks through it; the game's
// MainThreadDispatcher is the component that drains it once a frame.
#include <cstddef>
#include <functional>

namespace eng {

class MainThreadQueue {
 public:
  // Appends `action`. Any thread, also from inside an action being drained (the new action then runs in
  // the same drain). An empty action is ignored.
  static void Post(std::function<void()> action);
  // Runs posted actions oldest first until none is left, holding the queue's lock, so another thread
  // posting meanwhile waits until the drain ends. An action that throws is reported as an error line and
  // the drain goes on with the next. Main thread.
  static void Drain();
  // Actions waiting for the next drain.
  static size_t Pending();
};

}  // namespace eng
