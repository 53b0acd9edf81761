#pragma once
// Local wall-clock date and time, with a replaceable source so runs and tests can set the clock.
#include <memory>
#include <mutex>
#include <string>

namespace eng {

// A civil local date and time to the whole second. Arithmetic treats it as naive civil time
// (days-from-civil, every day 86400 s, no daylight-saving jumps), so differences are exact
// across day, month and year ends.
struct DateTime {
  int year = 1970;
  int month = 1;   // 1..12
  int day = 1;     // 1..days of the month
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59

  // A copy moved by the given seconds, rounded to the nearest whole second; held at
  // 0001-01-01 00:00:00 and 9999-12-31 23:59:59 (infinities too; NaN moves nothing).
  [[nodiscard]] DateTime AddSeconds(double seconds) const;
  // This minus other, in seconds (negative when this is earlier).
  [[nodiscard]] double SecondsSince(const DateTime& other) const;
  // Formats with the tokens yyyy, MM, dd, HH, mm, ss; every other character is copied as it stands.
  [[nodiscard]] std::string ToString(const std::string& pattern) const;
  // The device's general date-and-time pattern: "MM/dd/yyyy HH:mm:ss".
  [[nodiscard]] std::string ToRegionalString() const;
  // True when every field is in range (year 1..9999, the day exists in that month).
  [[nodiscard]] bool IsValid() const;

  // Parses exactly "MM/dd/yyyy HH:mm:ss"; false (out untouched) on any other text or impossible date.
  static bool ParseRegional(const std::string& text, DateTime& out);
  // Parses exactly "yyyy-MM-dd" (time 00:00:00); false (out untouched) on any other text.
  static bool ParseDate(const std::string& text, DateTime& out);

  // Whole seconds since 0001-01-01 00:00:00 in naive civil time; the base of all arithmetic.
  [[nodiscard]] long long SerialSeconds() const;
  static DateTime FromSerialSeconds(long long serial);

  friend bool operator==(const DateTime&, const DateTime&) = default;
  friend auto operator<=>(const DateTime& a, const DateTime& b) {
    return a.SerialSeconds() <=> b.SerialSeconds();
  }
};

// Where the current local time comes from. Now() may be called from any thread.
class ClockSource {
 public:
  virtual ~ClockSource() = default;
  virtual DateTime Now() = 0;
};

// The device clock (local time zone of the process).
class SystemClock : public ClockSource {
 public:
  DateTime Now() override;
};

// A clock that only moves when told; the headless runner's `clock +SECONDS` advances it.
class SettableClock : public ClockSource {
 public:
  // Starts at a fixed moment so scripted runs repeat.
  explicit SettableClock(DateTime start = {2025, 1, 1, 9, 0, 0});
  DateTime Now() override;
  void Set(DateTime now);
  void Advance(double seconds);

 private:
  std::mutex mutex_;
  DateTime now_;
};

class Clock {
 public:
  // The current local time from the installed source. Thread-safe.
  static DateTime Now();
  // Installs a source; nullptr restores the device clock.
  static void SetImplementation(std::shared_ptr<ClockSource> source);
  // The installed source (never null).
  static std::shared_ptr<ClockSource> Implementation();
};

}  // namespace eng
