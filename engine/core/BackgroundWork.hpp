#pragma once
// One worker thread for heavy work that must not hold up a frame (sound synthesis). Jobs run one at a
// time, oldest first. A job must only touch what it owns or what is guarded for it; it reports back by
// setting state the main thread polls. The thread starts with the first job; at exit, jobs that have not
// begun are dropped and the running one is waited for.
//
// A build without threads (the browser build, SEATMATES_NO_THREADS) keeps the same queue and runs it
// on the main thread between frames: the host loop calls RunFor after each frame with the time it can
// spare, and jobs run oldest first until that time is spent.
#include <functional>

namespace eng {

class BackgroundWork {
 public:
  // Any thread.
  static void Post(std::function<void()> job);
  // Blocks until every job posted so far has run (tests and benchmarks).
  static void WaitIdle();
  // Runs queued jobs for about `seconds` (at least one when any is queued); returns whether any is still
  // queued. Only builds without threads queue jobs here; elsewhere it returns false at once.
  static bool RunFor(double seconds);
};

}  // namespace eng
