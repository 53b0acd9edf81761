// The background worker's queue as a build without threads runs it: jobs in steps between frames,
// oldest first, no more than one step past the time a frame gives.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "engine/core/BackgroundWork.hpp"

using namespace eng;

namespace {

// A job of `steps` steps that notes each one it runs.
BackgroundWork::Step Counted(std::string name, int steps, std::vector<std::string>& log) {
  return [name = std::move(name), steps, done = 0, &log]() mutable {
    log.push_back(name + std::to_string(++done));
    return done < steps;
  };
}

class ThreadlessQueue : public ::testing::Test {
 protected:
  void SetUp() override { BackgroundWork::SetThreadless(true); }
  void TearDown() override {
    BackgroundWork::WaitIdle();
    BackgroundWork::SetThreadless(false);
  }
};

TEST_F(ThreadlessQueue, NothingRunsUntilTheFrameGivesTimeAndThenOneStepAtATimeOldestJobFirst) {
  std::vector<std::string> log;
  BackgroundWork::PostSteps(Counted("a", 3, log));
  BackgroundWork::Post([&log] { log.push_back("b"); });
  BackgroundWork::PostSteps(Counted("c", 2, log));
  EXPECT_TRUE(log.empty()) << "posting runs nothing";
  EXPECT_EQ(BackgroundWork::Queued(), 3u);

  // No time to spare still runs one step, so every job gets on; the rest waits for later frames.
  const std::vector<std::vector<std::string>> frames = {
      {"a1"}, {"a1", "a2"}, {"a1", "a2", "a3"}, {"a1", "a2", "a3", "b"}, {"a1", "a2", "a3", "b", "c1"}};
  for (size_t f = 0; f < frames.size(); ++f) {
    SCOPED_TRACE("frame " + std::to_string(f + 1));
    EXPECT_TRUE(BackgroundWork::RunFor(0)) << "jobs are left";
    EXPECT_EQ(log, frames[f]);
  }
  EXPECT_FALSE(BackgroundWork::RunFor(0)) << "the last step ran: nothing is left";
  EXPECT_EQ(log.back(), "c2");
  EXPECT_EQ(BackgroundWork::Queued(), 0u);
  EXPECT_FALSE(BackgroundWork::RunFor(1)) << "an empty queue returns at once";
}

TEST_F(ThreadlessQueue, AJobPostedByAStepRunsAfterTheOnesBeforeIt) {
  std::vector<std::string> log;
  BackgroundWork::PostSteps([&log, n = 0]() mutable {
    log.push_back("outer" + std::to_string(++n));
    if (n == 1) BackgroundWork::Post([&log] { log.push_back("inner"); });
    return n < 2;
  });
  BackgroundWork::Post([&log] { log.push_back("second"); });
  BackgroundWork::WaitIdle();  // runs them all here
  EXPECT_EQ(log, (std::vector<std::string>{"outer1", "outer2", "second", "inner"}));
}

// With threads, the steps of one job run back to back on the worker, and WaitIdle waits for them.
TEST(ThreadedBackgroundWork, StepsOfAJobRunBackToBackOnTheWorker) {
  std::vector<std::string> log;  // written by the worker only, read after WaitIdle
  BackgroundWork::PostSteps(Counted("a", 4, log));
  BackgroundWork::Post([&log] { log.push_back("b"); });
  BackgroundWork::WaitIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "a2", "a3", "a4", "b"}));
  EXPECT_FALSE(BackgroundWork::RunFor(0)) << "nothing waits for the frames with a worker thread";
}

// A job posted first (a text line a screen about to open waits for) goes ahead of every job that has not
// begun; one part-way through its steps stays first.
TEST_F(ThreadlessQueue, AJobPostedFirstRunsBeforeTheJobsThatHaveNotBegun) {
  std::vector<std::string> log;
  BackgroundWork::PostSteps(Counted("picture", 2, log));
  BackgroundWork::Post([&log] { log.push_back("another picture"); });
  BackgroundWork::RunFor(0);  // the first picture's first step
  BackgroundWork::PostFirst([&log] { log.push_back("text line"); });
  BackgroundWork::WaitIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"picture1", "picture2", "text line", "another picture"}));
}

TEST(ThreadedBackgroundWork, AJobPostedFirstRunsBeforeTheJobsThatHaveNotBegun) {
  std::promise<void> release, begun;
  std::shared_future<void> released = release.get_future().share();
  std::vector<std::string> ran;  // written on the worker, read after WaitIdle
  BackgroundWork::Post([released, &begun, &ran] {
    begun.set_value();
    released.wait();
    ran.push_back("running");
  });
  begun.get_future().wait();
  BackgroundWork::Post([&ran] { ran.push_back("picture"); });
  BackgroundWork::Post([&ran] { ran.push_back("another picture"); });
  BackgroundWork::PostFirst([&ran] { ran.push_back("text line"); });
  release.set_value();
  BackgroundWork::WaitIdle();
  EXPECT_EQ(ran, (std::vector<std::string>{"running", "text line", "picture", "another picture"}));
}

