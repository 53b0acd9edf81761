/*
 * Plays values, callbacks and nested timelines over time. The manager owns the root nodes, while
 * Tween and Sequence handles hold weak pointers and do nothing once their node has ended. Each
 * frame Advance sends the roots to a new local time through Goto, which steps Forward or Backward
 * and ends in Play; a sequence's Play sends its children through Goto in turn. The makers in
 * Tweens supply a capture closure, which reads the start value when the tween starts, and an apply
 * closure, which writes the eased one. A target index finds tweens by object. Callbacks may kill
 * tweens at any point, so steps check Dead after running them.
 */
#include "engine/tween/Tween.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/GameObject.hpp"
#include "engine/core/Log.hpp"
#include "engine/core/World.hpp"

namespace eng {

namespace {
constexpr double kEps = 1e-5;  // float steps that add up to a boundary land this close to it
// The highest loop number an endless tween counts to (kept well below the int's end, so that the
// loop after it and the yoyo's turn cannot overflow).
constexpr int kMaxLoop = std::numeric_limits<int>::max() / 2;
constexpr float kPi = 3.14159265358979323846f;
}  // namespace

// The ends are exactly 0 and 1 for every curve, which lets the writers below test for e == 1.
// Between them the Back curves leave that range: OutBack at 0.5 gives about 1.09.
float Evaluate(Ease ease, float t) {
  if (!(t > 0)) return 0;  // NaN too
  if (t >= 1) return 1;
  constexpr float c1 = 1.70158f, c2 = c1 * 1.525f, c3 = c1 + 1;
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2.f) / 2;
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic:
      return 1 - std::pow(1 - t, 3.f);
    case Ease::InOutCubic:
      return t < 0.5f ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3.f) / 2;
    case Ease::InBack:
      return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack:
      return 1 + c3 * std::pow(t - 1, 3.f) + c1 * std::pow(t - 1, 2.f);
    case Ease::InOutBack:
      return t < 0.5f ? (std::pow(2 * t, 2.f) * ((c2 + 1) * 2 * t - c2)) / 2
                      : (std::pow(2 * t - 2, 2.f) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return -(std::cos(kPi * t) - 1) / 2;
  }
  return t;
}

// One tween or sequence. Times are doubles so that many float steps still meet the boundaries.
// Tweens by target, so killing a target's tweens does not walk every tween. Entries are never trusted
// alone: a node is checked for its current target and life when it is found.
struct TweenTargetIndex {
  // Weak pointers, so being listed here keeps no ended tween in memory.
  std::unordered_map<uint64_t, std::vector<std::weak_ptr<TweenNode>>> byTarget;
  size_t entries = 0;
  // The entry count at which PruneRoots next sweeps the whole index.
  size_t sweepAt = 256;
  static uint64_t Key(ObjectId id) { return (uint64_t(id.slot) << 32) | id.gen; }
  // A tween without a target is not listed. Setting a target again adds a further entry and leaves
  // the old one, which is why lookups compare the node's current target.
  void Add(const std::shared_ptr<TweenNode>& n, ObjectId target) {
    if (!target) return;
    byTarget[Key(target)].push_back(n);
    ++entries;
  }
};

struct TweenNode {
  struct Item {
    double at = 0;
    std::shared_ptr<TweenNode> node;  // a tween, or null for a callback
    std::function<void()> callback;
    bool fired = false;  // callback passed in this loop
  };

  // settings
  bool isSequence = false;
  Ease ease = Ease::OutQuad;
  double delay = 0;
  int loops = 1;
  LoopType loopType = LoopType::Restart;
  bool realTime = false;
  ObjectId target, subject;
  std::function<void()> onComplete, onUpdate;
  double duration = 0;  // one loop
  std::function<void()> capture;
  std::function<void(float)> apply;
  std::function<void()> onLoopEnd;
  std::vector<std::shared_ptr<Item>> items;  // sequences, sorted by `at`, stable
  // Where the next Join starts: the start of the tween last appended or joined.
  double joinPoint = 0;
  std::weak_ptr<TweenNode> parent;
  bool inSequence = false;
  uint64_t bornFrame = 0;
  uint64_t serial = 0;                          // creation order within its manager
  std::weak_ptr<TweenTargetIndex> targetIndex;  // the manager's, to list this node under its target

