/*
 * Pins down whom an event calls, in what order, and when a subscription ends: on Reset, when its
 * Subscription object goes away or is assigned over, or once the owner object it was tied to is
 * destroyed. The same bookkeeping is then put under load from several threads, and checked on an
 * event that only its publisher can raise. The last test covers Ref, which stops leading to its
 * object once that is destroyed. Destroy takes effect in World::Step, so the tests step the world
 * before they expect an owner to be gone.
 */
#include "engine/core/Event.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/World.hpp"

using namespace eng;
using ::testing::ElementsAre;

namespace {

TEST(Event, RaisesInSubscriptionOrderAndSkipsSubscribersOfDestroyedOwners) {
  std::vector<std::string> calls;
  World w;
  GameObject* keeper = w.CreateObject("keeper");
  GameObject* doomed = w.CreateObject("doomed");
  Event<int> e;
  // The results are kept in named variables because a Subscription that is dropped unsubscribes at
  // once.
  auto s1 = e.Subscribe([&](int v) { calls.push_back("free " + std::to_string(v)); });
  auto s2 = e.Subscribe([&](int v) { calls.push_back("doomed " + std::to_string(v)); }, doomed);
  auto s3 = e.Subscribe([&](int v) { calls.push_back("keeper " + std::to_string(v)); }, keeper);
  e.Raise(1);
  w.Destroy(doomed);
  e.Raise(2);  // destroy waits for the frame's end
  w.Step(1.f / 60);
  e.Raise(3);
  EXPECT_THAT(calls, ElementsAre("free 1", "doomed 1", "keeper 1", "free 2", "doomed 2", "keeper 2", "free 3",
                                 "keeper 3"));
}

TEST(Event, SubscriptionUnsubscribesWhenResetMovedFromOrDestroyed) {
  Event<> e;
  int a = 0, b = 0, c = 0;
  Subscription sa = e.Subscribe([&] { ++a; });
  Subscription moved;
  {
    Subscription sb = e.Subscribe([&] { ++b; });
    moved = std::move(sb);  // the subscription lives on in `moved`
    // Ends at the brace below, before the first raise, so c stays 0 and two subscribers are left:
    // sa and moved.
    Subscription sc = e.Subscribe([&] { ++c; });
  }
  e.Raise();
  EXPECT_EQ(e.SubscriberCount(), 2u);
  sa.Reset();
  EXPECT_FALSE(sa.active());
  sa.Reset();  // twice is harmless
  // Assigning an empty subscription lets go of the one held before, so b is not counted up again.
  moved = Subscription();
  e.Raise();
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(e.SubscriberCount(), 0u);

  Subscription outlives;
  {
    Event<> shortLived;
    outlives = shortLived.Subscribe([] {});
  }
  outlives.Reset();  // the event is gone: nothing to do, nothing touched
}

TEST(Event, ChangesDuringARaiseApplyFromTheNextRaise) {
  Event<> e;
  std::vector<std::string> calls;
  // Declared ahead of first because its callback changes both of them.
  Subscription second, added;
  Subscription first = e.Subscribe([&] {
    calls.push_back("first");
    second.Reset();
    // Without the check the second raise would subscribe again. As it is, raise one calls first
    // and second, though second was reset meanwhile, and raise two calls first and added.
    if (!added.active()) added = e.Subscribe([&] { calls.push_back("added"); });
  });
  second = e.Subscribe([&] { calls.push_back("second"); });
  e.Raise();  // walks the list as it was when the raise began
  e.Raise();
  EXPECT_THAT(calls, ElementsAre("first", "second", "first", "added"));
}

// Subscribers come and go on several threads while others raise the event.
TEST(ThreadedEvent, SubscribeAndUnsubscribeFromSeveralThreadsWhileRaising) {
  Event<int> e;
  std::atomic<long> steadyCalls{0};
  // Its total is not checked, since how many raises meet a short-lived subscription depends on
  // timing. Relaxed counting is enough for both counters because joining the threads orders their
  // writes before the final read.
  std::atomic<long> transientCalls{0};
  Subscription steady = e.Subscribe([&](int) { steadyCalls.fetch_add(1, std::memory_order_relaxed); });

  constexpr int kChurners = 4, kRaisers = 2, kRounds = 2000;
  // Holds the threads back until they have been started, so that subscribing and raising overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < kChurners; ++t)
    threads.emplace_back([&] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) {
        Subscription s = e.Subscribe([&](int) { transientCalls.fetch_add(1, std::memory_order_relaxed); });
        // Yielding in one round of three varies how long a subscription stands while others raise.
        if (i % 3 == 0) std::this_thread::yield();
        s.Reset();
      }
    });
  for (int t = 0; t < kRaisers; ++t)
    threads.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) e.Raise(t);
    });
  go = true;
  for (int i = 0; i < kRounds; ++i) e.Raise(-1);  // and the main thread raises too
  for (auto& th : threads) th.join();

  // Two raising threads and the main thread make 2000 * 3 = 6000 calls.
  EXPECT_EQ(steadyCalls.load(), long{kRounds} * (kRaisers + 1));  // no raise lost the steady subscriber
  EXPECT_EQ(e.SubscriberCount(), 1u);                             // no unsubscribe lost, none left behind
  steady.Reset();
  EXPECT_EQ(e.SubscriberCount(), 0u);
}

}  // namespace

