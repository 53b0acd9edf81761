#pragma once
// Analytics service. The desktop build has no backend: the dependency check always succeeds and
// events are logged and remembered for tests.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class Analytics {
 public:
  using DependencyCallback = std::function<void(bool ok, std::string status)>;
  // Checks the service's dependencies; calls back at once, on the calling thread, with
  // ok = true and status "Available", and logs the outcome.
  static void CheckDependencies(const DependencyCallback& done);
  // Sends one named event without parameters; logs "Analytics event: <name>". Thread-safe.
  static void LogEvent(const std::string& name);
  // Every event name sent since the last call, oldest first.
  static std::vector<std::string> TakeEvents();
};

}  // namespace eng
