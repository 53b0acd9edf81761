/*
 * Drives coroutines through one RoutineState that a started routine shares with the routines it
 * awaits. An awaiter's await_suspend records there the innermost frame, the kind of wait and its
 * target; Tick later tests that record and Resume continues the recorded frame, not the root. A
 * nested frame that ends hands control straight to its parent, while the root's end marks the
 * state done. Finished states stay in the list until Compact runs with no routine on the call
 * stack.
 */
#include "engine/core/Routine.hpp"

#include <algorithm>

#include "engine/core/Component.hpp"
#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"

namespace eng {

struct RoutineState {
  uint64_t id = 0;
  Ref<Component> owner;
  Routine::Handle root;
  coro::coroutine_handle<Routine::promise_type> current;  // innermost running frame
  WaitKind wait = WaitKind::None;
  double until = 0;    // target game or real time
  uint64_t frame = 0;  // frame in which the wait began
  std::function<bool()> predicate;
  bool done = false;
  bool stopRequested = false;
  RoutineScheduler* scheduler = nullptr;
};

namespace {
RoutineState* StateOf(coro::coroutine_handle<Routine::promise_type> h) { return h.promise().state; }
// Makes `h` the frame that the next Resume continues. The stored frame number is what keeps Tick
// from ending the wait in the frame it began. A coroutine without a state, never passed to Start,
// records nothing.
void BeginWait(coro::coroutine_handle<Routine::promise_type> h, WaitKind kind, double until) {
  RoutineState* s = StateOf(h);
  if (!s) return;
  World* w = World::Current();
  s->current = h;
  s->wait = kind;
  s->until = until;
  s->frame = w ? w->time().frameCount : 0;
}
}  // namespace

coro::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    coro::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.parent) {
    // The parent is kept as an untyped handle; its address gives back the typed one, which holds
    // because Routine::await_suspend accepts callers of this promise type alone.
    if (p.state) p.state->current = coro::coroutine_handle<promise_type>::from_address(p.parent.address());
    return p.parent;
  }
  if (p.state) p.state->done = true;
  return coro::noop_coroutine();
}

// The exception ends just this frame: after logging, the coroutine goes on to its final suspend,
// so an awaiting parent continues as if the nested routine had returned.
void Routine::promise_type::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(Str("A routine failed: ", e.what()));
  } catch (...) {
    Log::Error("A routine failed with an unknown error");
  }
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = std::exchange(o.h_, {});
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

// The nested frame takes over the caller's state, so a wait inside it is recorded on the top-level
// routine. Returning its handle starts it at once, without a trip through the scheduler.
coro::coroutine_handle<> Routine::await_suspend(coro::coroutine_handle<promise_type> caller) noexcept {
  h_.promise().parent = caller;
  h_.promise().state = caller.promise().state;
  if (auto* s = caller.promise().state) {
    s->current = h_;
    s->wait = WaitKind::None;
  }
  return h_;
}

void WaitSeconds::await_suspend(coro::coroutine_handle<Routine::promise_type> h) const noexcept {
  World* w = World::Current();
  BeginWait(h, WaitKind::Seconds, (w ? w->time().time : 0) + seconds);
}
void WaitRealSeconds::await_suspend(coro::coroutine_handle<Routine::promise_type> h) const noexcept {
  World* w = World::Current();
  BeginWait(h, WaitKind::RealSeconds, (w ? w->time().unscaledTime : 0) + seconds);
}
void WaitUntil::await_suspend(coro::coroutine_handle<Routine::promise_type> h) const noexcept {
  BeginWait(h, WaitKind::Until, 0);
  if (auto* s = StateOf(h)) s->predicate = predicate;
}
void NextFrame::await_suspend(coro::coroutine_handle<Routine::promise_type> h) const noexcept {
  BeginWait(h, WaitKind::NextFrame, 0);
}
void EndOfFrame::await_suspend(coro::coroutine_handle<Routine::promise_type> h) const noexcept {
  BeginWait(h, WaitKind::EndOfFrame, 0);
  // Waiting for the end of frame from inside the end-of-frame pass means the next frame's.
  if (auto* s = StateOf(h); s && s->scheduler && s->scheduler->inEndOfFramePass_) s->frame += 1;
}

