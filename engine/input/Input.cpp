#include "engine/input/Input.hpp"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

namespace eng {
namespace {

struct Finger {
  int id = 0;
  bool touch = false;
  Vec2 position;
  Touch::Phase phase = Touch::Phase::Began;
  bool transitioned = false;  // went down or up during the frame being settled
  bool down = true;
};

struct State {
  std::mutex queueMutex;
  std::deque<PointerEvent> queue;
  float queuedWheel = 0;  // guarded by queueMutex
  Vec2 queuedWheelAt;
  std::string queuedText;  // guarded by queueMutex
  std::string text;        // this frame's typed text
  // Main thread only below.
  std::vector<Finger> fingers;  // down (or lifted this frame), in the order they went down
  bool hasPrimary = false;      // a primary press is held
  bool primaryTouch = false;
  int primaryId = 0;
  bool primaryDown = false;
  bool primaryUp = false;
  Vec2 position;
  bool consumed = false;  // the primary touch was taken whole by an overlay (until it has lifted)
  float wheel = 0;        // this frame's turn
  Vec2 wheelAt;
};

State& S() {
  static State s;
  return s;
}

bool IsPrimary(const State& s, const PointerEvent& e) {
  return s.hasPrimary && s.primaryTouch == e.touch && s.primaryId == e.finger;
}

Finger* FindFinger(State& s, const PointerEvent& e) {
  for (Finger& f : s.fingers)
    if (f.id == e.finger && f.touch == e.touch) return &f;
  return nullptr;
}

// Applies one event; false when it is a second transition of its finger and must wait a frame.
bool Apply(State& s, const PointerEvent& e) {
  Finger* f = FindFinger(s, e);
  switch (e.type) {
    case PointerEvent::Type::Down:
      if (f && f->down) {  // already down: a repeated press reads as a move
        f->position = e.position;
        if (!f->transitioned) f->phase = Touch::Phase::Moved;
        if (IsPrimary(s, e)) s.position = e.position;
        return true;
      }
      if (f && f->transitioned) return false;  // it lifted this frame; the new press waits
      if (!f) {
        s.fingers.push_back({});
        f = &s.fingers.back();
      }
      *f = Finger{e.finger, e.touch, e.position, Touch::Phase::Began, true, true};
      if (!s.hasPrimary) {
        s.hasPrimary = true;
        s.primaryTouch = e.touch;
        s.primaryId = e.finger;
        s.primaryDown = true;
        s.position = e.position;
      }
      return true;
    case PointerEvent::Type::Move:
      if (f && f->down) {
        f->position = e.position;
        if (!f->transitioned) f->phase = Touch::Phase::Moved;
      }
      if (IsPrimary(s, e) || (!s.hasPrimary && !e.touch)) s.position = e.position;
      return true;
    case PointerEvent::Type::Up:
      if (!f || !f->down) {
        if (!s.hasPrimary && !e.touch) s.position = e.position;
        return true;  // nothing held: nothing to release
      }
      if (f->transitioned) return false;  // pressed this frame; the release is seen next frame
      f->position = e.position;
      f->phase = Touch::Phase::Ended;
      f->down = false;
      f->transitioned = true;
      if (IsPrimary(s, e)) {
        s.primaryUp = true;
        s.hasPrimary = false;
        s.position = e.position;
      }
      return true;
  }
  return true;
}

}  // namespace

void Input::Queue(const PointerEvent& e) {
  State& s = S();
  std::lock_guard lock(s.queueMutex);
  s.queue.push_back(e);
}

void Input::Settle() {
  State& s = S();
  std::deque<PointerEvent> pending;
  {
    std::lock_guard lock(s.queueMutex);
    pending.swap(s.queue);
    s.wheel = std::exchange(s.queuedWheel, 0.f);
    s.wheelAt = s.queuedWheelAt;
    s.text = std::exchange(s.queuedText, std::string());
  }
  // Last frame's releases are gone; everyone else is stationary until an event says otherwise.
  std::erase_if(s.fingers, [](const Finger& f) { return !f.down; });
  for (Finger& f : s.fingers) {
    f.phase = Touch::Phase::Stationary;
    f.transitioned = false;
  }
  s.primaryDown = false;
  s.primaryUp = false;
  if (!s.hasPrimary) s.consumed = false;  // the consumed touch lifted last frame
  while (!pending.empty()) {
    if (!Apply(s, pending.front())) break;
    pending.pop_front();
  }
  if (!pending.empty()) {
    std::lock_guard lock(s.queueMutex);
    s.queue.insert(s.queue.begin(), pending.begin(), pending.end());
  }
}

void Input::QueueWheel(Vec2 position, float notches) {
  State& s = S();
  std::lock_guard lock(s.queueMutex);
  s.queuedWheel += notches;
  s.queuedWheelAt = position;
}

void Input::QueueText(const std::string& text) {
  State& s = S();
  std::lock_guard lock(s.queueMutex);
  s.queuedText += text;
}

const std::string& Input::typedText() { return S().text; }

float Input::wheelDelta() { return S().wheel; }
Vec2 Input::wheelPosition() { return S().wheelAt; }

bool Input::GetPointerDown() { return S().primaryDown && !S().consumed; }
bool Input::GetPointer() { return S().hasPrimary && !S().consumed; }
bool Input::GetPointerUp() { return S().primaryUp && !S().consumed; }

void Input::ConsumePointer() {
  State& s = S();
  if (s.hasPrimary || s.primaryUp) s.consumed = true;
}

bool Input::PointerConsumed() { return S().consumed; }

void InputSystem::BeginFrame(World& world) {
  Input::Settle();
  if (world.SceneLoadUnderWay()) Input::ConsumePointer();
}
Vec2 Input::pointerPosition() { return S().position; }

int Input::touchCount() {
  const State& s = S();
  return static_cast<int>(
      std::count_if(s.fingers.begin(), s.fingers.end(), [](const Finger& f) { return f.down; }));
}

Touch Input::GetTouch(int index) {
  const State& s = S();
  int i = 0;
  for (const Finger& f : s.fingers) {
    if (!f.down) continue;
    if (i++ == index) return Touch{f.id, f.position, f.phase};
  }
  return Touch{};
}

bool Input::FingerPosition(int fingerId, Vec2& out) {
  const State& s = S();
  for (const Finger& f : s.fingers)
    if (f.id == fingerId) {
      out = f.position;
      return true;
    }
  return false;
}

void Input::Reset() {
  State& s = S();
  {
    std::lock_guard lock(s.queueMutex);
    s.queue.clear();
    s.queuedWheel = 0;
    s.queuedText.clear();
  }
  s.wheel = 0;
  s.text.clear();
  s.fingers.clear();
  s.consumed = false;
  s.hasPrimary = false;
  s.primaryTouch = false;
  s.primaryId = 0;
  s.primaryDown = false;
  s.primaryUp = false;
  s.position = {};
}

}  // namespace eng
