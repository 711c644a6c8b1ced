#pragma once

#include <optional>
#include <string>

// Dates are seconds since 1970-01-01 UTC; "now" is fnd::Clock. Formatting and
// parsing use the process's local time zone (TZ) and the Gregorian calendar.
// A value beyond the years 1 to 9999, or not finite, is no date: a text made
// from it is empty, a date read from it is 0 and no day test holds for it.
namespace ext {

using Date = double;

// Calendar units for isEqualDate (bit flags, combine with |).
enum CalendarUnit : unsigned {
    kCalendarUnitYear = 1u << 0,
    kCalendarUnitMonth = 1u << 1,
    kCalendarUnitDay = 1u << 2,
    kCalendarUnitHour = 1u << 3,
    kCalendarUnitMinute = 1u << 4,
    kCalendarUnitSecond = 1u << 5,
};

inline constexpr const char* kNormalDateFormat = "yyyy-MM-dd HH:mm:ss";

Date now();

// "%f" of the seconds since 1970.
std::string timeStamp(Date date);
// The date at the integer part of the value (text read as an integer); 0 for
// a value that is no date.
Date dateFromTimeStamp(const std::string& text);
Date dateFromTimeStamp(double seconds);
// "yyyy-MM-dd HH:mm:ss" in local time.
std::string normalFormat(Date date);
// Parses text with the pattern ("yyyy-MM-dd HH:mm:ss" when absent); none for
// no text or a text that does not match the whole pattern.
std::optional<Date> dateWithString(const std::optional<std::string>& text,
                                   const std::optional<std::string>& format = std::nullopt);
// Countdown "DD天HH小时MM分SS秒" from now until a "yyyy-MM-dd HH:mm:ss" moment.
std::string dateDistanceFrom(const std::string& endTime);
// The countdown text one second later (never below zero).
std::string dateReduce(const std::string& countdown);
// Parses "yyyy-MM-dd HH:mm:ss" as local time.
std::optional<Date> dateFromString(const std::string& text);
// "yyyy-MM-dd HH:mm" for another year, "今天 HH:mm", "昨天 HH:mm", else "MM-dd HH:mm".
std::string labelString(Date date);
bool isThisYear(Date date);
bool isToday(Date date);
// True only for the calendar day before today.
bool isYestoday(Date date);
// The date and now agree in every unit of the flags.
bool isEqualDate(Date date, unsigned units);

// Writes a date with a date pattern (fnd::Date's letters).
std::string formatDate(Date date, const std::string& pattern);

} // namespace ext
