/*
 * Checks calendar arithmetic, date text in both directions and the replaceable clock. Tables of
 * hand-picked dates cover month, leap-year and calendar ends, and a long walk compares the
 * arithmetic with the C library as a second opinion. Parsing is tested for leaving its target
 * untouched on failure. Clock holds its source in static state, so the test that installs a
 * settable clock has to put the device clock back before it ends.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>
#include <memory>
#include <string>

#include "engine/platform/Clock.hpp"

using namespace eng;

namespace {

DateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return DateTime{y, mo, d, h, mi, s}; }

// Seconds since the Unix epoch of a civil time, computed by the C library (UTC, no DST): an
// independent check of our own calendar arithmetic.
long long LibcSeconds(const DateTime& t) {
  std::tm tm{};
  // The C library counts years from 1900 and months from 0, so February 2024 is stored as 124 and
  // 1.
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  return static_cast<long long>(timegm(&tm));
}

}  // namespace

TEST(DateTimeFormat, BothFormatsRoundTrip) {
  struct Case {
    DateTime t;
    const char* regional;
    const char* date;
  };
  const Case cases[] = {
      {At(2024, 2, 29, 23, 59, 59), "02/29/2024 23:59:59", "2024-02-29"},
      {At(2025, 1, 1, 0, 0, 0), "01/01/2025 00:00:00", "2025-01-01"},
      {At(1999, 12, 31, 9, 5, 7), "12/31/1999 09:05:07", "1999-12-31"},
      {At(2000, 10, 9, 12, 30, 0), "10/09/2000 12:30:00", "2000-10-09"},
      {At(1, 1, 1, 0, 0, 0), "01/01/0001 00:00:00", "0001-01-01"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.regional);
    EXPECT_EQ(c.t.ToRegionalString(), c.regional);
    EXPECT_EQ(c.t.ToString("yyyy-MM-dd"), c.date);

    DateTime parsed;
    ASSERT_TRUE(DateTime::ParseRegional(c.regional, parsed));
    EXPECT_EQ(parsed, c.t);

    DateTime day;
    // The date format carries no time of day, so the parsed value must come out at midnight
    // whatever time the case has.
    ASSERT_TRUE(DateTime::ParseDate(c.date, day));
    EXPECT_EQ(day, At(c.t.year, c.t.month, c.t.day));
  }
  // Every field has a different value, so mixing up minutes (mm) with months (MM) would show.
  // Characters that belong to no field, such as the brackets and the word between, are copied as
  // they are.
  EXPECT_EQ(At(2024, 3, 4, 5, 6, 7).ToString("HH:mm:ss on dd.MM (yyyy)"), "05:06:07 on 04.03 (2024)");
}

TEST(DateTimeFormat, BadTextIsRejectedAndLeavesTheTargetAlone) {
  const char* badRegional[] = {
      "",
      "13/01/2024 00:00:00",   // month 13
      "00/10/2024 00:00:00",   // month 0
      "02/30/2024 00:00:00",   // no such day
      "02/29/2023 12:00:00",   // not a leap year
      "02/29/1900 12:00:00",   // century, not a leap year
      "04/31/2024 12:00:00",   // April has 30 days
      "01/02/2024 24:00:00",   // hour 24
      "01/02/2024 00:60:00",   // minute 60
      "01/02/2024 00:00:60",   // second 60
      "1/2/2024 00:00:00",     // short fields
      "01/02/2024 00:00:00 ",  // trailing text
      " 01/02/2024 00:00:00",  // leading text
      "01-02-2024 00:00:00",   // wrong separators
      "01/02/2024T00:00:00",   // wrong separator
      "ab/cd/efgh ij:kl:mn",   // not digits
      "01/02/0000 00:00:00",   // year 0
      "2024-01-02",            // the other format
      "+1/02/2024 00:00:00",   // sign
  };
  // No field here matches a rejected text, so even a parser that wrote only some fields before
  // failing would be noticed.
  const DateTime sentinel = At(1234, 5, 6, 7, 8, 9);
  for (const char* text : badRegional) {
    SCOPED_TRACE(text);
    DateTime out = sentinel;
    EXPECT_FALSE(DateTime::ParseRegional(text, out));
    EXPECT_EQ(out, sentinel);
  }
  const char* badDates[] = {"",           "2024-1-02",   "2024-02-30", "2023-02-29", "2024/01/02",
                            "20240102",   "2024-01-02 ", "0000-01-01", "2024-13-01", "2024-00-10",
                            "2024-01-00", "2024-01-32",  "01/02/2024", "2024-0a-01", "-024-01-01"};
  for (const char* text : badDates) {
    SCOPED_TRACE(text);
    DateTime out = sentinel;
    EXPECT_FALSE(DateTime::ParseDate(text, out));
    EXPECT_EQ(out, sentinel);
  }
}

TEST(DateTimeArithmetic, CrossesMonthYearAndLeapDayEnds) {
  struct Case {
    DateTime start;
    double seconds;
    DateTime expected;
  };
  // The step of -366 days from 1 January 2025 lands on 1 January 2024 because 2024 has a leap day.
  // Fractions go to the nearest second: 299.6 counts as 300 and reaches midnight, while 0.4 counts
  // as 0 and moves nothing.
  const Case cases[] = {
      {At(2024, 1, 31, 23, 59, 30), 45, At(2024, 2, 1, 0, 0, 15)},
      {At(2024, 2, 28, 12, 0, 0), 86400, At(2024, 2, 29, 12, 0, 0)},  // leap day exists
      {At(2024, 2, 29, 12, 0, 0), 86400, At(2024, 3, 1, 12, 0, 0)},
      {At(2023, 2, 28, 12, 0, 0), 86400, At(2023, 3, 1, 12, 0, 0)},  // no leap day
      {At(1900, 2, 28, 0, 0, 0), 86400, At(1900, 3, 1, 0, 0, 0)},    // century rule
      {At(2000, 2, 28, 0, 0, 0), 86400, At(2000, 2, 29, 0, 0, 0)},   // 400-year rule
      {At(2024, 12, 31, 23, 59, 59), 1, At(2025, 1, 1, 0, 0, 0)},
      {At(2024, 3, 1, 0, 0, 0), -1, At(2024, 2, 29, 23, 59, 59)},
      {At(2025, 1, 1, 0, 0, 0), -86400.0 * 366, At(2024, 1, 1, 0, 0, 0)},
      {At(2024, 6, 30, 23, 55, 0), 300, At(2024, 7, 1, 0, 0, 0)},
      {At(2024, 6, 30, 23, 55, 0), 299.6, At(2024, 7, 1, 0, 0, 0)},  // nearest whole second
      {At(2024, 6, 30, 23, 55, 0), 0.4, At(2024, 6, 30, 23, 55, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start.ToRegionalString() + " + " + std::to_string(c.seconds));
    const DateTime moved = c.start.AddSeconds(c.seconds);
    EXPECT_EQ(moved, c.expected);
    EXPECT_TRUE(moved.IsValid());
    // The difference is that of the stored whole seconds, so it matches the rounded step, 300 for
    // 299.6, and not the step that was asked for.
    EXPECT_EQ(c.expected.SecondsSince(c.start),
              static_cast<double>(static_cast<long long>(std::llround(c.seconds))));
    EXPECT_EQ(c.start.SecondsSince(c.expected), -c.expected.SecondsSince(c.start));
  }
}

TEST(DateTimeArithmetic, AgreesWithTheCLibraryCalendarOverCenturies) {
  // Walk in uneven steps from 1900 to 2100 and compare every difference with timegm.
  const DateTime origin = At(1900, 1, 1);
  DateTime t = origin;
  for (int i = 0; i < 4000; ++i) {
    // Each step is 17 days plus up to ten times 3607 seconds plus i seconds, so the time of day
    // drifts and the walk does not keep hitting the same hour. The 4000 steps add up to nearly 189
    // years and end in 2088, which the check after the loop relies on.
    t = t.AddSeconds(86400.0 * 17 + 3607 * (i % 11) + i);
    ASSERT_TRUE(t.IsValid()) << t.ToRegionalString();
    ASSERT_EQ(t.SecondsSince(origin), static_cast<double>(LibcSeconds(t) - LibcSeconds(origin)))
        << t.ToRegionalString();
    DateTime back;
    ASSERT_TRUE(DateTime::ParseRegional(t.ToRegionalString(), back));
    ASSERT_EQ(back, t);
  }
  EXPECT_GT(t.year, 2080);
}

TEST(Clock, SettableSourceDrivesNowUntilTheDeviceClockIsRestored) {
  // The test keeps its own pointer to the clock, so it can move the time after handing the clock
  // over.
  auto settable = std::make_shared<SettableClock>(At(2024, 2, 28, 23, 59, 0));
  Clock::SetImplementation(settable);
  EXPECT_EQ(Clock::Implementation(), settable);
  EXPECT_EQ(Clock::Now(), At(2024, 2, 28, 23, 59, 0));
  EXPECT_EQ(Clock::Now(), At(2024, 2, 28, 23, 59, 0)) << "a settable clock does not move by itself";

  settable->Advance(90);
  EXPECT_EQ(Clock::Now(), At(2024, 2, 29, 0, 0, 30));
  settable->Set(At(2030, 7, 4, 8, 0, 0));
  EXPECT_EQ(Clock::Now(), At(2030, 7, 4, 8, 0, 0));
  settable->Advance(-3600);
  EXPECT_EQ(Clock::Now(), At(2030, 7, 4, 7, 0, 0));

  // Null selects the device clock again. Without this, later tests in the same process would still
  // read the settable clock.
  Clock::SetImplementation(nullptr);
  EXPECT_NE(Clock::Implementation(), settable);
  EXPECT_NE(dynamic_cast<SystemClock*>(Clock::Implementation().get()), nullptr);
  EXPECT_TRUE(Clock::Now().IsValid());
}

TEST(DateTimeArithmetic, AHugeMoveStopsAtTheEndsOfTheCalendar) {
  const DateTime last = At(9999, 12, 31, 23, 59, 59);
  const DateTime first = At(1, 1, 1, 0, 0, 0);
  const DateTime start = At(2025, 1, 1, 9, 0, 0);
  struct Case {
    DateTime from;
    double seconds;
    DateTime expected;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // A move past either end stops at that end, and a step that is not a number moves nothing. The
  // step 9.3e18 lies just above the largest 64-bit integer, about 9.22e18, so it must be limited
  // before it is converted.
  const Case cases[] = {
      {start, 1e30, last},          {last, 1e30, last},
      {start, -1e30, first},        {first, -1, first},
      {start, inf, last},           {start, -inf, first},
      {start, 9.3e18, last},        {last, 1, last},
      {start, std::nan(""), start}, {last, -1, At(9999, 12, 31, 23, 59, 58)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from.ToRegionalString() + " + " + std::to_string(c.seconds));
    const DateTime moved = c.from.AddSeconds(c.seconds);
    EXPECT_EQ(moved, c.expected);
    EXPECT_TRUE(moved.IsValid());
  }
  SettableClock clock(start);
  clock.Advance(1e30);
  // The second move starts from the last valid second, where adding even one more second has to
  // leave the value unchanged.
  clock.Advance(1e30);
  EXPECT_EQ(clock.Now(), last) << "two huge moves never wrap into the past";
}