// A long job posted in turns lets every job posted meanwhile run between two of its steps, in the
// thread-less queue and on the worker alike; its own steps still run in order.
TEST_F(ThreadlessQueue, AJobInTurnsLetsTheJobsPostedMeanwhileRunBetweenItsSteps) {
  std::vector<std::string> log;
  BackgroundWork::PostInTurns([&log, n = 0]() mutable {
    log.push_back("search" + std::to_string(++n));
    if (n == 1) BackgroundWork::Post([&log] { log.push_back("status line"); });
    if (n == 2) BackgroundWork::PostFirst([&log] { log.push_back("text line"); });
    return n < 3;
  });
  BackgroundWork::Post([&log] { log.push_back("picture"); });
  BackgroundWork::WaitIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"search1", "picture", "status line", "search2", "text line",
                                           "search3"}));
}

TEST(ThreadedBackgroundWork, AJobInTurnsLetsTheJobsPostedMeanwhileRunBetweenItsSteps) {
  std::promise<void> release, begun;
  std::shared_future<void> released = release.get_future().share();
  std::vector<std::string> ran;  // written on the worker, read after WaitIdle
  BackgroundWork::PostInTurns([released, &begun, &ran, n = 0]() mutable {
    ran.push_back("search" + std::to_string(++n));
    if (n == 1) {
      begun.set_value();
      released.wait();  // the main thread posts a text line meanwhile
    }
    return n < 3;
  });
  begun.get_future().wait();
  BackgroundWork::Post([&ran] { ran.push_back("text line"); });
  release.set_value();
  BackgroundWork::WaitIdle();
  EXPECT_EQ(ran, (std::vector<std::string>{"search1", "text line", "search2", "search3"}));
}

// A step starts only when a step's usual length fits in what the frame has left: with steps of 3 ms, a
// frame that gives 10 ms runs three of them (ending at 9 ms), not a fourth that would end at 12 ms. The
// first step of a frame always runs; the queue's own clock is a fake one here, moved by the steps.
double gFakeNow = 0;
double FakeClock() { return gFakeNow; }

TEST(StepQueueTime, AStepStartsOnlyWhenItsUsualLengthFitsInTheTimeLeft) {
  struct Case {
    const char* what;
    std::vector<double> steps;  // each step's length in ms, in the order they run
    double frameMs;             // the time the frame gives
    std::vector<size_t> perFrame;
  };
  const std::vector<Case> cases = {
      {"even steps", std::vector<double>(9, 3.0), 10, {3, 3, 3}},
      {"a step longer than the frame runs alone", {12, 12, 1, 1, 1}, 10, {1, 1, 1, 2}},
      {"short steps after a long one are soon weighed as short", {8, 1, 1, 1, 1, 1, 1, 1, 1}, 10, {1, 8}},
      {"steps that grow are weighed by the last one", {1, 1, 4, 4, 4, 4}, 10, {4, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gFakeNow = 0;
    StepQueue queue(FakeClock);
    std::vector<double> ran;
    for (double ms : c.steps)
      queue.Post([ms, &ran] {
        ran.push_back(ms);
        gFakeNow += ms / 1000;
        return false;
      });
    std::vector<size_t> perFrame;
    while (queue.size() > 0) {
      const size_t before = ran.size();
      const double start = gFakeNow;
      queue.RunFor(c.frameMs / 1000);
      perFrame.push_back(ran.size() - before);
      if (ran.size() - before > 1) {
        EXPECT_LE((gFakeNow - start) * 1000, c.frameMs + 1e-9) << "frame " << perFrame.size();
      }
    }
    EXPECT_EQ(perFrame, c.perFrame);
  }
}

// The page says which job took a slow frame's time: the longest step of the last run, with the name
// its job was posted with ("job" for one posted without a name), for a job of several steps as for one
// posted whole; a run with nothing queued has none.
TEST(StepQueueTime, ItNamesTheLongestStepOfTheLastRun) {
  gFakeNow = 0;
  StepQueue queue(FakeClock);
  const auto lasting = [](double ms, int steps) {
    return [ms, steps, done = 0]() mutable {
      gFakeNow += ms / 1000;
      return ++done < steps;
    };
  };
  queue.Post(StepQueue::Named(lasting(2, 1), "sound Pop"));
  queue.Post(StepQueue::Named(lasting(6, 2), "picture art/board/bus.svg 288x256"));
  queue.Post(lasting(3, 1));
  queue.Post(StepQueue::Named(lasting(1, 1), "text line at 24 px"));
  struct Run {
    double longestMs;
    const char* name;
  };
  const std::vector<Run> runs = {
      {6, "picture art/board/bus.svg 288x256"},  // 2 then 6: the picture's first step
      {6, "picture art/board/bus.svg 288x256"},  // its second step, alone (a 6 ms step fills the frame)
      {3, "job"},                                // 3 then 1
  };
  for (const Run& r : runs) {
    queue.RunFor(0.010);
    EXPECT_NEAR(queue.LongestLastStep() * 1000, r.longestMs, 1e-9);
    EXPECT_EQ(queue.LongestLastStepName(), r.name);
  }
  EXPECT_EQ(queue.size(), 0u);
  queue.RunFor(0.010);
  EXPECT_EQ(queue.LongestLastStep(), 0);
  EXPECT_EQ(queue.LongestLastStepName(), "");
}

}  // namespace
