#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fnd {

// Dates are seconds since 1970 (UTC) read from the one Clock. Formatting and
// parsing use the process's local time zone (TZ).
//
// Pattern letters (the platform's date-format subset): yyyy yy MM M dd d HH H
// hh h mm m ss s SSS a; text in single quotes is literal ('' is a quote);
// any other non-letter is literal.
class Date {
public:
    // The dates the calendar handles: years 1 to 9999 (UTC). A number from
    // outside that falls beyond them, or is not finite, is no date: it formats
    // as "", parses to nothing and counts as no day.
    static constexpr double kEarliest = -62135596800.0; // 0001-01-01 00:00:00 UTC
    static constexpr double kLatest = 253402300799.0;   // 9999-12-31 23:59:59 UTC
    static bool isRepresentable(double seconds);

    // Clock::shared().now().
    static double now();
    // printf("%f") of the seconds: six decimals ("" for no date).
    static std::string timestampString(double seconds);
    static std::string nowTimestampString();
    // Milliseconds since 1970 cut to a whole number (e.g. "1796090400000"); "" for no date.
    static std::string millisecondsString(double seconds);

    // "" for no date.
    static std::string format(double seconds, std::string_view pattern);
    // Parses text that matches the pattern exactly; nullopt otherwise.
    static std::optional<double> parse(std::string_view text, std::string_view pattern);

    // Local midnight at the start of the day holding `seconds`; 0 for no date.
    static double startOfDay(double seconds);
    // Whole calendar days from a to b in local time (b later → positive); 0
    // when either is no date.
    static int daysBetween(double a, double b);
};

// The platform's date formatter: a pattern set once, then format and parse.
class DateFormatter {
public:
    DateFormatter() = default;
    explicit DateFormatter(std::string pattern) : pattern_(std::move(pattern)) {}

    const std::string& dateFormat() const { return pattern_; }
    void setDateFormat(std::string pattern) { pattern_ = std::move(pattern); }

    std::string stringFromDate(double seconds) const { return Date::format(seconds, pattern_); }
    std::optional<double> dateFromString(std::string_view text) const { return Date::parse(text, pattern_); }

private:
    std::string pattern_ = "yyyy-MM-dd HH:mm:ss";
};

} // namespace fnd
