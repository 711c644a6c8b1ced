/*
 * Date helpers built on fnd::Date. They convert between seconds, timestamp texts and patterned
 * texts, build countdown texts and make short display labels. Formatting and parsing go through
 * fnd::Date, while gmtOffset, describe and leadingInteger supply the local offset, a UTC text for
 * the log and integer reading like the platform's. dateDistanceFrom and dateReduce both write
 * through countdownText, so dateReduce can read back what dateDistanceFrom produced. labelString
 * runs isThisYear, isToday and isYestoday in turn, and each of them reads now() at the moment of
 * the call.
 */
#include "Tool/Category/NSDate/NSDate+Extension.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "platform/foundation/Date.h"
#include "platform/foundation/Log.h"

namespace ext {

namespace {

// Seconds east of UTC in force at the date.
long gmtOffset(Date date) {
    if (!fnd::Date::isRepresentable(date)) return 0;
    // floor rounds a fractional negative time toward the earlier second, so -0.5 becomes -1 and
    // not 0.
    const std::time_t t = static_cast<std::time_t>(std::floor(date));
    std::tm tm{};
    // If localtime_r fails, the offset is 0 and the date is treated as UTC.
    return localtime_r(&t, &tm) ? tm.tm_gmtoff : 0;
}

// The platform's description of a date: UTC, "yyyy-MM-dd HH:mm:ss +0000".
std::string describe(Date date) {
    if (!fnd::Date::isRepresentable(date)) return "(null)";
    const std::time_t t = static_cast<std::time_t>(std::floor(date));
    std::tm tm{};
    if (!gmtime_r(&t, &tm)) return "(null)";
    char buf[64];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S +0000", &tm);
    return buf;
}

std::string countdownText(long long s) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%.2lld天%.2lld小时%.2lld分%.2lld秒", s / 86400, (s / 3600) % 24,
                  (s / 60) % 60, s % 60);
    return buf;
}

// The platform's integerValue: leading blanks, a sign, then digits; 0 when none.
long long leadingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long v = 0;
    constexpr long long kMax = std::numeric_limits<long long>::max();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // This checks for overflow before v * 10 + digit is computed. Twenty nines clamp to the
        // long long maximum, or to the minimum after a '-'.
        if (v > (kMax - digit) / 10) return negative ? std::numeric_limits<long long>::min() : kMax;
        v = v * 10 + digit;
    }
    return negative ? -v : v;
}

} // namespace

Date now() { return fnd::Date::now(); }

std::string formatDate(Date date, const std::string& pattern) { return fnd::Date::format(date, pattern); }

std::optional<Date> dateWithString(const std::optional<std::string>& text,
                                   const std::optional<std::string>& format) {
    if (!text) return std::nullopt;
    return fnd::Date::parse(*text, format.value_or(kNormalDateFormat));
}

std::string timeStamp(Date date) { return fnd::Date::timestampString(date); }

// The text is read with leadingInteger, so "1700000000abc" gives 1700000000 and a text without
// digits gives 0.
Date dateFromTimeStamp(const std::string& text) { return dateFromTimeStamp(static_cast<double>(leadingInteger(text))); }

Date dateFromTimeStamp(double seconds) {
    if (!fnd::Date::isRepresentable(seconds)) return 0;
    // trunc drops the fraction toward zero: 12.9 becomes 12 and -12.9 becomes -12.
    return std::trunc(seconds);
}

std::string normalFormat(Date date) { return formatDate(date, kNormalDateFormat); }

std::string dateDistanceFrom(const std::string& endTime) {
    const auto end = dateWithString(endTime);
    // An end text that does not match "yyyy-MM-dd HH:mm:ss" gives the all-zero countdown.
    if (!end) return countdownText(0);
    // Wall-clock difference: each moment shifted by its own offset.
    const Date from = now() + static_cast<Date>(gmtOffset(now()));
    const Date to = *end + static_cast<Date>(gmtOffset(*end));
    fnd::logf("fromdate = %s", describe(from).c_str());
    fnd::logf("enddate:%s", describe(to).c_str());
    // The fraction of a second is dropped, and an end already past clamps to zero below.
    const double diff = std::trunc(to - from);
    return countdownText(diff > 0 ? static_cast<long long>(diff) : 0);
}

std::string dateReduce(const std::string& countdown) {
    static const char* const kMarks[] = {"天", "小时", "分", "秒"};
    static const long long kUnit[] = {86400, 3600, 60, 1};
    long long total = 0;
    size_t pos = 0;
    for (int i = 0; i < 4; ++i) {
        const size_t mark = countdown.find(kMarks[i], pos);
        if (mark == std::string::npos) return countdownText(0);
        // Reads the text between the previous mark and this one. "01天02小时03分04秒" gives parts 1, 2,
        // 3 and 4, which make 93784 seconds.
        const long long part = leadingInteger(countdown.substr(pos, mark - pos));
        // Out-of-range parts make no sense in a countdown; clamp instead of overflowing.
        if (part < 0 || part > 1'000'000'000LL) return countdownText(0);
        total += part * kUnit[i];
        // Skips the whole mark, which is several UTF-8 bytes long, not one character.
        pos = mark + std::string(kMarks[i]).size();
    }
    // One second is taken off: 93784 becomes 93783, which is "01天02小时03分03秒". A total of 0 or 1
    // stays at zero.
    return countdownText(total > 1 ? total - 1 : 0);
}

std::optional<Date> dateFromString(const std::string& text) {
    const auto date = dateWithString(text);
    fnd::logf("fromdate = %s", date ? describe(*date).c_str() : "(null)");
    return date;
}

bool isEqualDate(Date date, unsigned units) {
    if (!fnd::Date::isRepresentable(date)) return false;
    // Equal at a granularity when the texts of the chosen fields are equal.
    std::string pattern;
    if (units & kCalendarUnitYear) pattern += "yyyy ";
    if (units & kCalendarUnitMonth) pattern += "MM ";
    if (units & kCalendarUnitDay) pattern += "dd ";
    if (units & kCalendarUnitHour) pattern += "HH ";
    if (units & kCalendarUnitMinute) pattern += "mm ";
    if (units & kCalendarUnitSecond) pattern += "ss ";
    // Both sides are formatted in local time at the same granularity, so for example only year and
    // month are compared when those are the flags.
    return fnd::Date::format(date, pattern) == fnd::Date::format(now(), pattern);
}

bool isThisYear(Date date) { return formatDate(date, "yyyy") == formatDate(now(), "yyyy"); }

bool isToday(Date date) {
    return isEqualDate(date, kCalendarUnitYear | kCalendarUnitMonth | kCalendarUnitDay);
}

bool isYestoday(Date date) {
    const double startOfToday = fnd::Date::startOfDay(now());
    // One second before today's start lies in yesterday, so this finds yesterday's start without
    // assuming a day has 86400 seconds.
    const double startOfYesterday = fnd::Date::startOfDay(startOfToday - 1);
    return date >= startOfYesterday && date < startOfToday;
}

std::string labelString(Date date) {
    if (!fnd::Date::isRepresentable(date)) return {};
    // The year is tested first. On January 1, yesterday belongs to the previous year and therefore
    // gets the full date, never "昨天".
    if (!isThisYear(date)) return formatDate(date, "yyyy-MM-dd HH:mm");
    if (isToday(date)) return formatDate(date, "今天 HH:mm");
    if (isYestoday(date)) return formatDate(date, "昨天 HH:mm");
    return formatDate(date, "MM-dd HH:mm");
}

} // namespace ext
