#pragma once
// One worker thread for heavy work that must not hold up a frame (sound synthesis). Jobs run one at a
// time, oldest first. A job must only touch what it owns or what is guarded for it; it reports back by
// setting state the main thread polls. The thread starts with the first job; at exit, jobs that have not
// begun are dropped and the running one is waited for.
#include <functional>

namespace eng {

class BackgroundWork {
 public:
  // Any thread.
  static void Post(std::function<void()> job);
  // Blocks until every job posted so far has run (tests and benchmarks).
  static void WaitIdle();
};

}  // namespace eng
