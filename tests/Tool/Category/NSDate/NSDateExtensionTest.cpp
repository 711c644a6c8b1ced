/*
 * Checks the date helpers against a fixed clock and time zone. It covers timestamp texts, parsing
 * with and without a format, countdown texts and their one-second reduction, today and yesterday
 * tests, and day labels. It also checks that numbers outside the years 1 to 9999, or not finite,
 * give no date.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/testing/HarvestTest.h"

using namespace ext;

// The fixture's clock stands at 2026-12-01 10:00:00 in Asia/Shanghai (+08:00).
class NSDateExtensionTest : public harness::HarvestTest {
protected:
    static constexpr double kNow = fnd::Clock::kVirtualEpoch;
    static constexpr double kDay = 86400;
};

TEST_F(NSDateExtensionTest, TimeStampsAndTheNormalFormat) {
    // timeStamp prints six decimals. dateFromTimeStamp drops the fraction (12.9 gives 12) and
    // returns 0 for text that is no number or too big for the calendar.
    EXPECT_EQ(timeStamp(12.5), "12.500000");
    EXPECT_EQ(dateFromTimeStamp(timeStamp(12.5)), 12);
    EXPECT_EQ(dateFromTimeStamp("12"), 12);
    EXPECT_EQ(dateFromTimeStamp(12.9), 12);
    EXPECT_EQ(dateFromTimeStamp("abc"), 0);
    EXPECT_EQ(dateFromTimeStamp("99999999999999999999999"), 0); // beyond the calendar: no date
    EXPECT_EQ(normalFormat(kNow), "2026-12-01 10:00:00");
    // The epoch reads 08:00 because the clock's zone is eight hours ahead of UTC.
    EXPECT_EQ(normalFormat(0), "1970-01-01 08:00:00");
}

TEST_F(NSDateExtensionTest, ParsingWithAndWithoutAFormat) {
    EXPECT_EQ(dateWithString(std::nullopt), std::nullopt);
    const auto parsed = dateWithString("2016-05-01 09:30:00");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, 1462066200); // 01:30 UTC
    // With a format, a text without a time means local midnight of 1 May, which is 16:00 UTC on 30
    // April.
    EXPECT_EQ(dateWithString("2016/05/01", "yyyy/MM/dd"), 1462032000);
    // Parsing needs the whole text and a real date: a missing time, 30 February, a trailing space
    // or words each give no date.
    for (const char* bad : {"", "2016-05-01", "2016-02-30 00:00:00", "2016-05-01 09:30:00 ", "tomorrow"})
        EXPECT_EQ(dateWithString(std::string(bad)), std::nullopt) << bad;
}

TEST_F(NSDateExtensionTest, DateFromStringDoesNotShiftTheParsedTime) {
    std::vector<std::string> lines;
    // The sink collects log lines, so the test sees the one line dateFromString writes: the parsed
    // time in UTC.
    fnd::Log::setSink([&](const std::string& l) { lines.push_back(l); });
    EXPECT_EQ(dateFromString("2016-05-01 09:30:00"), dateWithString("2016-05-01 09:30:00"));
    EXPECT_EQ(lines, std::vector<std::string>{"fromdate = 2016-05-01 01:30:00 +0000"});
    EXPECT_EQ(dateFromString("nope"), std::nullopt);
}

TEST_F(NSDateExtensionTest, CountdownTexts) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {normalFormat(kNow + kDay + 3600 + 60 + 1), "01天01小时01分01秒"},
        {normalFormat(kNow + 100 * kDay), "100天00小时00分00秒"},
        {normalFormat(kNow + 59), "00天00小时00分59秒"},
        {normalFormat(kNow - 10), "00天00小时00分00秒"},
        {"not a time", "00天00小时00分00秒"},
        {"", "00天00小时00分00秒"},
    };
    // Each field of the countdown text has two digits except days, which grow as needed (100). An
    // end already past, unparsable or empty shows all zeros.
    for (const auto& [end, text] : cases) EXPECT_EQ(dateDistanceFrom(end), text) << end;

    const std::vector<std::pair<std::string, std::string>> reduce = {
        {"00天00小时01分00秒", "00天00小时00分59秒"},
        {"00天00小时00分00秒", "00天00小时00分00秒"},
        {"01天00小时00分00秒", "00天23小时59分59秒"},
        {"100天00小时00分00秒", "99天23小时59分59秒"},
        {"00天00小时00分01秒", "00天00小时00分00秒"},
        // Odd input gives a defined result.
        {"", "00天00小时00分00秒"},
        {"5分", "00天00小时00分00秒"},
        {"00秒00分00小时01天", "00天00小时00分00秒"},
        {"-5天00小时00分00秒", "00天00小时00分00秒"},
        {"99999999999999999999天00小时00分00秒", "00天00小时00分00秒"},
    };
    // dateReduce takes one second off and borrows across fields, so one day becomes 23 hours 59
    // minutes 59 seconds, and zero stays zero. Text in another shape, a negative day count, or a
    // count too big turns into all zeros.
    for (const auto& [in, out] : reduce) EXPECT_EQ(dateReduce(in), out) << in;
}

TEST_F(NSDateExtensionTest, DayTestsAndLabels) {
    // Local midnight of the fixture's day is the edge between today and yesterday.
    const double startOfToday = dateWithString("2026-12-01 00:00:00").value();
    struct Case {
        double date;
        bool today, yesterday;
        std::string label;
    };
    // A label shows 今天 or 昨天 with the time for those days, month and day for other days of this
    // year, and the full date for other years.
    const std::vector<Case> cases = {
        {kNow, true, false, "今天 10:00"},
        {startOfToday, true, false, "今天 00:00"},
        {startOfToday - 1, false, true, "昨天 23:59"},
        {startOfToday - kDay, false, true, "昨天 00:00"},
        {startOfToday - kDay - 1, false, false, "11-29 23:59"},
        {kNow + kDay, false, false, "12-02 10:00"}, // a later day is not "yesterday"
        {kNow + 40 * kDay, false, false, "2027-01-10 10:00"},
        {kNow - 400 * kDay, false, false, "2025-10-27 10:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isToday(c.date), c.today) << normalFormat(c.date);
        EXPECT_EQ(isYestoday(c.date), c.yesterday) << normalFormat(c.date);
        EXPECT_EQ(labelString(c.date), c.label) << normalFormat(c.date);
    }
    EXPECT_TRUE(isThisYear(kNow - 300 * kDay));
    EXPECT_FALSE(isThisYear(kNow - 400 * kDay));
    // With hour and minute units, only those fields are compared with now: 59 seconds on is still
    // 10:00, while 60 seconds on is 10:01. 366 days on is 2027-12-02, so month and day differ.
    EXPECT_TRUE(isEqualDate(kNow + 59, kCalendarUnitHour | kCalendarUnitMinute));
    EXPECT_FALSE(isEqualDate(kNow + 60, kCalendarUnitHour | kCalendarUnitMinute));
    EXPECT_FALSE(isEqualDate(kNow + 366 * kDay, kCalendarUnitMonth | kCalendarUnitDay));
}

// Numbers from outside (replies, stored texts) that lie beyond the years 1 to
// 9999 or are not finite give empty texts, the zero date and no day.
TEST_F(NSDateExtensionTest, NumbersBeyondTheCalendarAreNoDate) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double earliest = -62135596800.0; // 0001-01-01 00:00:00 UTC
    const double latest = 253402300799.0;   // 9999-12-31 23:59:59 UTC
    for (double date : {1e300, -1e300, inf, -inf, nan, 9.3e18, -9.3e18, 1e15, latest + 1, earliest - 1}) {
        SCOPED_TRACE(date);
        EXPECT_EQ(labelString(date), "");
        EXPECT_EQ(normalFormat(date), "");
        EXPECT_EQ(timeStamp(date), "");
        EXPECT_EQ(formatDate(date, "yyyy"), "");
        EXPECT_EQ(dateFromTimeStamp(date), 0);
        EXPECT_FALSE(isThisYear(date));
        EXPECT_FALSE(isToday(date));
        EXPECT_FALSE(isYestoday(date));
        EXPECT_FALSE(isEqualDate(date, 0));
    }
    // The edges themselves are dates (shown in Shanghai's local time).
    EXPECT_EQ(dateFromTimeStamp(latest), latest);
    // The last second in UTC is already year 10000 in the +08:00 zone, yet it still counts as a
    // date.
    EXPECT_EQ(normalFormat(latest), "10000-01-01 07:59:59");
    EXPECT_EQ(dateFromTimeStamp(earliest), earliest);
    EXPECT_FALSE(normalFormat(earliest).empty());

    // Milliseconds as text, the way the string extension reads them.
    const std::vector<std::pair<std::string, std::string>> texts = {
        {"1e300", ""},
        {"-1e300", ""},
        {"1e400", ""},
        {"-1e400", ""},
        {"99999999999999999999999", ""},
        {"253402300800000", ""},
        {"1796090400000", "今天 10:00"},
        {"0", "1970-01-01 08:00"},
        {"inf", "1970-01-01 08:00"}, // not a number: 0
        {"nan", "1970-01-01 08:00"},
    };
    for (const auto& [text, label] : texts) EXPECT_EQ(qvmDateFormat(text), label) << text;
    // Only the leading digit counts here, while qvmDateFormat above treats the same text as a
    // number beyond the calendar.
    EXPECT_EQ(dateFromTimeStamp(std::string("1e300")), 1); // read as an integer
    // One second past each edge, or a number beyond any integer, gives 0.
    for (const char* text : {"-99999999999999999999999", "253402300800", "-62135596801"})
        EXPECT_EQ(dateFromTimeStamp(std::string(text)), 0) << text;
}