  // state
  double elapsed = 0;  // local time, delay included
  double head = 0;     // sequences: timeline position within the loop
  int loop = 0;
  bool started = false;
  // Lets onLoopEnd run once per loop even when several steps land on the loop's end; BeginLoop
  // clears it.
  bool loopEndFired = false;
  bool passDone = false;  // reached the end (OnComplete fired) in this pass
  bool finished = false;
  bool killed = false;
  // True while Goto is running this node, so that a completion asked for by one of its own
  // callbacks waits until the step is over.
  bool busy = false;
  bool completeRequested = false;

  // The delay counts once, not per loop: delay 1, duration 2 and 3 loops give 7. An endless tween
  // has an infinite total.
  double Total() const {
    if (loops < 0) return std::numeric_limits<double>::infinity();
    return delay + duration * std::max(loops, 1);
  }
  bool Dead() const { return killed || finished; }
  bool ObjectsAlive() const {
    // An id that was never set counts as alive, so a tween without objects runs until it ends by
    // itself.
    return (!subject || Object::Alive(subject)) && (!target || Object::Alive(target));
  }
  // Alive, and so is every sequence around it.
  bool ActiveChain() const {
    if (Dead()) return false;
    if (!inSequence) return true;
    auto p = parent.lock();
    // A parent that no longer exists counts as dead, as nothing would move the child any more.
    return p && p->ActiveChain();
  }

  // Every change of local time goes through here. Standing still is skipped only after the start,
  // and a tween whose subject or target is gone is killed before it can write or call anything.
  void Goto(double t) {
    if (Dead() || (started && t == elapsed)) return;
    if (!ObjectsAlive()) {
      killed = true;
      return;
    }
    busy = true;
    // A tween that has not started goes forward whatever the time, because only Forward captures
    // the start value.
    if (t >= elapsed || !started)
      Forward(t);
    else
      Backward(t);
    busy = false;
    if (completeRequested && !Dead()) {
      completeRequested = false;
      CompleteNow();
    }
  }

  // Jumps to the end and fires OnComplete if this pass has not done so. An endless tween first
  // gets a last loop: a yoyo in loop 3 is on its way back, so it ends after loop 4, at its end
  // value.
  void CompleteNow() {
    if (Dead()) return;
    double end = Total();
    if (std::isinf(end)) {  // the end of the current forward loop
      int l = loop;
      if (loopType == LoopType::Yoyo && l % 2 == 1) ++l;
      end = delay + duration * (l + 1);
      loops = l + 1;  // so that this end counts as the last loop
    }
    Goto(end);
    if (Dead()) return;
    // Goto does nothing when the clock already stands on that end, as can happen for an endless
    // tween at a loop boundary, so the callback is made up for here.
    if (!passDone) {
      passDone = true;
      if (onComplete) onComplete();
    }
    finished = true;
  }

