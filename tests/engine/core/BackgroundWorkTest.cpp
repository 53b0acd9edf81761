// The background worker's queue as a build without threads runs it: jobs in steps between frames,
// oldest first, no more than one step past the time a frame gives.
#include <gtest/gtest.h>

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

}  // namespace
