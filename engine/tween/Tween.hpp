#pragma once
// Tweens: values animated over time by the world's tween step (step 4 of the frame).
//
//   Tweens::Scale(t, 1.f, 0.125f).SetEase(Ease::OutBack).OnComplete([] { ... });
//   Tweens::NewSequence(this).Append(Tweens::MoveX(t, 10, 1)).Join(Tweens::Rotate(t, 90, 1)).SetLoops(-1);
//
// Timing: a tween made during frame N first advances in the tween step of frame N+1, so a 1 s tween made in
// frame N under a fixed 1/60 s step has finished after 60 more frames. Start values are read when the tween
// starts (after its delay, or when its sequence reaches it), not when it is made. Time left over at the end
// of a loop or of a sequence element goes on into the next one within the same step.
// Lifetime: every tween has a target (what Kill(target) matches) and a subject (the object it writes to);
// when either is destroyed the tween stops silently. Handles are weak: calls on a finished or killed tween,
// or after the world is gone, do nothing. Callbacks may make, kill or complete tweens, themselves included.
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.hpp"
#include "engine/core/Object.hpp"
#include "engine/core/Time.hpp"

namespace eng {

class Transform;

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  InOutBack,
  InSine,
  OutSine,
  InOutSine
};
enum class LoopType { Restart, Yoyo };

// Eased progress for t in 0..1 (clamped); 0 at 0 and 1 at 1 for every curve, back curves overshoot between.
float Evaluate(Ease ease, float t);

struct TweenTargetIndex;
struct TweenNode;  // the tween's state, owned by its TweenManager (or by the sequence it was added to)

// A cheap, copyable handle. Every call on a finished or killed tween does nothing.
class Tween {
 public:
  Tween() = default;

  Tween& SetEase(
      Ease e);  // default Ease::OutQuad; a sequence's default is Linear (its ease bends its timeline)
  Tween& SetDelay(float seconds);
  // loops = -1 repeats forever (inside a sequence it counts as 1). Yoyo plays every second loop backwards.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  Tween& SetUpdate(bool realTime);  // true: advances by unscaled time (runs under time scale 0)
  Tween& SetTarget(const Object* target);
  Tween& OnComplete(std::function<void()> fn);  // once, after the last loop (every pass inside a sequence)
  Tween& OnUpdate(std::function<void()> fn);    // after every step that moved it
  // complete = true jumps to the end value (the end of a forward loop for endless ones) and fires OnComplete.
  void Kill(bool complete = false);
  void Complete();
  bool IsActive() const;   // exists and not killed/finished
  float Duration() const;  // one loop, without the delay
  bool IsSequence() const;
  explicit operator bool() const { return IsActive(); }

 protected:
  explicit Tween(std::shared_ptr<TweenNode> node) : node_(node) {}
  std::shared_ptr<TweenNode> Live() const;  // the node, or null when finished, killed or gone
  std::weak_ptr<TweenNode> node_;
  friend class TweenManager;
  friend class Sequence;
};

// A timeline of tweens, intervals and callbacks; a handle too. A tween added to a sequence is driven only by
// it; only tweens that have not started and belong to no other sequence can be added. Set a tween up (delay,
// loops) before adding it: its place and length in the timeline are fixed then.
class Sequence : public Tween {
 public:
  Sequence() = default;

  Sequence& Append(Tween t);  // after everything so far
  Sequence& Join(Tween t);    // same start as the last appended/joined tween
  Sequence& Insert(float at, Tween t);
  Sequence& AppendInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float at, std::function<void()> fn);  // fires when the playhead passes it forwards

  // The Tween setters, returning the sequence for chaining.
  Sequence& SetEase(Ease e) { return Self(Tween::SetEase(e)); }
  Sequence& SetDelay(float seconds) { return Self(Tween::SetDelay(seconds)); }
  Sequence& SetLoops(int loops, LoopType type = LoopType::Restart) {
    return Self(Tween::SetLoops(loops, type));
  }
  Sequence& SetUpdate(bool realTime) { return Self(Tween::SetUpdate(realTime)); }
  Sequence& SetTarget(const Object* target) { return Self(Tween::SetTarget(target)); }
  Sequence& OnComplete(std::function<void()> fn) { return Self(Tween::OnComplete(std::move(fn))); }
  Sequence& OnUpdate(std::function<void()> fn) { return Self(Tween::OnUpdate(std::move(fn))); }

 private:
  explicit Sequence(std::shared_ptr<TweenNode> node) : Tween(std::move(node)) {}
  Sequence& Self(Tween&) { return *this; }
  void Place(double at, Tween t, bool setsJoinPoint);
  friend class TweenManager;
};

