/*
 * Reads request parameters as bounded whole or decimal numbers. Instead of a value it reports
 * Missing for empty text, Malformed for text outside the allowed form, and OutOfRange for a number
 * outside the bounds. wholeNumber() does its own digit checking and 64-bit arithmetic.
 * decimalParam() checks the form with those same rules before converting with std::from_chars, and
 * pagingParams() builds on wholeParam(), replacing absent or too-small values with defaults.
 */
#include "service/RequestNumbers.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <string>
#include <system_error>

#include "service/Envelope.h"

namespace svc {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

template <class T>
RequestNumber<T> numberResult(NumberProblem problem, T value = T{}) {
    return {problem, value};
}

} // namespace

RequestNumber<long long> wholeNumber(std::string_view text, long long min, long long max) {
    if (text.empty()) return numberResult<long long>(NumberProblem::Missing);
    const bool negative = text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    // A lone "-" counts as Malformed, not Missing.
    if (digits.empty()) return numberResult<long long>(NumberProblem::Malformed);
    for (char c : digits)
        if (!isDigit(c)) return numberResult<long long>(NumberProblem::Malformed);
    // Magnitudes up to 2^63 fit; anything longer is out of range however it ends.
    unsigned long long magnitude = 0;
    for (char c : digits) {
        const unsigned digit = static_cast<unsigned>(c - '0');
        // The limit is LLONG_MAX + 1 (2^63), so LLONG_MIN's magnitude still fits, and the check
        // comes before the multiply-add. Example: "9223372036854775808" is accepted here, then
        // refused as positive below, or read as LLONG_MIN with a "-".
        if (magnitude > (static_cast<unsigned long long>(LLONG_MAX) + 1 - digit) / 10)
            return numberResult<long long>(NumberProblem::OutOfRange);
        magnitude = magnitude * 10 + digit;
    }
    long long value = 0;
    if (negative) {
        // Negating 2^63 as a long long would overflow, so LLONG_MIN is set directly.
        value = magnitude == static_cast<unsigned long long>(LLONG_MAX) + 1 ? LLONG_MIN
                                                                          : -static_cast<long long>(magnitude);
    } else {
        if (magnitude > static_cast<unsigned long long>(LLONG_MAX))
            return numberResult<long long>(NumberProblem::OutOfRange);
        value = static_cast<long long>(magnitude);
    }
    if (value < min || value > max) return numberResult<long long>(NumberProblem::OutOfRange);
    return numberResult(NumberProblem::None, value);
}

RequestNumber<long long> wholeParam(const ServiceRequest& request, const char* name, long long min, long long max) {
    return wholeNumber(request.param(name), min, max);
}

RequestNumber<double> decimalParam(const ServiceRequest& request, const char* name, double min, double max) {
    const std::string text = request.param(name);
    if (text.empty()) return numberResult<double>(NumberProblem::Missing);
    const size_t dot = text.find('.');
    const std::string_view whole = std::string_view(text).substr(0, dot);
    const std::string_view fraction =
        dot == std::string::npos ? std::string_view() : std::string_view(text).substr(dot + 1);
    // The whole part's form is checked like a whole number's, its size aside.
    const bool wholeOK = !whole.empty() && wholeNumber(whole, LLONG_MIN, LLONG_MAX).problem != NumberProblem::Malformed;
    // "3." has a dot with no digits after it and is Malformed; "3" has no dot and passes.
    bool fractionOK = dot == std::string::npos || !fraction.empty();
    for (char c : fraction) fractionOK = fractionOK && isDigit(c);
    if (!wholeOK || !fractionOK) return numberResult<double>(NumberProblem::Malformed);
    double value = 0;
    // The form is already known to be valid, so a failure here or a non-finite result means the
    // magnitude is too large; that case is reported with the bounds failures.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < min ||
        value > max)
        return numberResult<double>(NumberProblem::OutOfRange);
    return numberResult(NumberProblem::None, value);
}

std::optional<Paging> pagingParams(const ServiceRequest& request, const char* pageName, const char* sizeName,
                                   long long defaultSize, long long maxSize) {
    // The lower bound accepts 0 and negatives so they fall back to defaults below, while anything
    // above kMaxPage, or malformed text, refuses the request.
    const auto page = wholeParam(request, pageName, LLONG_MIN, Paging::kMaxPage);
    const auto size = wholeParam(request, sizeName, LLONG_MIN, Paging::kMaxPage);
    if (page.refused() || size.refused()) return std::nullopt;
    Paging paging;
    paging.page = page && page.value >= 1 ? page.value : 1;
    // Example: page "0", size "500" and maxSize 50 give page 1, size 50. An absent size is
    // Missing, not refused, and takes defaultSize.
    paging.size = size && size.value >= 1 ? std::min(size.value, maxSize) : defaultSize;
    return paging;
}

ServiceReply badNumberReply(const ServiceRequest& request) { return failReply(request.path, 1, "参数错误"); }

} // namespace svc
