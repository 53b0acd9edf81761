#include "engine/core/BackgroundWork.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace eng {

namespace {
std::string gStepName;  // the name the thread-less step run last gave (main thread)
}  // namespace

BackgroundWork::Step StepQueue::Named(BackgroundWork::Step step, std::string name) {
  if (name.empty()) return step;
  return [step = std::move(step), name = std::move(name)] {
    gStepName = name;
    return step();
  };
}

bool StepQueue::RunStep() {
  if (jobs_.empty()) return false;
  // A job may post others meanwhile: a deque keeps the running one where it is.
  if (!jobs_.front()()) jobs_.pop_front();
  return true;
}

namespace {
double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

StepQueue::StepQueue() : clock_(SteadySeconds) {}

bool StepQueue::RunFor(double seconds) {
  const double start = clock_();
  double before = start;
  longest_ = 0;
  longestName_.clear();
  while (!jobs_.empty()) {
    gStepName.clear();
    RunStep();
    const double now = clock_();
    // A mean that follows what the steps cost now, and never below the last step (the next step of the
    // same job is most likely as long).
    const double step = now - before;
    if (step > longest_) {
      longest_ = step;
      longestName_ = gStepName.empty() ? "job" : gStepName;
    }
    mean_ = steps_++ == 0 ? step : mean_ + (step - mean_) * 0.25;
    typical_ = std::max(mean_, step);
    before = now;
    if (now - start >= seconds || seconds - (now - start) < typical_) break;
  }
  return !jobs_.empty();
}

void StepQueue::RunAll() {
  while (RunStep()) {
  }
}

namespace {

#ifdef SEATMATES_NO_THREADS

// No threads: the jobs wait in a queue the host loop runs between frames.
class Worker {
 public:
  void Post(BackgroundWork::Step step, bool first = false) {
    if (first)
      queue_.PostFirst(std::move(step));
    else
      queue_.Post(std::move(step));
  }
  void WaitIdle() { queue_.RunAll(); }
  bool RunFor(double seconds) { return queue_.RunFor(seconds); }
  const StepQueue& Queue() const { return queue_; }
  void SetThreadless(bool) {}
  bool Threadless() const { return true; }
  size_t Queued() const { return queue_.size(); }

 private:
  StepQueue queue_;
};

#else

class Worker {
 public:
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
      jobs_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void Post(BackgroundWork::Step step, bool first = false) {
    if (threadless_) {
      if (first)
        local_.PostFirst(std::move(step));
      else
        local_.Post(std::move(step));
      return;
    }
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      if (first)
        jobs_.push_front(std::move(step));  // the running job is not in the queue
      else
        jobs_.push_back(std::move(step));
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
  }

  void WaitIdle() {
    local_.RunAll();
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }

  bool RunFor(double seconds) { return local_.size() > 0 && local_.RunFor(seconds); }
  const StepQueue& Queue() const { return local_; }
  void SetThreadless(bool threadless) { threadless_ = threadless; }
  bool Threadless() const { return threadless_; }
  size_t Queued() const { return local_.size(); }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) break;
      BackgroundWork::Step job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();
      while (job()) {  // the steps of one job back to back
      }
      job = nullptr;  // what it captured goes before the worker reports idle
      lock.lock();
      busy_ = false;
      if (jobs_.empty()) idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<BackgroundWork::Step> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
  std::atomic<bool> threadless_{false};  // tests: the main thread runs local_ between frames
  StepQueue local_;
};

#endif

Worker& TheWorker() {
  static Worker w;
  return w;
}

}  // namespace

namespace {
// Named where steps run between frames, so the page can say which job took a frame's time.
BackgroundWork::Step Labelled(BackgroundWork::Step step, std::string what) {
  return BackgroundWork::Threadless() ? StepQueue::Named(std::move(step), std::move(what)) : step;
}
}  // namespace

void BackgroundWork::Post(std::function<void()> job, std::string what) {
  if (!job) return;
  TheWorker().Post(Labelled(
      [job = std::move(job)] {
        job();
        return false;
      },
      std::move(what)));
}

void BackgroundWork::PostFirst(std::function<void()> job, std::string what) {
  if (!job) return;
  TheWorker().Post(Labelled(
                       [job = std::move(job)] {
                         job();
                         return false;
                       },
                       std::move(what)),
                   /*first=*/true);
}

void BackgroundWork::PostSteps(Step step, std::string what) {
  if (step) TheWorker().Post(Labelled(std::move(step), std::move(what)));
}

double BackgroundWork::LongestLastStep(std::string* what) {
  const StepQueue& q = TheWorker().Queue();
  if (what) *what = q.LongestLastStepName();
  return q.LongestLastStep();
}

void BackgroundWork::PostInTurns(Step step, std::string what) {
  if (!step) return;
  auto job = std::make_shared<Step>(std::move(step));
  TheWorker().Post(Labelled(
      [job, what] {
        if ((*job)()) PostInTurns(std::move(*job), what);  // behind what was posted meanwhile
        return false;
      },
      what));
}

void BackgroundWork::WaitIdle() { TheWorker().WaitIdle(); }

bool BackgroundWork::RunFor(double seconds) { return TheWorker().RunFor(seconds); }

void BackgroundWork::SetThreadless(bool threadless) { TheWorker().SetThreadless(threadless); }

size_t BackgroundWork::Queued() { return TheWorker().Queued(); }

bool BackgroundWork::Threadless() { return TheWorker().Threadless(); }

}  // namespace eng