namespace owned {
// Declared early because the event type names its publisher, while the publisher holds a member of
// that event type.
struct Publisher;
using Published = eng::OwnedEvent<Publisher, int>;
// Only the publisher raises; everyone else sees the subscribe-only view.
template <class E>
concept RaisableByAnyone = requires(const E& e) {
  e.Raise(1);
};
// Evaluated outside Publisher, where Raise must be out of reach. The assertion after it shows that
// Subscribe does work there, so the first does not hold merely because the type is unusable.
static_assert(!RaisableByAnyone<Published>);
static_assert(requires(Published & e) { e.Subscribe([](int) {}); });
struct Publisher {
  // Static, so it outlives each test; a subscription left behind would still be called by later
  // raises.
  static Published Changed;
  static void Change(int v) { Changed.Raise(v); }
};
Published Publisher::Changed;
}  // namespace owned

namespace {

TEST(OwnedEvent, ThePublisherRaisesAndSubscriptionsBehaveAsOnAnyEvent) {
  World w;
  GameObject* listener = w.CreateObject("listener");
  std::vector<int> got;
  Subscription a = owned::Publisher::Changed.Subscribe([&](int v) { got.push_back(v); }, listener);
  // The negated value tells the two subscribers apart. Change(3) reaches neither: b was reset and
  // the owner of a is gone.
  Subscription b = owned::Publisher::Changed.Subscribe([&](int v) { got.push_back(-v); });
  owned::Publisher::Change(1);
  b.Reset();
  owned::Publisher::Change(2);
  w.Destroy(listener);
  w.Step(1.f / 60);
  owned::Publisher::Change(3);
  EXPECT_THAT(got, ElementsAre(1, -1, 2));
  a.Reset();
  EXPECT_EQ(owned::Publisher::Changed.SubscriberCount(), 0u);
}

TEST(Ref, ComparesByIdAsItHashesAndADeadRefFailsLoudlyWhenFollowed) {
  World w;
  GameObject* first = w.CreateObject("first");
  GameObject* second = w.CreateObject("second");
  Ref<GameObject> a = first, sameAsA = first, b = second;
  EXPECT_TRUE(a == sameAsA);
  EXPECT_FALSE(a == b);
  EXPECT_TRUE(a == first);
  w.Destroy(first);
  w.Destroy(second);
  w.Step(1.f / 60);
  EXPECT_FALSE(a);
  EXPECT_TRUE(a == sameAsA) << "still the same (dead) object";
  EXPECT_FALSE(a == b) << "two dead objects are not one";
  // A dead reference equals null and still differs from another dead one, so equality with null
  // does not carry over between references.
  EXPECT_TRUE(a == nullptr);
  EXPECT_EQ(std::hash<Ref<GameObject>>()(a), std::hash<Ref<GameObject>>()(sameAsA));
  EXPECT_EQ(a.Get(), nullptr);
#ifndef NDEBUG
  EXPECT_DEATH((void)a->name, "reference whose object is gone");
#endif
}

}  // namespace