  void Forward(double t) {
    // An endless tween's clock stops at the end of its last counted loop, so that completing it
    // later still plays forwards.
    if (loops < 0 && duration > 0) t = std::min(t, delay + duration * (double(kMaxLoop) + 1));
    double total = Total();
    // A time within kEps of the end is moved onto it, so that many float steps falling just short
    // still finish.
    bool reachEnd = t >= total - kEps;
    if (reachEnd) t = total;
    double b = t - delay;
    // During the delay only the clock moves. A tween of no length gets past this once its delay is
    // over, since it has then reached its end.
    if (b <= 0 && !reachEnd) {
      elapsed = t;
      return;
    }
    elapsed = t;
    if (!started) {
      started = true;
      loop = 0;
      // The start value is read only now, so changes made to the property during the delay are
      // taken into account.
      if (capture) capture();
      if (Dead()) return;
    }
    const int last = LoopAt(b);
    int first = std::max(loop, 0);
    // A step over many loops (a huge time scale, a tiny duration) shows only the last few: the loops
    // in between would look the same and cost one pass each. The jump keeps yoyo's direction.
    if (last - first > 3) first += (last - first - 2) / 2 * 2;
    // Going from loop 0 to loop 10, first has become 8, so only loops 8, 9 and 10 are played; the
    // even jump keeps odd loops odd.
    for (int l = first; l <= last; ++l) {
      if (l != loop) BeginLoop(l);
      if (Dead()) return;
      double to = duration > 0 ? std::clamp(b - l * duration, 0.0, duration) : 0;
      // Loops before the last are played right to their end. With duration 2 and b = 5, loops 0
      // and 1 play to 2 and loop 2 plays to 1.
      if (l < last || to > duration - kEps) to = duration;
      Play(l, to);
      if (Dead()) return;
      if (to >= duration && !loopEndFired) {
        loopEndFired = true;
        if (onLoopEnd) onLoopEnd();
        if (Dead()) return;
      }
    }
    if (onUpdate) onUpdate();
    if (Dead()) return;
    if (reachEnd && !passDone) {
      passDone = true;
      // Inside a sequence the tween stays unfinished, because a restarting or yoyo parent may play
      // it again. For a root, finished is set before the callback, which therefore finds the tween
      // inactive.
      if (!inSequence) finished = true;
      if (onComplete) onComplete();
    }
  }

  // Only sequences that play backwards (yoyo) drive their tweens backwards.
  void Backward(double t) {
    elapsed = t;
    // Leaving the end opens a new pass, so reaching it again fires OnComplete again.
    if (t < Total() - kEps) passDone = false;
    double b = t - delay;
    int l = 0;
    double pos = 0;
    if (b > 0 && duration > 0) {
      l = LoopAt(b);
      pos = std::clamp(b - l * duration, 0.0, duration);
    }
    loop = l;
    // Standing on a loop's end counts as fired, so that turning forwards from here does not report
    // that end a second time.
    loopEndFired = b > 0 && pos >= duration - kEps;
    Play(l, pos);
    if (Dead()) return;
    if (onUpdate) onUpdate();
  }

  // The loop that local time `b` (after the delay) falls in: counted in double so that no duration
  // or time overflows the count, capped at the last loop, and at kMaxLoop for endless ones.
  int LoopAt(double b) const {
    if (duration <= 0 || !(b > 0)) return 0;
    // A boundary belongs to the loop that ends there: with duration 2, b = 2 gives loop 0 and b =
    // 2.1 gives loop 1. Subtracting kEps keeps a tiny overshoot in the earlier loop.
    const double l = std::ceil(b / duration - kEps) - 1;
    const double lastLoop = loops >= 0 ? double(std::max(loops, 1) - 1) : double(kMaxLoop);
    return static_cast<int>(std::clamp(l, 0.0, lastLoop));
  }

