#pragma once
// One worker thread for heavy work that must not hold up a frame (sound synthesis, rasterising). Jobs
// run one at a time, oldest first. A job must only touch what it owns or what is guarded for it; it
// reports back by setting state the main thread polls. The thread starts with the first job; at exit,
// jobs that have not begun are dropped and the running one is waited for.
//
// A long job is posted in steps (PostSteps): each call of its step does one bounded piece of the work
// and says whether more is left. The worker thread runs the steps of a job back to back, as one job.
// A long job that must not hold up the others (an editor's search that runs for seconds while the
// screen's new texts wait to be rasterised) is posted in turns (PostInTurns): after each step it goes
// behind every job posted meanwhile.
//
// A build without threads (the browser build, SEATMATES_NO_THREADS) keeps the same queue and runs it
// on the main thread between frames: the host loop calls RunFor after each frame with the time it can
// spare, and steps run, oldest job first, until that time is spent. So a long job spreads over several
// frames; a step starts only when what a step has taken of late fits in the time left (the first of a
// frame always does). Tests switch a threaded build to the
// same thread-less queue with SetThreadless.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace eng {

class BackgroundWork {
 public:
  // One bounded piece of a job; true while more pieces are left.
  using Step = std::function<bool()>;

  // Any thread. `what` names the job where the browser build reports its longest step ("picture
  // art/ui/freeze.svg", "sound Pop"); only the thread-less queue keeps it.
  static void Post(std::function<void()> job, std::string what = {});
  // Any thread. `step` is called until it returns false (on the worker, or between frames).
  static void PostSteps(Step step, std::string what = {});
  // Any thread. The same, taking turns: after each step that leaves more, the job is posted again, so
  // every job posted meanwhile (PostFirst's included) runs before its next step.
  static void PostInTurns(Step step, std::string what = {});
  // Any thread: ahead of every job not begun yet (what a screen about to open waits for); a job partly
  // run stays first.
  static void PostFirst(std::function<void()> job, std::string what = {});
  // The thread-less queue's longest step in its last RunFor (seconds, 0 when none ran) and the name
  // its job was posted with ("job" when none).
  static double LongestLastStep(std::string* what = nullptr);
  // Blocks until every job posted so far has run (tests and benchmarks); thread-less, runs them here.
  static void WaitIdle();
  // Runs queued steps for about `seconds` (at least one step when any is queued); returns whether any
  // job is still queued. Only the thread-less queue has any; elsewhere it returns false at once.
  static bool RunFor(double seconds);
  // Tests: true makes a threaded build queue what is posted from now on for RunFor, as a build without
  // threads does (call it while no job is queued or running); false goes back to the worker thread.
  // Main thread only.
  static void SetThreadless(bool threadless);
  // Jobs posted and not finished in the thread-less queue.
  static size_t Queued();
  // What is posted now runs between frames on the main thread (a build without threads, or a test that
  // asked for it): long jobs are worth cutting into short steps.
  static bool Threadless();
};

// The thread-less queue: jobs in steps, run oldest first on the calling thread. Not thread-safe.
class StepQueue {
 public:
  // Seconds on some steady clock (tests give their own).
  using Clock = double (*)();
  StepQueue();
  explicit StepQueue(Clock clock) : clock_(clock) {}
  void Post(BackgroundWork::Step step) { jobs_.push_back(std::move(step)); }
  // Ahead of every job but the oldest (which may be part-way through its steps).
  void PostFirst(BackgroundWork::Step step) {
    jobs_.insert(jobs_.empty() ? jobs_.begin() : jobs_.begin() + 1, std::move(step));
  }
  // Steps within `seconds`: the first step always runs (when any job is queued), each further one only
  // while the time left is at least what a step has taken of late, so the steps of a frame seldom run
  // past its time. True while any job is left.
  bool RunFor(double seconds);
  // What a step has taken of late (seconds): the mean of recent steps weighing the newest most, or the
  // last step when it was longer.
  double TypicalStep() const { return typical_; }
  // The longest step of the last RunFor (seconds) and the name of its job ("job" when it has none).
  double LongestLastStep() const { return longest_; }
  const std::string& LongestLastStepName() const { return longestName_; }
  // `step` telling the queue the name of its job each time it runs (`step` itself when `name` is empty).
  static BackgroundWork::Step Named(BackgroundWork::Step step, std::string name);
  // Runs every job to its end.
  void RunAll();
  size_t size() const { return jobs_.size(); }

 private:
  // One step of the oldest job; false when none is queued.
  bool RunStep();
  std::deque<BackgroundWork::Step> jobs_;
  Clock clock_;
  double mean_ = 0, typical_ = 0;
  double longest_ = 0;
  std::string longestName_;
  uint64_t steps_ = 0;
};

}  // namespace eng
