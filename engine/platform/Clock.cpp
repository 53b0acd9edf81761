/*
 * Converts between calendar fields and a serial count of seconds, and supplies the current time
 * from a replaceable source. Arithmetic and differences go through the serial form: SerialSeconds
 * builds on DaysFromCivil, and FromSerialSeconds undoes it with CivilFromDays. Parsing fills a
 * local DateTime and copies it out only after IsValid accepts it. Clock hands out a shared pointer
 * to the installed source under a mutex, while SettableClock guards its own time with a second
 * one.
 */
#include "engine/platform/Clock.hpp"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <sstream>

namespace eng {
namespace {

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1..12, since it indexes the table directly; IsValid checks it before calling.
int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days since 0001-01-01 of a proleptic Gregorian date: whole 400-year eras (146097 days each)
// plus the days inside the era, counting years from March so the leap day falls at the end.
long long DaysFromCivil(int y, int m, int d) {
  y -= m <= 2 ? 1 : 0;
  // Division truncates toward zero, so negative years are shifted first to round down: year -1
  // belongs to era -1, not 0.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;                                      // 0..399
  // The 153 formula gives the days before a month counted from March: January is month 10, and
  // (153 * 10 + 2) / 5 = 306. So 0001-01-01 becomes year 0, day 306, and the result is 0.
  const long long doy = (153LL * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // 0..365, from March 1
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;              // 0..146096
  // 0000-03-01 is day 0 of era 0; 0001-01-01 is 306 days later.
  return era * 146097 + doe - 306;
}

// Inverse of DaysFromCivil: finds the era, the year within it, then the March-based month and day.
void CivilFromDays(long long days, int& y, int& m, int& d) {
  const long long z = days + 306;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // The corrections take out leap days before dividing by 365. On the last day of an era, 146096 /
  // 365 would give year 400; with them 145999 / 365 gives 399.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long long mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February belong to the March-based year before, so they get one year back.
  y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
}

// The minus sign does not count toward the width: -5 at width 4 gives "-0005".
void Pad(std::ostringstream& s, int value, int width) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (value < 0) s << '-';
  for (int i = static_cast<int>(digits.size()); i < width; ++i) s << '0';
  s << digits;
}

// Reads exactly `width` digits at text[pos].
bool Digits(const std::string& text, size_t pos, int width, int& out) {
  if (pos + width > text.size()) return false;
  int v = 0;
  for (int i = 0; i < width; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // Written only once all digits have passed, so a failed read leaves out unchanged.
  out = v;
  return true;
}

bool Literal(const std::string& text, size_t pos, char c) { return pos < text.size() && text[pos] == c; }

std::mutex gSourceMutex;
// Callers hold gSourceMutex while they use the returned reference, because SetImplementation may
// replace the pointer.
std::shared_ptr<ClockSource>& Source() {
  static std::shared_ptr<ClockSource> source = std::make_shared<SystemClock>();
  return source;
}

}  // namespace

long long DateTime::SerialSeconds() const {
  return DaysFromCivil(year, month, day) * 86400LL + hour * 3600LL + minute * 60LL + second;
}

DateTime DateTime::FromSerialSeconds(long long serial) {
  long long days = serial / 86400;
  long long rest = serial % 86400;
  // The remainder of a negative serial is negative, so a day is borrowed: -1 becomes day -1 with
  // 86399 seconds left, which is 23:59:59.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  DateTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  return t;
}

DateTime DateTime::AddSeconds(double seconds) const {
  // NaN would pass through the clamp, and rounding it to an integer has no defined result.
  if (std::isnan(seconds)) return *this;
  // The result stays within the years 1..9999: a move past either end stops there.
  static const double kFirst = 0;
  static const double kLast = static_cast<double>(DateTime{9999, 12, 31, 23, 59, 59}.SerialSeconds());
  // Clamping comes before rounding so that infinities and huge moves become a bound that fits in a
  // long long.
  const double target = std::clamp(static_cast<double>(SerialSeconds()) + seconds, kFirst, kLast);
  return FromSerialSeconds(std::llround(target));
}

double DateTime::SecondsSince(const DateTime& other) const {
  return static_cast<double>(SerialSeconds() - other.SerialSeconds());
}

std::string DateTime::ToString(const std::string& pattern) const {
  std::ostringstream s;
  for (size_t i = 0; i < pattern.size();) {
    auto at = [&](const char* token) {
      // Near the end of the pattern compare uses just the characters left, so a cut-off token such
      // as "yy" fails to match and is copied as text.
      return pattern.compare(i, std::char_traits<char>::length(token), token) == 0;
    };
    if (at("yyyy")) {
      Pad(s, year, 4);
      i += 4;
    } else if (at("MM")) {
      Pad(s, month, 2);
      i += 2;
    } else if (at("dd")) {
      Pad(s, day, 2);
      i += 2;
    } else if (at("HH")) {
      Pad(s, hour, 2);
      i += 2;
    } else if (at("mm")) {
      Pad(s, minute, 2);
      i += 2;
    } else if (at("ss")) {
      Pad(s, second, 2);
      i += 2;
    } else {
      s << pattern[i++];
    }
  }
  return s.str();
}

std::string DateTime::ToRegionalString() const { return ToString("MM/dd/yyyy HH:mm:ss"); }

bool DateTime::IsValid() const {
  // The month test stands before DaysInMonth so that short-circuiting keeps its table index in
  // range.
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
         day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
         second >= 0 && second <= 59;
}

bool DateTime::ParseRegional(const std::string& text, DateTime& out) {
  // MM/dd/yyyy HH:mm:ss
  DateTime t;
  // The exact length rules out trailing text, which the fixed-position reads below would not
  // notice.
  if (text.size() != 19) return false;
  if (!Digits(text, 0, 2, t.month) || !Literal(text, 2, '/') || !Digits(text, 3, 2, t.day) ||
      !Literal(text, 5, '/') || !Digits(text, 6, 4, t.year) || !Literal(text, 10, ' ') ||
      !Digits(text, 11, 2, t.hour) || !Literal(text, 13, ':') || !Digits(text, 14, 2, t.minute) ||
      !Literal(text, 16, ':') || !Digits(text, 17, 2, t.second))
    return false;
  if (!t.IsValid()) return false;
  out = t;
  return true;
}

bool DateTime::ParseDate(const std::string& text, DateTime& out) {
  DateTime t;
  if (text.size() != 10) return false;
  if (!Digits(text, 0, 4, t.year) || !Literal(text, 4, '-') || !Digits(text, 5, 2, t.month) ||
      !Literal(text, 7, '-') || !Digits(text, 8, 2, t.day))
    return false;
  if (!t.IsValid()) return false;
  out = t;
  return true;
}

DateTime SystemClock::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  DateTime t;
  t.year = local.tm_year + 1900;
  t.month = local.tm_mon + 1;
  t.day = local.tm_mday;
  t.hour = local.tm_hour;
  t.minute = local.tm_min;
  t.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
  return t;
}

SettableClock::SettableClock(DateTime start) : now_(start) {}

DateTime SettableClock::Now() {
  std::lock_guard lock(mutex_);
  return now_;
}

void SettableClock::Set(DateTime now) {
  std::lock_guard lock(mutex_);
  now_ = now;
}

void SettableClock::Advance(double seconds) {
  std::lock_guard lock(mutex_);
  // Each call rounds to a whole second and carries no fraction over, so two calls with 0.4 leave
  // the time unchanged.
  now_ = now_.AddSeconds(seconds);
}

// Implementation returns its own shared pointer, so the source stays alive during Now() even if
// another thread replaces it, and Now() runs without gSourceMutex held.
DateTime Clock::Now() { return Implementation()->Now(); }

void Clock::SetImplementation(std::shared_ptr<ClockSource> source) {
  std::lock_guard lock(gSourceMutex);
  Source() = source ? std::move(source) : std::make_shared<SystemClock>();
}

std::shared_ptr<ClockSource> Clock::Implementation() {
  std::lock_guard lock(gSourceMutex);
  return Source();
}

}  // namespace eng
