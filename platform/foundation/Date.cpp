/*
 * Formats and parses dates against the pattern subset. tokenize turns a pattern into runs of one
 * repeated letter and merged literal text. format fills each run from the local broken-down time.
 * parse reads each run into a field, starting from defaults, then validates the fields and
 * rebuilds the time with mktime in the local zone. Each public entry point that takes seconds
 * first rejects values that are not representable.
 */
#include "platform/foundation/Date.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/foundation/Clock.h"

namespace fnd {

namespace {

struct Token {
    char letter; // 0 for literal text
    size_t count;
    std::string literal;
};

bool isPatternLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

std::vector<Token> tokenize(std::string_view p) {
    std::vector<Token> tokens;
    auto literal = [&](std::string text) {
        // Adjacent literal pieces merge into one token, so parse matches them as one substring.
        if (!tokens.empty() && tokens.back().letter == 0)
            tokens.back().literal += text;
        else
            tokens.push_back({0, 0, std::move(text)});
    };
    for (size_t i = 0; i < p.size();) {
        const char c = p[i];
        if (c == '\'') {
            // Outside quotes, '' stands for one quote.
            if (i + 1 < p.size() && p[i + 1] == '\'') {
                literal("'");
                i += 2;
                continue;
            }
            std::string text;
            size_t j = i + 1;
            for (; j < p.size(); ++j) {
                if (p[j] == '\'') {
                    if (j + 1 < p.size() && p[j + 1] == '\'') {
                        text += '\'';
                        ++j;
                        continue;
                    }
                    break;
                }
                text += p[j];
            }
            literal(text);
            // An unclosed quote makes the rest of the pattern literal: j stops at size(), and i =
            // size() + 1 ends the loop.
            i = j + 1;
        } else if (isPatternLetter(c)) {
            size_t j = i;
            while (j < p.size() && p[j] == c) ++j;
            tokens.push_back({c, j - i, {}});
            i = j;
        } else {
            literal(std::string(1, c));
            ++i;
        }
    }
    return tokens;
}

// Callers pass representable dates only: the cast below is then defined.
std::tm localTime(double seconds) {
    tzset();
    // floor, not truncation, so -0.5 lands in second -1 and the fraction in format stays in [0,
    // 1).
    const std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

std::string padded(long value, size_t width) {
    char buf[32];
    // Width is a minimum: padded(7, 2) is "07", padded(2026, 2) is "2026", and a count of 1 adds
    // no zeros.
    std::snprintf(buf, sizeof buf, "%0*ld", static_cast<int>(width), value);
    return buf;
}

// Read from the shared Clock, so a virtual clock also moves the two-digit year window.
int currentYear() { return localTime(Clock::shared().now()).tm_year + 1900; }

// Reads up to maxDigits (at least minDigits) digits. A long run of digits
// stays at a value no field accepts instead of overflowing.
bool readNumber(std::string_view text, size_t& pos, size_t minDigits, size_t maxDigits, long& out) {
    constexpr long kCeiling = 1'000'000'000'000L;
    size_t n = 0;
    long v = 0;
    while (pos + n < text.size() && n < maxDigits && text[pos + n] >= '0' && text[pos + n] <= '9') {
        v = v < kCeiling ? v * 10 + (text[pos + n] - '0') : kCeiling;
        ++n;
    }
    // On failure pos is left unchanged.
    if (n < minDigits) return false;
    pos += n;
    out = v;
    return true;
}

} // namespace

bool Date::isRepresentable(double seconds) {
    // kLatest + 1 admits fractions of the last whole second.
    return std::isfinite(seconds) && seconds >= kEarliest && seconds < kLatest + 1;
}

double Date::now() { return Clock::shared().now(); }

std::string Date::timestampString(double seconds) {
    if (!isRepresentable(seconds)) return {};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", seconds);
    return buf;
}

std::string Date::nowTimestampString() { return timestampString(now()); }

std::string Date::millisecondsString(double seconds) {
    if (!isRepresentable(seconds)) return {};
    char buf[32];
    // trunc rounds toward zero: 1.0009 gives "1000", and -1.5 gives "-1500".
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(std::trunc(seconds * 1000.0)));
    return buf;
}

std::string Date::format(double seconds, std::string_view pattern) {
    if (!isRepresentable(seconds)) return {};
    const std::tm tm = localTime(seconds);
    const double fraction = seconds - std::floor(seconds);
    std::string out;
    for (const auto& t : tokenize(pattern)) {
        switch (t.letter) {
        case 0: out += t.literal; break;
        // Only exactly two y's give the last two digits; y, yyy and yyyy print the whole year
        // padded to the count.
        case 'y': out += t.count == 2 ? padded((tm.tm_year + 1900) % 100, 2) : padded(tm.tm_year + 1900, t.count); break;
        case 'M': out += padded(tm.tm_mon + 1, t.count); break;
        case 'd': out += padded(tm.tm_mday, t.count); break;
        case 'H': out += padded(tm.tm_hour, t.count); break;
        // Hour 0 shows as 12, and hour 13 as 1.
        case 'h': out += padded(tm.tm_hour % 12 == 0 ? 12 : tm.tm_hour % 12, t.count); break;
        case 'm': out += padded(tm.tm_min, t.count); break;
        case 's': out += padded(tm.tm_sec, t.count); break;
        case 'S': {
            const size_t digits = t.count > 9 ? 9 : t.count;
            // E.g. a fraction of 0.25 under SSS: floor(250) prints "250".
            const long scaled = static_cast<long>(std::floor(fraction * std::pow(10.0, static_cast<double>(digits))));
            out += padded(scaled, digits);
            break;
        }
        case 'a': out += tm.tm_hour < 12 ? "AM" : "PM"; break;
        // Letters with no meaning here are written out as they stand.
        default: out += std::string(t.count, t.letter); break;
        }
    }
    return out;
}

std::optional<double> Date::parse(std::string_view text, std::string_view pattern) {
    // Fields absent from the pattern keep these defaults: "HH:mm" reads as that time on
    // 2000-01-01, local.
    long year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
    double fraction = 0;
    // -1 means the pattern has no a field.
    int pm = -1;
    bool twelveHour = false;
    size_t pos = 0;
    for (const auto& t : tokenize(pattern)) {
        if (t.letter == 0) {
            if (text.substr(pos, t.literal.size()) != t.literal) return std::nullopt;
            pos += t.literal.size();
            continue;
        }
        const size_t minDigits = t.count == 1 ? 1 : t.count;
        // One letter takes one or two digits; a repeated letter needs exactly that many.
        const size_t maxDigits = t.count == 1 ? 2 : t.count;
        long v = 0;
        switch (t.letter) {
        case 'y':
            if (!readNumber(text, pos, t.count == 2 ? 2 : 1, t.count == 2 ? 2 : 4, v)) return std::nullopt;
            if (t.count == 2) {
                // The platform's two-digit window: 80 years back, 20 ahead.
                const long start = currentYear() - 80;
                // E.g. in 2026 the window starts at 1946: "50" gives 1950, while "45" gives 1945,
                // which is below the start, so it becomes 2045.
                year = start - start % 100 + v;
                if (year < start) year += 100;
            } else {
                year = v;
            }
            break;
        case 'M':
            if (!readNumber(text, pos, minDigits, maxDigits, month)) return std::nullopt;
            break;
        case 'd':
            if (!readNumber(text, pos, minDigits, maxDigits, day)) return std::nullopt;
            break;
        case 'H':
            if (!readNumber(text, pos, minDigits, maxDigits, hour)) return std::nullopt;
            break;
        case 'h':
            if (!readNumber(text, pos, minDigits, maxDigits, hour)) return std::nullopt;
            twelveHour = true;
            break;
        case 'm':
            if (!readNumber(text, pos, minDigits, maxDigits, minute)) return std::nullopt;
            break;
        case 's':
            if (!readNumber(text, pos, minDigits, maxDigits, second)) return std::nullopt;
            break;
        case 'S': {
            const size_t before = pos;
            if (!readNumber(text, pos, t.count, t.count > 9 ? 9 : t.count, v)) return std::nullopt;
            // Divides by the digits actually read: "25" under SS gives 0.25.
            fraction = static_cast<double>(v) / std::pow(10.0, static_cast<double>(pos - before));
            break;
        }
        case 'a':
            if (text.substr(pos, 2) == "AM" || text.substr(pos, 2) == "am")
                pm = 0;
            else if (text.substr(pos, 2) == "PM" || text.substr(pos, 2) == "pm")
                pm = 1;
            else
                return std::nullopt;
            pos += 2;
            break;
        default:
            // Other letters must appear literally in the text.
            if (text.substr(pos, t.count) != std::string(t.count, t.letter)) return std::nullopt;
            pos += t.count;
            break;
        }
    }
    // Text left over after the last token makes the match fail.
    if (pos != text.size()) return std::nullopt;
    if (twelveHour) {
        if (hour < 1 || hour > 12) return std::nullopt;
        // Under hh, 12 becomes 0 and PM adds 12: 12 AM is 0 and 12 PM is 12; with no a field, 12
        // reads as 0.
        hour %= 12;
        if (pm == 1) hour += 12;
    } else if (pm == 1 && hour < 12) {
        hour += 12;
    }
    // Day 31 passes for every month here; the mktime check below rejects it where it does not
    // exist.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    tzset();
    std::tm tm{};
    tm.tm_year = static_cast<int>(year - 1900);
    tm.tm_mon = static_cast<int>(month - 1);
    tm.tm_mday = static_cast<int>(day);
    tm.tm_hour = static_cast<int>(hour);
    tm.tm_min = static_cast<int>(minute);
    tm.tm_sec = static_cast<int>(second);
    // -1 lets mktime decide whether daylight saving applies.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    // mktime normalises 31 February into March: such a date does not exist.
    if (tm.tm_mday != day || tm.tm_mon != month - 1) return std::nullopt;
    const double parsed = static_cast<double>(t) + fraction;
    if (!isRepresentable(parsed)) return std::nullopt;
    return parsed;
}

double Date::startOfDay(double seconds) {
    if (!isRepresentable(seconds)) return 0;
    std::tm tm = localTime(seconds);
    tm.tm_hour = tm.tm_min = tm.tm_sec = 0;
    tm.tm_isdst = -1;
    // mktime rebuilds local midnight and picks the daylight-saving offset itself.
    return static_cast<double>(std::mktime(&tm));
}

int Date::daysBetween(double a, double b) {
    if (!isRepresentable(a) || !isRepresentable(b)) return 0;
    // lround absorbs days of 23 or 25 hours around daylight-saving changes: 82800 / 86400 is about
    // 0.96, which rounds to 1.
    return static_cast<int>(std::lround((startOfDay(b) - startOfDay(a)) / 86400.0));
}

} // namespace fnd
