// The main-thread queue under several posting threads (also run under ThreadSanitizer: "Threaded*").
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/World.hpp"
#include "game/ads/MainThreadDispatcher.hpp"

using game::MainThreadDispatcher;

namespace {

// The promise is order within one posting thread; actions of different threads may interleave
// freely, so each thread's numbers go into a list of their own.
TEST(ThreadedDispatcher, EveryThreadsActionsRunOnTheMainThreadInTheirPostingOrder) {
  // The queue is static, so leftovers of an earlier test would otherwise run here and spoil the
  // final count.
  MainThreadDispatcher::Drain();
  constexpr int kThreads = 4, kEach = 2000;
  const std::thread::id main = std::this_thread::get_id();
  // Touched only by the actions, which all run on this thread.
  std::vector<std::vector<int>> seen(kThreads);
  int offMain = 0;
  // Lets the main thread hold back until all four threads have begun, so that its drains overlap
  // with their posting.
  std::atomic<int> started{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The index t is copied because the loop changes it while the threads run; the referenced
    // locals stay alive until after the last drain.
    threads.emplace_back([t, &seen, &offMain, &started, main] {
      started.fetch_add(1);
      for (int i = 0; i < kEach; ++i)
        MainThreadDispatcher::Enqueue([t, i, &seen, &offMain, main] {
          if (std::this_thread::get_id() != main) ++offMain;
          seen[size_t(t)].push_back(i);
        });
    });
  }
  // The main thread drains while the others post.
  while (started.load() < kThreads) std::this_thread::yield();
  // These drains race with the posts and need not empty the queue: 4 threads times 2000 posts give
  // 8000 actions, and some may arrive later.
  for (int round = 0; round < 200; ++round) MainThreadDispatcher::Drain();
  for (auto& th : threads) th.join();
  // Only after the joins can no new action arrive, so this drain takes all that is left.
  MainThreadDispatcher::Drain();

  EXPECT_EQ(offMain, 0);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[size_t(t)].size(), size_t(kEach)) << "thread " << t;
    for (int i = 0; i < kEach; ++i) ASSERT_EQ(seen[size_t(t)][size_t(i)], i) << "thread " << t;
  }
  EXPECT_EQ(MainThreadDispatcher::Pending(), 0u);
}

TEST(ThreadedDispatcher, ActionsPostedFromTwoThreadsRunAtTheNextDrainInPostingOrder) {
  MainThreadDispatcher::Drain();
  std::vector<int> order;
  // Joining the first thread before the second starts fixes the posting order as 1, then 2.
  std::thread([&order] { MainThreadDispatcher::Enqueue([&order] { order.push_back(1); }); }).join();
  std::thread([&order] { MainThreadDispatcher::Enqueue([&order] { order.push_back(2); }); }).join();
  EXPECT_TRUE(order.empty());
  MainThreadDispatcher::Drain();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(ThreadedDispatcher, AnActionPostedDuringTheDrainRunsInTheSameDrain) {
  MainThreadDispatcher::Drain();
  std::vector<int> order;
  MainThreadDispatcher::Enqueue([&order] {
    order.push_back(1);
    // Posted while action 1 runs, when action 2 is already waiting, so it goes behind it: 1, 2, 3.
    // An action that kept posting itself would keep the drain from ending.
    MainThreadDispatcher::Enqueue([&order] { order.push_back(3); });
  });
  MainThreadDispatcher::Enqueue([&order] { order.push_back(2); });
  MainThreadDispatcher::Drain();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(ThreadedDispatcher, TheDispatcherObjectDrainsOncePerFrameAndIsMadeOnDemand) {
  MainThreadDispatcher::Drain();
  eng::World world;
  // The world must exist before this call, because the dispatcher's object is created in it.
  MainThreadDispatcher* d = MainThreadDispatcher::Instance();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(MainThreadDispatcher::Instance(), d);
  EXPECT_EQ(world.Find("MainThreadDispatcher"), &d->gameObject());
  EXPECT_TRUE(d->gameObject().persistent());
  int ran = 0;
  std::thread([&ran] { MainThreadDispatcher::Enqueue([&ran] { ++ran; }); }).join();
  EXPECT_EQ(ran, 0);
  // No explicit Drain here: the object's own update in the step runs the queued action.
  world.Step(1.f / 60);
  EXPECT_EQ(ran, 1);
}

}  // namespace
