#include "engine/core/BackgroundWork.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace eng {
namespace {

#ifdef SEATMATES_NO_THREADS

// No threads: the jobs wait in a queue the host loop runs between frames.
class Worker {
 public:
  void Post(std::function<void()> job) { jobs_.push_back(std::move(job)); }

  void WaitIdle() {
    while (RunOne()) {
    }
  }

  bool RunFor(double seconds) {
    const auto start = std::chrono::steady_clock::now();
    while (RunOne()) {
      if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds) break;
    }
    return !jobs_.empty();
  }

 private:
  bool RunOne() {
    if (jobs_.empty()) return false;
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    job();
    return true;
  }

  std::deque<std::function<void()>> jobs_;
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

  void Post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      jobs_.push_back(std::move(job));
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_all();
  }

  void WaitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (stopping_) break;
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      busy_ = true;
      lock.unlock();
      job();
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
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

#endif

Worker& TheWorker() {
  static Worker w;
  return w;
}

}  // namespace

void BackgroundWork::Post(std::function<void()> job) {
  if (job) TheWorker().Post(std::move(job));
}

void BackgroundWork::WaitIdle() { TheWorker().WaitIdle(); }

bool BackgroundWork::RunFor([[maybe_unused]] double seconds) {
#ifdef SEATMATES_NO_THREADS
  return TheWorker().RunFor(seconds);
#else
  return false;
#endif
}

}  // namespace eng
