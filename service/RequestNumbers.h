#pragma once

#include <optional>
#include <string_view>

#include "service/ServiceRequest.h"

// Every number a request carries is read here, once, with its bounds: an
// endpoint gets a value inside them or the reason there is none, never an
// overflow, a throw or a prefix read ("12abc" as 12).
namespace svc {

enum class NumberProblem { None, Missing, Malformed, OutOfRange };

template <class T>
struct RequestNumber {
    NumberProblem problem = NumberProblem::Missing;
    T value{};
    explicit operator bool() const { return problem == NumberProblem::None; }
    // Sent, but no number inside the bounds.
    bool refused() const { return problem == NumberProblem::Malformed || problem == NumberProblem::OutOfRange; }
    T valueOr(T fallback) const { return problem == NumberProblem::None ? value : fallback; }
};

// Plain decimal: an optional "-", then digits (leading zeros allowed); no
// blanks, "+", point, exponent or other digits. Outside [min, max], or beyond
// 64 bits, it is OutOfRange; empty text is Missing.
RequestNumber<long long> wholeNumber(std::string_view text, long long min, long long max);
// The parameter's first value; absent or empty is Missing.
RequestNumber<long long> wholeParam(const ServiceRequest& request, const char* name, long long min, long long max);
// As wholeNumber, with an optional fraction ("0.25", "3").
RequestNumber<double> decimalParam(const ServiceRequest& request, const char* name, double min, double max);

// A page of a list, counted from 1.
struct Paging {
    // Both bounds keep (page - 1) * size far inside a long long.
    static constexpr long long kMaxPage = 1'000'000;
    long long page = 1;
    long long size = 1;
    long long first() const { return (page - 1) * size; }
    long long pageCount(long long total) const { return (total + size - 1) / size; }
};
// The page and its size: whole numbers up to Paging::kMaxPage. Missing or
// below 1 they are 1 and `defaultSize` (a client asks for page 0 meaning the
// first); a size above `maxSize` is `maxSize`. None for anything else: the
// endpoint refuses the request.
std::optional<Paging> pagingParams(const ServiceRequest& request, const char* pageName, const char* sizeName,
                                   long long defaultSize, long long maxSize);

// The refusal of a list or form whose number is malformed or out of range, in
// the path's envelope: code 1, "参数错误".
ServiceReply badNumberReply(const ServiceRequest& request);

} // namespace svc
