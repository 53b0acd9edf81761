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

}  // namespace
