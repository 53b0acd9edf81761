/*
 * Gives the engine's shared main-thread queue its once-a-frame drain and makes sure a component
 * exists to do it. Enqueue posts straight to that queue, so actions can be added before any
 * dispatcher exists and wait for the first drain. Instance finds or creates the component, and
 * Awake records the main thread's id.
 */
#include "game/ads/MainThreadDispatcher.hpp"

#include <atomic>
#include <thread>

#include "engine/core/GameObject.hpp"
#include "engine/core/MainThreadQueue.hpp"
#include "engine/core/SceneService.hpp"
#include "engine/core/World.hpp"

namespace game {

namespace {
// The thread that first asked for the dispatcher: the main thread (the ad service starts there).
std::atomic<std::thread::id>& MainThreadId() {
  // The default id stands for no thread and means that no dispatcher has registered yet.
  static std::atomic<std::thread::id> id{};
  return id;
}
}  // namespace

eng::Ref<MainThreadDispatcher> MainThreadDispatcher::_instance;

MainThreadDispatcher* MainThreadDispatcher::Instance() {
  std::thread::id main = MainThreadId().load();
  // Until Awake has stored an id this lets any thread through, so the first call must come from
  // the main thread.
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
  eng::MainThreadQueue::Post(std::move(action));
}
void MainThreadDispatcher::Drain() { eng::MainThreadQueue::Drain(); }
size_t MainThreadDispatcher::Pending() { return eng::MainThreadQueue::Pending(); }

void MainThreadDispatcher::Awake() {
  if (!eng::RegisterInstance(_instance, this, eng::InstanceStyle::FirstDestroysLater)) return;
  MainThreadId().store(std::this_thread::get_id());
  world().DontDestroyOnLoad(&gameObject());
}

void MainThreadDispatcher::Update() {
  // An unregistered duplicate does not drain while it waits to be destroyed.
  if (_instance.Get() == this) Drain();
}

void MainThreadDispatcher::OnDestroy() {
  // A duplicate's destruction must not clear the registered dispatcher.
  if (_instance.Get() == this) _instance.Reset();
}

}  // namespace game