  void BeginLoop(int l) {
    loop = l;
    loopEndFired = false;
    // A yoyo needs no rewind, as Play runs the timeline back itself; a plain tween has no children
    // to reset.
    if (!isSequence || loopType == LoopType::Yoyo) return;
    // Restart: every tween of the timeline goes back to its start, latest first.
    auto list = items;
    // When several children write the same property, going backwards through them leaves the
    // earliest one's start value as the last one written.
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      (*it)->fired = false;
      if ((*it)->node) {
        (*it)->node->Goto(0);
        if (Dead()) return;
      }
    }
    // With the head at the start, the coming Play takes the forward branch and fires the callbacks
    // again.
    head = 0;
  }

  // Shows loop `l` at `pos` seconds into it.
  void Play(int l, double pos) {
    bool reversed = loopType == LoopType::Yoyo && l % 2 == 1;
    // A loop of no length counts as fully played, which also avoids dividing by zero.
    double p = duration > 0 ? pos / duration : 1;
    if (reversed) p = 1 - p;
    float eased = Evaluate(ease, static_cast<float>(p));
    if (!isSequence) {
      if (apply) apply(eased);
      return;
    }
    // A linear timeline maps exactly, so elements start and end on their own boundaries.
    double tl = ease == Ease::Linear ? (reversed ? duration - pos : pos) : duration * eased;
    auto list = items;  // callbacks may add to the sequence
    // Equality counts as forwards, so that items at time 0 are reached by the first step.
    if (tl >= head) {
      head = tl;
      for (auto& item : list) {
        if (item->at > tl + kEps) break;
        if (item->node) {
          // The child gets its own local time, held within its length: placed at 1 with a total of
          // 2, it stands at 1 when tl is 2 and stays at 2 when tl is 5.
          item->node->Goto(std::clamp(tl - item->at, 0.0, item->node->Total()));
        } else if (!item->fired) {
          item->fired = true;
          if (item->callback) item->callback();
        }
        if (Dead()) return;
      }
    } else {
      head = tl;
      for (auto it = list.rbegin(); it != list.rend(); ++it) {
        auto& item = **it;
        if (item.node) {
          // A child that has not started is left out, since Goto would play it forwards and
          // capture a start value.
          if (item.node->started) item.node->Goto(std::clamp(tl - item.at, 0.0, item.node->Total()));
        } else if (tl < item.at) {
          // Callbacks do not run on the way back; passing one only arms it for the next forward
          // run.
          item.fired = false;
        }
        if (Dead()) return;
      }
    }
  }
};

// ---- handles

std::shared_ptr<TweenNode> Tween::Live() const {
  // Null once the tween or a sequence around it has ended, which turns later calls on the handle
  // into no-ops.
  auto n = node_.lock();
  return n && n->ActiveChain() ? n : nullptr;
}

Tween& Tween::SetEase(Ease e) {
  if (auto n = Live()) n->ease = e;
  return *this;
}
Tween& Tween::SetDelay(float seconds) {
  // Changing the delay after the start would shift the position already reached. A sequence reads
  // a child's total length when the child is placed, so delay and loops belong before that.
  if (auto n = Live(); n && !n->started) n->delay = std::max(0.f, seconds);
  return *this;
}
Tween& Tween::SetLoops(int loops, LoopType type) {
  if (auto n = Live()) {
    // Only -1 means endless; 0 and anything below -1 become a single loop.
    if (loops == 0 || loops < -1) loops = 1;
    if (loops < 0 && n->inSequence) {
      Log::Warning("An endless tween inside a sequence plays once");
      loops = 1;
    }
    n->loops = loops;
    n->loopType = type;
  }
  return *this;
}
Tween& Tween::SetUpdate(bool realTime) {
  if (auto n = Live()) n->realTime = realTime;
  return *this;
}
Tween& Tween::SetTarget(const Object* target) {
  if (auto n = Live()) {
    // Only the target changes. The subject set at creation still has to be alive for the tween to
    // go on.
    n->target = target ? target->Id() : ObjectId{};
    if (auto index = n->targetIndex.lock()) index->Add(n, n->target);
  }
  return *this;
}
Tween& Tween::OnComplete(std::function<void()> fn) {
  if (auto n = Live()) n->onComplete = std::move(fn);
  return *this;
}
Tween& Tween::OnUpdate(std::function<void()> fn) {
  if (auto n = Live()) n->onUpdate = std::move(fn);
  return *this;
}
void Tween::Kill(bool complete) {
  auto n = Live();
  if (!n) return;
  if (complete) {
    if (n->busy) {
      n->completeRequested = true;  // finishes when its own step returns
      return;
    }
    n->CompleteNow();
  }
  // A plain kill only marks the node: no end value is written and no OnComplete runs. PruneRoots
  // drops it from the roots later.
  n->killed = true;
}
void Tween::Complete() { Kill(true); }
bool Tween::IsActive() const { return Live() != nullptr; }
// The length of one loop without the delay. It also answers for an ended tween as long as its node
// exists.
float Tween::Duration() const {
  auto n = node_.lock();
  return n ? static_cast<float>(n->duration) : 0.f;
}
bool Tween::IsSequence() const {
  auto n = node_.lock();
  return n && n->isSequence;
}

