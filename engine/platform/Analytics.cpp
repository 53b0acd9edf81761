/*
 * Logs event names and keeps them in a mutex-guarded list until TakeEvents empties it.
 */
#include "engine/platform/Analytics.hpp"

#include <mutex>

#include "engine/core/Log.hpp"

namespace eng {
namespace {
std::mutex gMutex;
std::vector<std::string> gEvents;
constexpr size_t kMaxKept = 10000;
}  // namespace

void Analytics::CheckDependencies(const DependencyCallback& done) {
  const std::string status = "Available";
  Log::Info(Str("Analytics dependencies: ", status));
  if (done) done(true, status);
}

void Analytics::LogEvent(const std::string& name) {
  Log::Info(Str("Analytics event: ", name));
  std::lock_guard lock(gMutex);
  // At the cap the oldest name makes room for the new one, so the list stays bounded if nobody
  // takes it.
  if (gEvents.size() >= kMaxKept) gEvents.erase(gEvents.begin());
  gEvents.push_back(name);
}

std::vector<std::string> Analytics::TakeEvents() {
  std::lock_guard lock(gMutex);
  std::vector<std::string> out;
  // The swap returns the names and empties the list under one lock.
  out.swap(gEvents);
  return out;
}

}  // namespace eng
