#include "game/ads/MainThreadDispatcher.hpp"

#include <atomic>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/core/World.hpp"

namespace game {

namespace {
// The queue is made once, before any dispatcher exists, and shared by every thread. The lock is recursive
// so an action that enqueues from the main thread during the drain does not wait on itself.
struct Queue {
  std::recursive_mutex mutex;
  std::deque<std::function<void()>> actions;
};
Queue& ExecutionQueue() {
  static Queue queue;
  return queue;
}

// The thread that first asked for the dispatcher: the main thread (the ad service starts there).
std::atomic<std::thread::id>& MainThreadId() {
  static std::atomic<std::thread::id> id{};
  return id;
}
}  // namespace

eng::Ref<MainThreadDispatcher> MainThreadDispatcher::_instance;

MainThreadDispatcher* MainThreadDispatcher::Instance() {
  std::thread::id main = MainThreadId().load();
  if (main != std::thread::id{} && main != std::this_thread::get_id()) return nullptr;
  if (MainThreadDispatcher* d = _instance.Get()) return d;
  eng::World* world = eng::World::Current();
  if (!world) return nullptr;
  if (auto* found = world->FindObjectOfType<MainThreadDispatcher>()) {
    _instance = found;
    return found;
  }
  eng::GameObject* go = world->CreateObject("MainThreadDispatcher");
  world->DontDestroyOnLoad(go);
  auto* d = go->AddComponent<MainThreadDispatcher>();
  _instance = d;
  return d;
}

void MainThreadDispatcher::Enqueue(std::function<void()> action) {
  if (!action) return;
  Queue& q = ExecutionQueue();
  std::lock_guard lock(q.mutex);
  q.actions.push_back(std::move(action));
}

void MainThreadDispatcher::Drain() {
  Queue& q = ExecutionQueue();
  std::lock_guard lock(q.mutex);
  while (!q.actions.empty()) {
    std::function<void()> action = std::move(q.actions.front());
    q.actions.pop_front();
    try {
      action();
    } catch (const std::exception& e) {
      eng::Log::Error(std::string("A main-thread action failed: ") + e.what());
    } catch (...) {
      eng::Log::Error("A main-thread action failed");
    }
  }
}

size_t MainThreadDispatcher::Pending() {
  Queue& q = ExecutionQueue();
  std::lock_guard lock(q.mutex);
  return q.actions.size();
}

void MainThreadDispatcher::Awake() {
  if (!eng::RegisterInstance(_instance, this, eng::InstanceStyle::FirstDestroysLater)) return;
  MainThreadId().store(std::this_thread::get_id());
  world().DontDestroyOnLoad(&gameObject());
}

void MainThreadDispatcher::Update() {
  if (_instance.Get() == this) Drain();
}

void MainThreadDispatcher::OnDestroy() {
  if (_instance.Get() == this) _instance.Reset();
}

}  // namespace game
