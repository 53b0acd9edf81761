/*
 * Sends lines to standard error and to a bounded queue in memory, each filtered by its own level.
 * One mutex guards the queue and the settings. Every setter recomputes an atomic threshold under
 * that mutex, so Enabled can turn away unwanted lines without locking. Readers receive copies,
 * never references into the queue.
 */
#include "engine/core/Log.hpp"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>

namespace eng {
namespace {
std::mutex gMutex;
std::deque<LogLine> gCaptured;
LogLevel gPrintLevel = LogLevel::Warning;
LogLevel gCaptureLevel = LogLevel::Info;
bool gPrinting = true;
// The lowest level anyone wants (printed or captured); read without the lock.
std::atomic<int> gThreshold{int(LogLevel::Info)};
// Call with gMutex held. Printing at Warning and capturing at Error gives Warning; with printing
// off it gives Error.
void UpdateThreshold() {
  int t = int(gCaptureLevel);
  if (gPrinting) t = std::min(t, int(gPrintLevel));
  gThreshold.store(t, std::memory_order_relaxed);
}
constexpr size_t kMaxCaptured = 20000;
const char* LevelName(LogLevel l) {
  switch (l) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}
}  // namespace

bool Log::Enabled(LogLevel level) { return int(level) >= gThreshold.load(std::memory_order_relaxed); }

void Log::Write(LogLevel level, const std::string& text) {
  // A setter may run between this check and the lock, so both levels are tested again below.
  if (!Enabled(level)) return;
  std::lock_guard lock(gMutex);
  if (gPrinting && level >= gPrintLevel) std::fprintf(stderr, "[%s] %s\n", LevelName(level), text.c_str());
  if (level < gCaptureLevel) return;
  gCaptured.push_back({level, text});
  if (gCaptured.size() > kMaxCaptured) gCaptured.pop_front();
}

void Log::SetCaptureLevel(LogLevel level) {
  std::lock_guard lock(gMutex);
  gCaptureLevel = level;
  UpdateThreshold();
}

LogLevel Log::CaptureLevel() {
  std::lock_guard lock(gMutex);
  return gCaptureLevel;
}

void Log::SetPrintLevel(LogLevel level) {
  std::lock_guard lock(gMutex);
  gPrintLevel = level;
  UpdateThreshold();
}

void Log::SetPrinting(bool on) {
  std::lock_guard lock(gMutex);
  gPrinting = on;
  UpdateThreshold();
}

std::vector<LogLine> Log::TakeCaptured() {
  std::lock_guard lock(gMutex);
  std::vector<LogLine> out(gCaptured.begin(), gCaptured.end());
  gCaptured.clear();
  return out;
}

std::vector<LogLine> Log::Captured() {
  std::lock_guard lock(gMutex);
  return {gCaptured.begin(), gCaptured.end()};
}

void Log::ClearCaptured() {
  std::lock_guard lock(gMutex);
  gCaptured.clear();
}

bool LogCapture::Contains(const std::string& fragment, LogLevel atLeast) const {
  // Searches a copy, so the log's lock is not held meanwhile.
  for (const auto& l : Log::Captured())
    if (l.level >= atLeast && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace eng
