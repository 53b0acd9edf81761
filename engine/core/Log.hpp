#pragma once
// Developer log: three levels, free text, printed to standard error and kept for tests and the runner.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace eng {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

struct LogLine {
  LogLevel level;
  std::string text;
};

// Builds one string from any streamable values: Str("seat ", id, " at ", 0.5f).
template <class... A>
std::string Str(const A&... parts) {
  std::ostringstream s;
  (s << ... << parts);
  return s.str();
}

class Log {
 public:
  static void Info(const std::string& text) { Write(LogLevel::Info, text); }
  static void Warning(const std::string& text) { Write(LogLevel::Warning, text); }
  static void Error(const std::string& text) { Write(LogLevel::Error, text); }
  static void Write(LogLevel level, const std::string& text);

  // Lines at or above this level reach standard error (default: warnings). Thread-safe.
  static void SetPrintLevel(LogLevel level);
  static void SetPrinting(bool on);

  // Every line written since the last call (any thread), oldest first; used by the runner's state.
  static std::vector<LogLine> TakeCaptured();
  // Every line still captured without clearing them; tests read this.
  static std::vector<LogLine> Captured();
  static void ClearCaptured();
};

// Captures log lines for the lifetime of a test scope.
class LogCapture {
 public:
  LogCapture() { Log::ClearCaptured(); }
  bool Contains(const std::string& fragment, LogLevel atLeast = LogLevel::Info) const;
  std::vector<LogLine> Lines() const { return Log::Captured(); }
};

}  // namespace eng
