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
    // Clock::shared().now().
    static double now();
    // printf("%f") of the seconds: six decimals.
    static std::string timestampString(double seconds);
    static std::string nowTimestampString();
    // Milliseconds since 1970 cut to a whole number (e.g. "1796090400000").
    static std::string millisecondsString(double seconds);

    static std::string format(double seconds, std::string_view pattern);
    // Parses text that matches the pattern exactly; nullopt otherwise.
    static std::optional<double> parse(std::string_view text, std::string_view pattern);

    // Local midnight at the start of the day holding `seconds`.
    static double startOfDay(double seconds);
    // Whole calendar days from a to b in local time (b later → positive).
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