void Sequence::Place(double at, Tween t, bool setsJoinPoint) {
  auto seq = Live();
  auto child = t.node_.lock();
  if (!seq || !child || child->Dead()) return;
  // Climbs from this sequence through its parents, because placing one of them inside it would
  // close a ring of owners.
  for (auto p = seq; p; p = p->parent.lock())
    if (p == child) {
      Log::Warning("A sequence cannot contain itself");
      return;
    }
  if (child->inSequence || child->started) {
    Log::Warning("Only a tween that has not started and is in no sequence can join a sequence");
    return;
  }
  if (child->loops < 0) {
    Log::Warning("An endless tween inside a sequence plays once");
    child->loops = 1;
  }
  at = std::max(0.0, at);
  child->inSequence = true;
  // The item owns the child and the child only points back weakly, so the two do not keep each
  // other alive.
  child->parent = seq;
  auto item = std::make_shared<TweenNode::Item>();
  item->at = at;
  item->node = child;
  // Inserted after items with the same time, so items at equal times run in the order they were
  // added.
  auto pos = std::upper_bound(seq->items.begin(), seq->items.end(), at,
                              [](double a, const std::shared_ptr<TweenNode::Item>& i) { return a < i->at; });
  seq->items.insert(pos, item);
  if (setsJoinPoint) seq->joinPoint = at;
  // The sequence grows to hold the child's delay and loops: placed at 1 with a total of 2, it
  // reaches at least 3.
  seq->duration = std::max(seq->duration, at + child->Total());
}

Sequence& Sequence::Append(Tween t) {
  if (auto n = Live()) Place(n->duration, std::move(t), true);
  return *this;
}
Sequence& Sequence::Join(Tween t) {
  // Appending a 2 second tween and then another puts the second at 2; a Join after that starts at
  // 2 as well.
  if (auto n = Live()) Place(n->joinPoint, std::move(t), true);
  return *this;
}
Sequence& Sequence::Insert(float at, Tween t) {
  Place(at, std::move(t), false);
  return *this;
}
Sequence& Sequence::AppendInterval(float seconds) {
  // Only the length grows. The join point stays, so a Join after the interval still starts with
  // the tween before it.
  if (auto n = Live()) n->duration += std::max(0.f, seconds);
  return *this;
}
Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (auto n = Live()) InsertCallback(static_cast<float>(n->duration), std::move(fn));
  return *this;
}
Sequence& Sequence::InsertCallback(float at, std::function<void()> fn) {
  auto seq = Live();
  if (!seq) return *this;
  auto item = std::make_shared<TweenNode::Item>();
  item->at = std::max(0.f, at);
  item->callback = std::move(fn);
  auto pos = std::upper_bound(seq->items.begin(), seq->items.end(), item->at,
                              [](double a, const std::shared_ptr<TweenNode::Item>& i) { return a < i->at; });
  seq->items.insert(pos, item);
  seq->duration = std::max(seq->duration, item->at);
  return *this;
}

// ---- manager

TweenManager::TweenManager(const Time* clock)
    : clock_(clock), targetIndex_(std::make_shared<TweenTargetIndex>()) {}
TweenManager::~TweenManager() = default;

std::shared_ptr<TweenNode> TweenManager::NewNode() {
  auto n = std::make_shared<TweenNode>();
  // Advance skips a tween in the frame it was made, so its first step comes in a later frame.
  n->bornFrame = clock_ ? clock_->frameCount : ownFrame_;
  n->serial = ++serial_;
  n->targetIndex = targetIndex_;
  roots_.push_back(n);
  return n;
}

Tween TweenManager::Create(float duration, std::function<void()> capture, std::function<void(float)> apply,
                           const Object* subject, const Object* target) {
  auto n = NewNode();
  n->duration = std::max(0.f, duration);
  n->capture = std::move(capture);
  n->apply = std::move(apply);
  n->subject = subject ? subject->Id() : ObjectId{};
  n->target = target ? target->Id() : ObjectId{};
  targetIndex_->Add(n, n->target);
  return Tween(n);
}

