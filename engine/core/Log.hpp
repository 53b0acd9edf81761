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
  // The same from parts, formatted (as by Str) only when the line will be printed or captured:
  // Log::Info("seat ", id, " taken").
  template <class... A>
  requires(sizeof...(A) >= 2) static void Info(const A&... parts) {
    if (Enabled(LogLevel::Info)) Write(LogLevel::Info, Str(parts...));
  }
  template <class... A>
  requires(sizeof...(A) >= 2) static void Warning(const A&... parts) {
    if (Enabled(LogLevel::Warning)) Write(LogLevel::Warning, Str(parts...));
  }
  template <class... A>
  requires(sizeof...(A) >= 2) static void Error(const A&... parts) {
    if (Enabled(LogLevel::Error)) Write(LogLevel::Error, Str(parts...));
  }
  static void Write(LogLevel level, const std::string& text);
  // Whether a line of this level would be printed or captured; cheap, any thread. Check it before
  // building an expensive line.
  static bool Enabled(LogLevel level);

  // Lines at or above this level reach standard error (default: warnings). Thread-safe.
  static void SetPrintLevel(LogLevel level);
  static void SetPrinting(bool on);
  // Lines at or above this level are kept for TakeCaptured/Captured (default: every line). The game
  // keeps only warnings and errors unless asked for more (--verbose).
  static void SetCaptureLevel(LogLevel level);
  static LogLevel CaptureLevel();

  // Every line written since the last call (any thread), oldest first; used by the runner's state.
  static std::vector<LogLine> TakeCaptured();
  // Every line still captured without clearing them; tests read this.
  static std::vector<LogLine> Captured();
  static void ClearCaptured();
};

// Captures log lines for the lifetime of a test scope.
// Information lines are captured meanwhile, whatever the capture level was.
class LogCapture {
 public:
  LogCapture() : saved_(Log::CaptureLevel()) {
    Log::SetCaptureLevel(LogLevel::Info);
    Log::ClearCaptured();
  }
  ~LogCapture() { Log::SetCaptureLevel(saved_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;
  bool Contains(const std::string& fragment, LogLevel atLeast = LogLevel::Info) const;
  std::vector<LogLine> Lines() const { return Log::Captured(); }

 private:
  LogLevel saved_;
};

}  // namespace eng
