/*
 * Checks date formatting and parsing against the harness's virtual clock and the process time
 * zone, which the tests take to be +08:00. Patterns use the usual letters and quoted text. parse
 * accepts only text the pattern matches exactly, and the instant it returns formats back to the
 * same text. Times outside years 1 to 9999 are refused by every function rather than formatted or
 * compared.
 */
#include <cstdlib>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/testing/HarvestTest.h"

using namespace fnd;

class DateTest : public harness::HarvestTest {};

// 2026-12-01 10:00:00 in Shanghai (+08:00).
constexpr double kStart = Clock::kVirtualEpoch;

TEST_F(DateTest, NowAndTimestampsReadTheOneClock) {
    // The virtual clock starts at kStart and runFor advances it, so 1.25 seconds later the
    // timestamp ends in .250000.
    EXPECT_DOUBLE_EQ(Date::now(), kStart);
    EXPECT_EQ(Date::nowTimestampString(), "1796090400.000000");
    runFor(1.25);
    EXPECT_EQ(Date::nowTimestampString(), "1796090401.250000");
    // Timestamps keep six decimals, so 0.1234567 rounds to 0.123457. Milliseconds are cut instead:
    // 1796090400001.9 becomes 1796090400001.
    EXPECT_EQ(Date::timestampString(0.1234567), "0.123457");
    EXPECT_EQ(Date::millisecondsString(kStart + 0.0019), "1796090400001"); // cut, not rounded
}

