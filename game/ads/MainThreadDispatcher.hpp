#pragma once
// Carries work from the advertising network's threads over to the main thread: any thread appends an
// action, the main thread runs every queued action once per frame, oldest first. The queue is the
// engine's eng::MainThreadQueue, which the ad network delivers its events and callbacks through; this is
// the component that drains it. One persistent dispatcher for the whole run of the app.
#include <functional>

#include "engine/core/Component.hpp"
#include "engine/core/Object.hpp"

namespace game {

class MainThreadDispatcher : public eng::Component {
 public:
  // The registered dispatcher; when none is registered, the one in the scene, else a new persistent object
  // "MainThreadDispatcher" carrying one. Creates only on the main thread (null from other threads when
  // none is registered).
  static MainThreadDispatcher* Instance();
  // Appends `action` to the shared queue. Any thread, also from inside an action being drained (the new
  // action then runs in the same drain).
  static void Enqueue(std::function<void()> action);
  // Runs queued actions oldest first until the queue is empty, holding the queue's lock, so another thread
  // enqueuing meanwhile waits until the drain ends. Main thread.
  static void Drain();
  // Actions waiting for the next drain.
  static size_t Pending();

  // Registers itself, or destroys its own object when another dispatcher is registered.
  void Awake() override;
  // The once-per-frame drain.
  void Update() override;
  void OnDestroy() override;

 private:
  static eng::Ref<MainThreadDispatcher> _instance;
};

}  // namespace game