Sequence TweenManager::CreateSequence(const Object* target) {
  auto n = NewNode();
  n->isSequence = true;
  // Any other ease would warp the timeline and move the children off their own times.
  n->ease = Ease::Linear;
  n->target = target ? target->Id() : ObjectId{};
  targetIndex_->Add(n, n->target);
  return Sequence(n);
}

Tween TweenManager::CreateTimer(float duration, std::function<void()> fn, const Object* target) {
  auto n = NewNode();
  n->duration = std::max(0.f, duration);
  n->ease = Ease::Linear;
  // Run as the loop's end and not as OnComplete, so the caller can still set OnComplete, and with
  // SetLoops the function runs once per loop.
  n->onLoopEnd = std::move(fn);
  n->target = target ? target->Id() : ObjectId{};
  targetIndex_->Add(n, n->target);
  return Tween(n);
}

void TweenManager::Advance(float scaledDt, float unscaledDt) {
  // Without a clock the manager counts its own calls as frames.
  uint64_t frame = clock_ ? clock_->frameCount : ++ownFrame_;
  auto list = roots_;  // tweens may be made or killed meanwhile
  for (auto& n : list) {
    if (n->Dead() || n->inSequence || n->bornFrame >= frame) continue;
    double dt = n->realTime ? unscaledDt : scaledDt;
    // With time standing still a started tween is left alone, but a new one still gets its step,
    // so one with no length and no delay can end during a pause.
    if (dt <= 0 && n->started) continue;
    n->Goto(n->elapsed + std::max(0.0, dt));
  }
  PruneRoots();
}

void TweenManager::PruneRoots() {
  // A tween placed in a sequence leaves the roots, as the sequence's item now owns it and moves
  // it.
  std::erase_if(roots_, [](const std::shared_ptr<TweenNode>& n) { return n->Dead() || n->inSequence; });
  TweenTargetIndex& index = *targetIndex_;
  if (index.entries < index.sweepAt) return;
  // Forget ended tweens now and then; the sweep is paid for by the entries added since the last one.
  index.entries = 0;
  for (auto it = index.byTarget.begin(); it != index.byTarget.end();) {
    std::erase_if(it->second, [](const std::weak_ptr<TweenNode>& w) {
      auto n = w.lock();
      return !n || !n->ActiveChain();
    });
    index.entries += it->second.size();
    it = it->second.empty() ? index.byTarget.erase(it) : std::next(it);
  }
  // With 300 entries left the next sweep waits for 600, so the cost per added entry stays small;
  // few entries are not swept below 256.
  index.sweepAt = std::max<size_t>(256, index.entries * 2);
}

void TweenManager::KillAll() {
  // Children of a killed sequence need no mark of their own: ActiveChain finds the dead parent.
  for (auto& n : roots_) n->killed = true;
  roots_.clear();
  targetIndex_->byTarget.clear();
  targetIndex_->entries = 0;
}

std::vector<std::shared_ptr<TweenNode>> TweenManager::Targeting(ObjectId id) const {
  std::vector<std::shared_ptr<TweenNode>> found;
  auto it = targetIndex_->byTarget.find(TweenTargetIndex::Key(id));
  if (it == targetIndex_->byTarget.end()) return found;
  auto& list = it->second;
  const size_t before = list.size();
  // Looking up also drops ended entries of this list. An entry whose tween now has another target
  // stays but is not returned.
  std::erase_if(list, [&](const std::weak_ptr<TweenNode>& w) {
    auto n = w.lock();
    if (!n || !n->ActiveChain()) return true;
    if (n->target == id) found.push_back(std::move(n));
    return false;
  });
  targetIndex_->entries -= std::min(targetIndex_->entries, before - list.size());
  // In the order they were made; a node whose target was set twice is listed twice.
  std::sort(found.begin(), found.end(), [](auto& a, auto& b) { return a->serial < b->serial; });
  found.erase(std::unique(found.begin(), found.end()), found.end());
  // A tween inside a found sequence goes with it: the sequence comes first, as it encloses it.
  if (found.size() > 1) {
    std::unordered_set<const TweenNode*> set;
    for (auto& n : found) set.insert(n.get());
    auto enclosed = [&](const std::shared_ptr<TweenNode>& n) {
      // Looks at all the levels above, so a tween nested two sequences deep is still found to be
      // enclosed.
      for (auto p = n->parent.lock(); p; p = p->parent.lock())
        if (set.count(p.get())) return true;
      return false;
    };
    std::vector<std::shared_ptr<TweenNode>> outer, inner;
    for (auto& n : found) (enclosed(n) ? inner : outer).push_back(n);
    outer.insert(outer.end(), inner.begin(), inner.end());
    found = std::move(outer);
  }
  return found;
}

