#include "engine/core/MainThreadQueue.hpp"

#include <deque>
#include <exception>
#include <mutex>
#include <string>

#include "engine/core/Log.hpp"

namespace eng {

namespace {
// Made at the first use, before any action exists, and shared by every thread. The lock is recursive so
// an action that posts from the main thread during the drain does not wait on itself.
struct Queue {
  std::recursive_mutex mutex;
  std::deque<std::function<void()>> actions;
};
Queue& TheQueue() {
  static Queue queue;
  return queue;
}
}  // namespace

void MainThreadQueue::Post(std::function<void()> action) {
  if (!action) return;
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  q.actions.push_back(std::move(action));
}

void MainThreadQueue::Drain() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  while (!q.actions.empty()) {
    std::function<void()> action = std::move(q.actions.front());
    q.actions.pop_front();
    try {
      action();
    } catch (const std::exception& e) {
      Log::Error(std::string("A main-thread action failed: ") + e.what());
    } catch (...) {
      Log::Error("A main-thread action failed");
    }
  }
}

size_t MainThreadQueue::Pending() {
  Queue& q = TheQueue();
  std::lock_guard lock(q.mutex);
  return q.actions.size();
}

}  // namespace eng
