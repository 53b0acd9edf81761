#include "engine/core/Log.hpp"

#include <cstdio>
#include <deque>
#include <mutex>

namespace eng {
namespace {
std::mutex gMutex;
std::deque<LogLine> gCaptured;
LogLevel gPrintLevel = LogLevel::Warning;
bool gPrinting = true;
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

void Log::Write(LogLevel level, const std::string& text) {
  std::lock_guard lock(gMutex);
  if (gPrinting && level >= gPrintLevel) std::fprintf(stderr, "[%s] %s\n", LevelName(level), text.c_str());
  gCaptured.push_back({level, text});
  if (gCaptured.size() > kMaxCaptured) gCaptured.pop_front();
}

void Log::SetPrintLevel(LogLevel level) {
  std::lock_guard lock(gMutex);
  gPrintLevel = level;
}

void Log::SetPrinting(bool on) {
  std::lock_guard lock(gMutex);
  gPrinting = on;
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
  for (const auto& l : Log::Captured())
    if (l.level >= atLeast && l.text.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace eng