int TweenManager::Kill(const Object* target, bool complete) {
  if (!target || roots_.empty()) return 0;
  int count = 0;
  for (auto& n : Targeting(target->Id())) {
    // Completing a sequence ends the tweens inside it, so those are passed over and not counted.
    if (!n->ActiveChain()) continue;  // completing an earlier one may have ended it
    Tween(n).Kill(complete);
    ++count;
  }
  return count;
}

bool TweenManager::IsTweening(const Object* target) const {
  return target && !roots_.empty() && !Targeting(target->Id()).empty();
}

size_t TweenManager::ActiveCount() const {
  // A sequence counts as one, whatever it contains.
  return static_cast<size_t>(
      std::count_if(roots_.begin(), roots_.end(), [](auto& n) { return !n->Dead() && !n->inSequence; }));
}

// ---- the makers

namespace Tweens {
namespace {
// With no world the makers return an empty handle, on which further calls do nothing.
TweenManager* Manager() {
  World* w = World::Current();
  if (!w) Log::Error("A tween was made with no world running");
  return w ? &w->tweens() : nullptr;
}

// A tween of one transform property: `read` gives the start, `write` sets a value between start and end.
template <class V, class Read, class Write>
Tween TransformTween(Transform& t, float duration, Read read, Write write, std::function<V(V)> endOf) {
  TweenManager* m = Manager();
  if (!m) return {};
  GameObject* go = &t.gameObject();
  Ref<GameObject> ref(go);
  // Shared by the two closures: capture fills it when the tween starts and apply reads it at each
  // step.
  auto range = std::make_shared<std::pair<V, V>>();
  return m->Create(
      duration,
      [ref, range, read, endOf] {
        if (GameObject* g = ref.Get()) {
          range->first = read(g->transform());
          range->second = endOf(range->first);
        }
      },
      [ref, range, write](float e) {
        if (GameObject* g = ref.Get()) write(g->transform(), *range, e);
      },
      go, go);
}

Tween VecTween(Transform& t, float duration, Vec3 to, Vec3 (*read)(const Transform&),
               void (*set)(Transform&, Vec3)) {
  return TransformTween<Vec3>(
      t, duration, read,
      [set](Transform& tr, const std::pair<Vec3, Vec3>& r, float e) {
        set(tr, e == 1 ? r.second : Lerp(r.first, r.second, e));
      },
      std::function<Vec3(Vec3)>([to](Vec3) { return to; }));
}
}  // namespace

Tween Move(Transform& t, Vec3 to, float duration) {
  return VecTween(
      t, duration, to, [](const Transform& tr) { return tr.position(); },
      [](Transform& tr, Vec3 v) { tr.SetPosition(v); });
}

Tween MoveLocal(Transform& t, Vec3 to, float duration) {
  return VecTween(
      t, duration, to, [](const Transform& tr) { return tr.localPosition(); },
      [](Transform& tr, Vec3 v) { tr.SetLocalPosition(v); });
}

namespace {
Tween MoveAxis(Transform& t, float to, float duration, bool xAxis) {
  return TransformTween<float>(
      t, duration, [xAxis](const Transform& tr) { return xAxis ? tr.position().x : tr.position().y; },
      [xAxis](Transform& tr, const std::pair<float, float>& r, float e) {
        // Reads the position afresh at each step and changes one coordinate, so another tween can
        // move the other axis at the same time.
        Vec3 p = tr.position();
        (xAxis ? p.x : p.y) = e == 1 ? r.second : Lerp(r.first, r.second, e);
        tr.SetPosition(p);
      },
      std::function<float(float)>([to](float) { return to; }));
}
}  // namespace

Tween MoveX(Transform& t, float x, float duration) { return MoveAxis(t, x, duration, true); }
Tween MoveY(Transform& t, float y, float duration) { return MoveAxis(t, y, duration, false); }

Tween Scale(Transform& t, Vec3 to, float duration) {
  return VecTween(
      t, duration, to, [](const Transform& tr) { return tr.localScale(); },
      [](Transform& tr, Vec3 v) { tr.SetLocalScale(v); });
}

Tween Scale(Transform& t, float to, float duration) { return Scale(t, Vec3{to, to, to}, duration); }

Tween Rotate(Transform& t, float degrees, float duration) {
  return TransformTween<float>(
      t, duration, [](const Transform& tr) { return tr.localRotation(); },
      [degrees](Transform& tr, const std::pair<float, float>& r, float e) {
        // Ends on the angle asked for and not on the running sum: from 350 to 10 the turn is +20
        // and passes towards 370, but the last step sets 10.
        tr.SetLocalRotation(e == 1 ? degrees : Lerp(r.first, r.second, e));
      },
      std::function<float(float)>([degrees](float from) {
        float delta = std::remainder(degrees - from, 360.f);  // -180..180: the shorter way
        return from + delta;
      }));
}

Tween Value(float from, float to, float duration, std::function<void(float)> onValue, const Object* target) {
  TweenManager* m = Manager();
  if (!m) return {};
  // The start is given, so nothing is captured. The target is also the subject: the tween ends
  // when that object dies, and with null it depends on no object.
  return m->Create(
      duration, nullptr,
      [from, to, onValue = std::move(onValue)](float e) {
        if (onValue) onValue(e == 1 ? to : Lerp(from, to, e));
      },
      target, target);
}

Tween Float(std::function<float()> get, std::function<void(float)> set, float to, float duration,
            const Object* subject) {
  TweenManager* m = Manager();
  if (!m) return {};
  auto from = std::make_shared<float>(0.f);
  return m->Create(
      duration, [from, get = std::move(get)] { *from = get ? get() : 0.f; },
      [from, to, set = std::move(set)](float e) {
        if (set) set(e == 1 ? to : Lerp(*from, to, e));
      },
      subject, subject);
}

Tween ColorTo(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration,
              const Object* subject) {
  TweenManager* m = Manager();
  if (!m) return {};
  auto from = std::make_shared<Color>();
  return m->Create(
      duration, [from, get = std::move(get)] { *from = get ? get() : Color{}; },
      [from, to, set = std::move(set)](float e) {
        if (!set) return;
        // Sets the exact end colour, free of the rounding that interpolation could leave.
        if (e == 1) return set(to);
        set(Color{Lerp(from->r, to.r, e), Lerp(from->g, to.g, e), Lerp(from->b, to.b, e),
                  Lerp(from->a, to.a, e)});
      },
      subject, subject);
}

Tween DelayedCall(float delay, std::function<void()> fn, const Object* target) {
  TweenManager* m = Manager();
  // The delay is the timer's duration, so the pending call counts as a tween of its target and
  // Kill cancels it.
  return m ? m->CreateTimer(delay, std::move(fn), target) : Tween{};
}

Sequence NewSequence(const Object* target) {
  TweenManager* m = Manager();
  return m ? m->CreateSequence(target) : Sequence{};
}

int Kill(const Object* target, bool complete) {
  World* w = World::Current();
  return w ? w->tweens().Kill(target, complete) : 0;
}

bool IsTweening(const Object* target) {
  World* w = World::Current();
  return w && w->tweens().IsTweening(target);
}
}  // namespace Tweens

}  // namespace eng