// Owns and advances every tween of a world.
class TweenManager {
 public:
  // `clock` tells which frame a tween was made in (the world passes its Time); without one, a tween first
  // advances in the next Advance call.
  explicit TweenManager(const Time* clock = nullptr);
  ~TweenManager();
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // One tween step: scaled tweens by scaledDt, real-time ones by unscaledDt (seconds).
  void Advance(float scaledDt, float unscaledDt);
  void KillAll();  // without completing
  // Kills every tween or sequence (nested ones included) whose target is `target`; returns how many.
  int Kill(const Object* target, bool complete = false);
  bool IsTweening(const Object* target) const;
  size_t ActiveCount() const;  // running top-level tweens and sequences

  // A tween that calls `capture` once when it starts and `apply(eased progress)` whenever it moves. It stops
  // silently once `subject` or `target` (either may be null) is destroyed; neither function is called then.
  Tween Create(float duration, std::function<void()> capture, std::function<void(float)> apply,
               const Object* subject, const Object* target);
  Sequence CreateSequence(const Object* target);
  // Calls `fn` at the end of every loop; one loop lasts `duration`.
  Tween CreateTimer(float duration, std::function<void()> fn, const Object* target);

 private:
  std::shared_ptr<TweenNode> NewNode();
  void PruneRoots();  // forgets ended tweens and those now driven by a sequence
  // Live tweens and sequences (nested ones too) whose target is `id`, in creation order.
  std::vector<std::shared_ptr<TweenNode>> Targeting(ObjectId id) const;
  const Time* clock_;
  uint64_t ownFrame_ = 0;
  uint64_t serial_ = 0;
  std::shared_ptr<TweenTargetIndex> targetIndex_;
  std::vector<std::shared_ptr<TweenNode>> roots_;
};

// Tweens on the current world's manager (World::Current()->tweens()). With no world they do nothing and
// return an empty handle. A transform tween's target and subject are the transform's GameObject.
namespace Tweens {
Tween Move(Transform& t, Vec3 to, float duration);  // world position
Tween MoveLocal(Transform& t, Vec3 to, float duration);
Tween MoveX(Transform& t, float x, float duration);  // world x
Tween MoveY(Transform& t, float y, float duration);  // world y
Tween Scale(Transform& t, Vec3 to, float duration);  // local scale
Tween Scale(Transform& t, float to, float duration);
// Local z rotation to `degrees`, the shorter way round; ends exactly on `degrees`.
Tween Rotate(Transform& t, float degrees, float duration);
Tween Value(float from, float to, float duration, std::function<void(float)> onValue, const Object* target);
// Generic property tween (fades): reads the start value with `get` when the tween starts.
Tween Float(std::function<float()> get, std::function<void(float)> set, float to, float duration,
            const Object* subject);
Tween ColorTo(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration,
              const Object* subject);
// The same on a float or Color field of a component, e.g. FloatField(group, &CanvasGroup::alpha, 0, 0.3f).
// The component is subject and target; a destroyed one is neither read nor written.
template <class T, class M>
Tween FloatField(T& owner, float M::*field, float to, float duration) {
  Ref<T> ref(&owner);
  return Float([ref, field] { return ref ? ref.Get()->*field : 0.f; },
               [ref, field](float v) {
                 if (ref) ref.Get()->*field = v;
               },
               to, duration, &owner);
}
template <class T, class M>
Tween ColorField(T& owner, Color M::*field, Color to, float duration) {
  Ref<T> ref(&owner);
  return ColorTo([ref, field] { return ref ? ref.Get()->*field : Color::Clear(); },
                 [ref, field](Color c) {
                   if (ref) ref.Get()->*field = c;
                 },
                 to, duration, &owner);
}
// The alpha of a Color field.
template <class T, class M>
Tween AlphaField(T& owner, Color M::*field, float alpha, float duration) {
  Ref<T> ref(&owner);
  return Float([ref, field] { return ref ? (ref.Get()->*field).a : 0.f; },
               [ref, field](float a) {
                 if (ref) (ref.Get()->*field).a = a;
               },
               alpha, duration, &owner);
}
// Calls `fn` once `delay` seconds have passed (scaled unless SetUpdate(true)). `target` is the object
// whose code `fn` runs: the call is dropped when it is destroyed (or its tweens killed), so a callback
// never outlives its component.
Tween DelayedCall(float delay, std::function<void()> fn, const Object* target);
// `target`: the object the sequence and its callbacks belong to (see DelayedCall).
Sequence NewSequence(const Object* target);
// Kills every tween/sequence whose target is `target`; returns the count.
int Kill(const Object* target, bool complete = false);
bool IsTweening(const Object* target);
}  // namespace Tweens

}  // namespace eng
