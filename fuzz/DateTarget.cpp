// Times from outside: numbers of seconds or milliseconds, time stamps and
// date texts from replies and preferences, and the countdown texts.
#include <cmath>

#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "Tool/Category/NSString/NSString+Contains.h"
#include "Tool/Category/NSString/NSString+Validators.h"
#include "fuzz/FuzzTarget.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Log.h"

namespace fuzz {
namespace {

// "DD天HH小时MM分SS秒", at least two digits each.
bool isCountdown(const std::string& text) {
    // Walks the four marks in order; each must follow a run of at least two digits, and the text
    // must end right after the last mark: "01天02小时03分04秒" holds, "1天02小时03分04秒" does not.
    size_t pos = 0;
    for (const char* mark : {"天", "小时", "分", "秒"}) {
        size_t digits = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos, ++digits;
        if (digits < 2 || text.compare(pos, std::string(mark).size(), mark) != 0) return false;
        pos += std::string(mark).size();
    }
    return pos == text.size();
}

// Each of the three formatters must give empty text exactly when t is not a representable date, a
// time stamp must always read back as a date, and no day test may hold for a non-date; the last
// three calls need only not crash.
void seconds(double t) {
    const bool date = fnd::Date::isRepresentable(t);
    check(ext::labelString(t).empty() != date, "a label exactly for a date");
    check(ext::normalFormat(t).empty() != date, "a normal text exactly for a date");
    check(ext::timeStamp(t).empty() != date, "a time stamp exactly for a date");
    check(fnd::Date::isRepresentable(ext::dateFromTimeStamp(t)), "a time stamp reads as a date");
    check(date || !(ext::isToday(t) || ext::isYestoday(t) || ext::isThisYear(t)), "no day for no date");
    fnd::Date::millisecondsString(t);
    fnd::Date::daysBetween(t, fnd::Date::now());
    fnd::Date::startOfDay(t);
}

void setUp() { fnd::Log::setSink([](const std::string&) {}); }

void run(const uint8_t* data, size_t size) {
    // A choice below 200 picks one of the seven patterns by choice % 7 (choice 9 gives
    // "yyyy-MM-dd"); from 200 up, the pattern is read from the input, at most 64 bytes.
    static const char* const kPatterns[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd ", "yyyy-MM-dd", "yy/M/d h:m:s a",
                                            "yyyyMMddHHmmssSSS", "'at' HH'h'mm", "MM-dd HH:mm"};
    Input in(data, size);
    const uint8_t choice = in.byte();
    const double number = in.number();
    std::string pattern = choice < 200 ? kPatterns[choice % std::size(kPatterns)] : in.text(64);
    const std::string text = in.text(256);
    // Everything after the first text, used as the second date for the countdown and the
    // difference.
    const std::string other = in.rest();

    // The same number as seconds, as whole seconds and as milliseconds, so one input covers both
    // units the replies use.
    seconds(number);
    seconds(std::trunc(number));
    seconds(number / 1000.0);

    const auto parsed = fnd::Date::parse(text, pattern);
    if (parsed) check(fnd::Date::isRepresentable(*parsed), "a parsed time is a date");
    fnd::Date::format(number, pattern);
    // When the parse fails, value_or(0) formats the time zero with the same pattern.
    fnd::Date::format(parsed.value_or(0), pattern);

    const double stamp = ext::dateFromTimeStamp(text);
    check(fnd::Date::isRepresentable(stamp), "a time stamp text reads as a date");
    // qvmDateFormat reads the text as milliseconds: its label must be non-empty exactly when the
    // text's value divided by 1000 is a date.
    check(ext::qvmDateFormat(text).empty() != fnd::Date::isRepresentable(ext::doubleValue(text) / 1000.0),
          "a label exactly for milliseconds that are a date");
    if (auto d = ext::dateWithString(text, pattern)) check(fnd::Date::isRepresentable(*d), "a date from text");
    if (auto d = ext::dateWithString(text)) check(fnd::Date::isRepresentable(*d), "a date from text");
    ext::dateFromString(text);
    // Any text, including one that is no date at all, must still produce a text in the countdown
    // form.
    check(isCountdown(ext::dateDistanceFrom(text)), "a countdown text");
    check(isCountdown(ext::dateReduce(text)), "a countdown one second later");
    check(isCountdown(ext::dateReduce(other)), "a countdown one second later");
    ext::stringWithDate(number, pattern);
    ext::differencewithDate(text, other);
    ext::isDate(text);
}

} // namespace

// No tearDown: the target keeps no state between inputs.
extern const Target kDateTarget{"date", setUp, run, nullptr};

} // namespace fuzz
