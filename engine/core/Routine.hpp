#pragma once
// Timed routines: C++20 coroutines owned by a component and resumed by the world once per frame.
//   Routine Blink(...) { co_await WaitSeconds{0.5f}; ... co_await OtherRoutine(); }
// A routine ends when it returns, when it is stopped, or when its component or object is destroyed or
// deactivated. It runs synchronously from StartRoutine up to its first wait.
#if __has_include(<coroutine>)
#include <coroutine>
namespace eng::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
}  // namespace eng::coro
#else
// The browser build's standard library (emscripten's libc++ 13) has them under their earlier names.
#include <experimental/coroutine>
namespace eng::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
}  // namespace eng::coro
#endif
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Object.hpp"

namespace eng {

struct RoutineState;

class Routine {
 public:
  struct promise_type {
    RoutineState* state = nullptr;    // the top-level routine this frame belongs to
    coro::coroutine_handle<> parent;  // the routine awaiting this one, if nested
    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept;
  ~Routine();

  // Awaiting a routine runs it as a nested step of the caller.
  bool await_ready() const noexcept { return !h_ || h_.done(); }
  coro::coroutine_handle<> await_suspend(coro::coroutine_handle<promise_type> caller) noexcept;
  void await_resume() const noexcept {}

  Handle Release() { return std::exchange(h_, {}); }

 private:
  Handle h_;
};

// Returned by StartRoutine; stopping a finished routine does nothing.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind { None, Seconds, RealSeconds, Until, NextFrame, EndOfFrame };

// Resumes once game (scaled) time has advanced by `seconds`, never in the frame it was started.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};
// Same, on real time: runs while the time scale is 0.
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};
// Checked once per frame from the next frame on; resumes in the first frame it holds.
struct WaitUntil {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};
// Resumes in the routine step of the next frame.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};
// Resumes after this frame's drawing (or the next frame's, when already past it).
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(coro::coroutine_handle<Routine::promise_type> h) const noexcept;
  void await_resume() const noexcept {}
};

class Component;
class World;

// Owns every running routine of a world. Main thread only.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(World& world);
  ~RoutineScheduler();

  RoutineHandle Start(Component* owner, Routine routine);
  void Stop(RoutineHandle handle);
  void StopAll(const Component* owner);
  // Resumes the routines whose wait is over; `endOfFrame` selects the end-of-frame waiters.
  void Tick(bool endOfFrame);
  size_t Count() const;
  bool IsRunning(RoutineHandle handle) const;

 private:
  void Resume(RoutineState& s);
  void Kill(RoutineState& s);
  void Compact();
  World& world_;
  std::vector<std::unique_ptr<RoutineState>> states_;
  uint64_t nextId_ = 1;
  std::vector<RoutineState*> running_;  // routines on the call stack, innermost last
  bool inEndOfFramePass_ = false;
  friend struct RoutineState;
  friend struct WaitSeconds;
  friend struct WaitRealSeconds;
  friend struct WaitUntil;
  friend struct NextFrame;
  friend struct EndOfFrame;
};

}  // namespace eng
