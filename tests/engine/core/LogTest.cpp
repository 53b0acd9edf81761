// The developer log: lines of a level nobody prints or captures are never formatted, and a test's
// capture sees information lines whatever the game's capture level is.
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>

#include <ostream>

using namespace eng;

namespace {

// Counts how often it is written into a stream.
struct Costly {
  int* formatted;
};
std::ostream& operator<<(std::ostream& out, const Costly& c) {
  ++*c.formatted;
  return out << "costly";
}

TEST(Log, LinesNobodyWantsAreNotFormattedAndCaptureFollowsItsLevel) {
  Log::SetPrinting(false);
  const LogLevel saved = Log::CaptureLevel();
  int formatted = 0;
  Log::SetCaptureLevel(LogLevel::Warning);
  Log::ClearCaptured();
  EXPECT_FALSE(Log::Enabled(LogLevel::Info));
  EXPECT_TRUE(Log::Enabled(LogLevel::Warning));
  Log::Info("a ", Costly{&formatted}, " line");
  Log::Info("plain");
  EXPECT_EQ(formatted, 0);
  EXPECT_TRUE(Log::Captured().empty());
  Log::Warning("w ", Costly{&formatted});
  EXPECT_EQ(formatted, 1);
  ASSERT_EQ(Log::Captured().size(), 1u);
  EXPECT_EQ(Log::Captured()[0].text, "w costly");

  // Printing information lines needs them formatted even when they are not kept.
  Log::SetPrinting(true);
  Log::SetPrintLevel(LogLevel::Info);
  EXPECT_TRUE(Log::Enabled(LogLevel::Info));
  Log::SetPrintLevel(LogLevel::Warning);
  Log::SetPrinting(false);

  {
    LogCapture capture;
    EXPECT_TRUE(Log::Enabled(LogLevel::Info));
    Log::Info("seat ", 3, " taken by ", Costly{&formatted});
    EXPECT_TRUE(capture.Contains("seat 3 taken by costly"));
    EXPECT_EQ(formatted, 2);
  }
  EXPECT_EQ(Log::CaptureLevel(), LogLevel::Warning);
  Log::SetCaptureLevel(saved);
  Log::SetPrinting(true);
  Log::ClearCaptured();
}

}  // namespace