RoutineScheduler::RoutineScheduler(World& world) : world_(world) {}

// Destroying a root also destroys the Routine objects living in its frame, and with them the
// nested frames they own.
RoutineScheduler::~RoutineScheduler() {
  for (auto& s : states_)
    if (s->root) s->root.destroy();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
  Routine::Handle h = routine.Release();
  if (!h) return {};
  auto state = std::make_unique<RoutineState>();
  state->id = nextId_++;
  state->owner = owner;
  state->root = h;
  state->current = h;
  state->scheduler = this;
  h.promise().state = state.get();
  RoutineState* raw = state.get();
  states_.push_back(std::move(state));
  // The state is on the heap, so `raw` stays valid if the routine starts others and states_ grows.
  // The routine may be finished already when the handle is returned.
  Resume(*raw);  // runs up to its first wait, like any call
  return {raw->id};
}

void RoutineScheduler::Resume(RoutineState& s) {
  running_.push_back(&s);
  // The old wait is cleared before the frame runs, because its next co_await writes the new one
  // into the same fields.
  s.wait = WaitKind::None;
  s.predicate = nullptr;
  s.current.resume();
  running_.pop_back();
  if (s.stopRequested) s.done = true;
  if (s.done && s.root) {
    s.root.destroy();
    s.root = {};
  }
}

void RoutineScheduler::Kill(RoutineState& s) {
  if (s.done) return;
  if (std::find(running_.begin(), running_.end(), &s) != running_.end()) {
    s.stopRequested = true;  // it is on the call stack: destroyed as soon as it yields
    return;
  }
  s.done = true;
  if (s.root) s.root.destroy();
  s.root = {};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  if (!handle) return;
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i]->id == handle.id) Kill(*states_[i]);
}

// Also ends routines whose owner no longer exists, whichever component asked.
void RoutineScheduler::StopAll(const Component* owner) {
  if (!owner) return;
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i]->owner.Get() == owner || !states_[i]->owner) Kill(*states_[i]);
}

void RoutineScheduler::Tick(bool endOfFrame) {
  inEndOfFramePass_ = endOfFrame;
  const Time& t = world_.time();
  // Routines started during the pass lie beyond `n`; they have already run to their first wait.
  size_t n = states_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineState& s = *states_[i];
    if (s.done) continue;
    Component* owner = s.owner.Get();
    if (!owner || !owner->gameObject().activeInHierarchy()) {
      Kill(s);
      continue;
    }
    bool ready = false;
    if (endOfFrame) {
      // Equality counts here: a wait begun in frame 7 before this pass ends in frame 7, while one
      // begun inside the pass carries frame 8.
      ready = s.wait == WaitKind::EndOfFrame && t.frameCount >= s.frame;
    } else if (t.frameCount > s.frame) {
      switch (s.wait) {
        case WaitKind::Seconds:
          // The small margin absorbs rounding in the summed clock: with a target of 10.5, a time
          // of 10.4999995 is ready.
          ready = t.time + 1e-6 >= s.until;
          break;
        case WaitKind::RealSeconds:
          ready = t.unscaledTime + 1e-6 >= s.until;
          break;
        case WaitKind::Until:
          ready = !s.predicate || s.predicate();
          break;
        case WaitKind::NextFrame:
          ready = true;
          break;
        case WaitKind::None:
        case WaitKind::EndOfFrame:
          break;
      }
    }
    if (ready) Resume(s);
  }
  inEndOfFramePass_ = false;
  Compact();
}

// Resume still holds references to the states on the call stack, so nothing is erased while one is
// running.
void RoutineScheduler::Compact() {
  if (!running_.empty()) return;
  std::erase_if(states_, [](const std::unique_ptr<RoutineState>& s) { return s->done; });
}

size_t RoutineScheduler::Count() const {
  return static_cast<size_t>(std::count_if(states_.begin(), states_.end(), [](auto& s) { return !s->done; }));
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  for (auto& s : states_)
    if (s->id == handle.id) return !s->done;
  return false;
}

}  // namespace eng