TEST_F(DateTest, FormatsInLocalTime) {
    struct Row {
        const char* pattern;
        const char* text;
    };
    const Row rows[] = {
        {"yyyy-MM-dd HH:mm:ss", "2026-12-01 10:00:00"},
        {"yyyyMMddHHmmss", "20261201100000"},
        {"yyyy年MM月dd日", "2026年12月01日"},
        {"yy/M/d H:m:s", "26/12/1 10:0:0"},
        {"MM-dd HH:mm", "12-01 10:00"},
        {"yyyy-MM-dd'T'HH:mm:ss.SSS", "2026-12-01T10:00:00.000"},
        {"hh:mm a", "10:00 AM"},
        {"'It''s' HH'h'", "It's 10h"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(Date::format(kStart, r.pattern), r.text) << r.pattern;
        // Each row must survive a round trip: parse the text, then format it again to the same
        // string.
        auto back = Date::parse(r.text, r.pattern);
        ASSERT_TRUE(back) << r.pattern;
        EXPECT_EQ(Date::format(*back, r.pattern), r.text) << r.pattern;
    }
    // Fourteen hours after 10:00 is local midnight, which the 12-hour clock writes as 12 AM, and
    // 0.25 seconds prints as 250.
    EXPECT_EQ(Date::format(kStart + 14 * 3600 + 0.25, "yyyy-MM-dd hh:mm:ss.SSS a"), "2026-12-02 12:00:00.250 AM");
    // Instant 0 is 08:00 local on the first day of 1970.
    EXPECT_EQ(Date::format(0, "yyyy-MM-dd HH:mm"), "1970-01-01 08:00");

    // The zone is the process's: the same instant in UTC.
    setenv("TZ", "UTC", 1);
    // With TZ at UTC the same instant reads eight hours earlier; Shanghai is set back afterwards.
    EXPECT_EQ(Date::format(kStart, "yyyy-MM-dd HH:mm:ss"), "2026-12-01 02:00:00");
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
}

TEST_F(DateTest, ParsesExactlyOrNotAtAll) {
    EXPECT_EQ(Date::parse("2026-12-01 10:00:00", "yyyy-MM-dd HH:mm:ss"), kStart);
    // Fields the pattern lacks default to zero, so a date alone means local midnight, ten hours
    // before kStart.
    EXPECT_EQ(Date::parse("2026-12-01", "yyyy-MM-dd"), kStart - 10 * 3600);
    EXPECT_EQ(Date::parse("2026-12-01 10:00:00.5", "yyyy-MM-dd HH:mm:ss.S"), kStart + 0.5);
    // A pattern with no date parts lands on 2000-01-01.
    EXPECT_EQ(Date::parse("10:00", "HH:mm"), Date::parse("2000-01-01 10:00", "yyyy-MM-dd HH:mm"));
    // 12 PM stays hour 12 and 12 AM becomes hour 0.
    EXPECT_EQ(Date::parse("12:30 PM", "hh:mm a"), Date::parse("2000-01-01 12:30", "yyyy-MM-dd HH:mm"));
    EXPECT_EQ(Date::parse("12:30 AM", "hh:mm a"), Date::parse("2000-01-01 00:30", "yyyy-MM-dd HH:mm"));
    // Two-digit years split: 98 reads as 1998 and 30 as 2030.
    EXPECT_EQ(Date::parse("98-01-02", "yy-MM-dd"), Date::parse("1998-01-02", "yyyy-MM-dd"));
    EXPECT_EQ(Date::parse("30-01-02", "yy-MM-dd"), Date::parse("2030-01-02", "yyyy-MM-dd"));
    // Each of these is rejected: an impossible day, month 13, trailing text, a missing field,
    // empty input, letters, another separator, and a one-digit month where MM asks for two.
    for (const char* bad : {"2026-02-30", "2026-13-01", "2026-12-01x", "2026-12", "", "abcd-ef-gh", "2026/12/01",
                            "2026-1-01"})
        EXPECT_FALSE(Date::parse(bad, "yyyy-MM-dd")) << bad;
    EXPECT_FALSE(Date::parse("25:00", "HH:mm"));

    DateFormatter f;
    EXPECT_EQ(f.dateFormat(), "yyyy-MM-dd HH:mm:ss");
    f.setDateFormat("yyyy.MM.dd");
    EXPECT_EQ(f.stringFromDate(kStart), "2026.12.01");
    // Parsing uses the formatter's pattern too, so the same day's midnight comes back.
    EXPECT_EQ(f.dateFromString("2026.12.01"), kStart - 10 * 3600);
}

TEST_F(DateTest, CalendarDays) {
    EXPECT_EQ(Date::startOfDay(kStart), kStart - 10 * 3600);
    // Days count local midnights crossed: 23:59 the same day gives 0, 00:00 the next day gives 1,
    // and 23:00 the day before gives -1.
    EXPECT_EQ(Date::daysBetween(kStart, kStart + 13 * 3600 + 59 * 60), 0); // 23:59 the same day
    EXPECT_EQ(Date::daysBetween(kStart, kStart + 14 * 3600), 1);           // past midnight
    EXPECT_EQ(Date::daysBetween(kStart, kStart - 11 * 3600), -1);
    EXPECT_EQ(Date::daysBetween(kStart, kStart + 30 * 86400), 30);
}

// Times from outside may be any double: only years 1 to 9999 are dates.
TEST_F(DateTest, NumbersBeyondTheCalendarAreNoDate) {
    const double inf = std::numeric_limits<double>::infinity();
    for (double t : {std::nan(""), inf, -inf, 1e300, -1e300, 9.3e18, Date::kLatest + 1, Date::kEarliest - 1}) {
        SCOPED_TRACE(t);
        EXPECT_FALSE(Date::isRepresentable(t));
        // Every function answers an unrepresentable time with an empty or zero value.
        EXPECT_EQ(Date::format(t, "yyyy-MM-dd HH:mm:ss.SSS"), "");
        EXPECT_EQ(Date::timestampString(t), "");
        EXPECT_EQ(Date::millisecondsString(t), "");
        EXPECT_EQ(Date::startOfDay(t), 0);
        EXPECT_EQ(Date::daysBetween(kStart, t), 0);
        EXPECT_EQ(Date::daysBetween(t, kStart), 0);
    }
    // Half a second past kLatest still lies within the calendar's last second, so it remains
    // representable.
    for (double t : {Date::kEarliest, Date::kLatest, Date::kLatest + 0.5, 0.0, kStart}) {
        EXPECT_TRUE(Date::isRepresentable(t)) << t;
        EXPECT_FALSE(Date::format(t, "yyyy").empty()) << t;
    }
    EXPECT_EQ(Date::timestampString(Date::kLatest), "253402300799.000000");

    // Parsing never yields a time the calendar cannot write, and long digit
    // runs in a wide pattern are refused rather than overflowing.
    EXPECT_FALSE(Date::parse("0000-01-01", "yyyy-MM-dd"));
    EXPECT_TRUE(Date::parse("0001-01-02", "yyyy-MM-dd"));
    // A 40-digit field fits no integer, so parse must refuse it rather than overflow.
    EXPECT_FALSE(Date::parse(std::string(40, '9'), std::string(40, 'M')));
    EXPECT_FALSE(Date::parse(std::string(40, '9'), std::string(40, 'S')));
}
