/*
 * Parses and prints JSON through nlohmann::json without letting exceptions escape, and converts
 * values as the platform's loose accessors do. parseJSONValue scans the text's nesting with
 * jsonDepthWithin before handing it to nlohmann's non-throwing parse; parseJSON and
 * parseJSONObject build on that. The jsonTo* functions map each JSON type to text, integer, real
 * or bool, reading strings through the text* prefix readers. The keyed readers find a member
 * through member() and fall back to the caller's default when no conversion applies.
 */
#include "platform/foundation/Json.h"

#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

namespace fnd {

namespace {

// The C-locale whitespace set, tested directly, so it does not depend on the locale or on a char's
// sign.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

size_t skipSpace(std::string_view t, size_t i) {
    while (i < t.size() && isSpace(t[i])) ++i;
    return i;
}

// Converting a double at or beyond 2^63 to long long is undefined, hence the clamps; otherwise
// truncates toward zero: 3.9 gives 3, -3.9 gives -3, NaN gives 0.
long long clampToLongLong(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547758e18) return LLONG_MAX;
    if (v <= -9.2233720368547758e18) return LLONG_MIN;
    return static_cast<long long>(v);
}

} // namespace

bool jsonDepthWithin(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // A backslash skips the next character, so an escaped quote does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > maxDepth) return false;
            break;
        case ']':
        case '}':
            // Stray closers never push the count below zero; the scan checks depth only, not
            // whether the text is valid JSON.
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return true;
}

nlohmann::json parseJSONValue(std::string_view text) {
    // Checked first so the recursive parser never sees too deep text: with maxDepth 2, "[[[" fails
    // at the third bracket.
    if (!jsonDepthWithin(text)) return nlohmann::json(nlohmann::json::value_t::discarded);
    try {
        // With exceptions off a syntax error gives a discarded value; the catch turns any
        // remaining exception into the same value.
        return nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    } catch (...) {
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
}

std::optional<nlohmann::json> parseJSON(std::string_view text) {
    nlohmann::json j = parseJSONValue(text);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

nlohmann::json parseJSONObject(std::string_view text) {
    auto j = parseJSON(text);
    if (j && j->is_object()) return std::move(*j);
    // Valid JSON that is not an object, such as "[1]", also gives an empty object.
    return nlohmann::json::object();
}

std::string toJSONString(const nlohmann::json& value, int indent) {
    try {
        // ensure_ascii off writes non-ASCII as UTF-8 rather than escapes; replace swaps invalid
        // bytes for U+FFFD instead of throwing.
        return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (...) {
        return "null";
    }
}

std::string numberToString(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buf[64];
    // Whole values below 1e15 print as integers: 3.0 gives "3", and -0.0 gives "0".
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(value));
        return buf;
    }
    // Shortest text that reads back as the same number.
    for (int precision = 15; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, value);
        if (std::strtod(buf, nullptr) == value) break;
    }
    return buf;
}

// Skips leading whitespace, takes one sign and stops at the first non-digit: "  -12abc" gives -12,
// "abc" gives 0; overflow saturates.
long long textIntegerValue(std::string_view t) {
    size_t i = skipSpace(t, 0);
    bool negative = false;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) negative = t[i++] == '-';
    unsigned long long magnitude = 0;
    bool overflow = false;
    for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(t[i] - '0');
        // Checked before multiplying; once flagged, the remaining digits are still consumed but
        // not added.
        if (magnitude > (ULLONG_MAX - digit) / 10) overflow = true;
        if (!overflow) magnitude = magnitude * 10 + digit;
    }
    if (negative) {
        if (overflow || magnitude > static_cast<unsigned long long>(LLONG_MAX) + 1) return LLONG_MIN;
        // A magnitude of 2^63 under a minus sign is exactly LLONG_MIN, which cannot be formed by
        // negating a long long.
        return magnitude == static_cast<unsigned long long>(LLONG_MAX) + 1 ? LLONG_MIN
                                                                           : -static_cast<long long>(magnitude);
    }
    if (overflow || magnitude > static_cast<unsigned long long>(LLONG_MAX)) return LLONG_MAX;
    return static_cast<long long>(magnitude);
}

double textDoubleValue(std::string_view t) {
    size_t start = skipSpace(t, 0);
    size_t i = start;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t digits = 0;
    while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && t[i] >= '0' && t[i] <= '9') ++i, ++digits;
    }
    if (digits == 0) return 0;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        size_t j = i + 1;
        if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
        // An exponent counts only when a digit follows: "1e" gives 1, "1e3x" gives 1000.
        if (j < t.size() && t[j] >= '0' && t[j] <= '9') {
            while (j < t.size() && t[j] >= '0' && t[j] <= '9') ++j;
            i = j;
        }
    }
    // from_chars rejects a leading '+' but takes '-'; start indexes a real character because at
    // least one digit was found.
    if (t[start] == '+') ++start;
    double v = 0;
    const auto res = std::from_chars(t.data() + start, t.data() + i, v);
    // An out-of-range result becomes HUGE_VAL with the text's sign.
    if (res.ec == std::errc::result_out_of_range) return t[start] == '-' ? -HUGE_VAL : HUGE_VAL;
    return v;
}

// Skips whitespace, one sign and leading zeros, then the first character decides: "YES" and "007"
// give true; "0", "0.5" and "no" give false.
bool textBoolValue(std::string_view t) {
    size_t i = skipSpace(t, 0);
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    while (i < t.size() && t[i] == '0') ++i;
    if (i >= t.size()) return false;
    const char c = t[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::optional<std::string> jsonToString(const nlohmann::json& v) {
    switch (v.type()) {
    case nlohmann::json::value_t::string: return v.get_ref<const std::string&>();
    case nlohmann::json::value_t::number_integer: return std::to_string(v.get<long long>());
    case nlohmann::json::value_t::number_unsigned: return std::to_string(v.get<unsigned long long>());
    case nlohmann::json::value_t::number_float: return numberToString(v.get<double>());
    case nlohmann::json::value_t::boolean: return std::string(v.get<bool>() ? "1" : "0");
    default: return std::nullopt;
    }
}

std::optional<long long> jsonToInteger(const nlohmann::json& v) {
    switch (v.type()) {
    case nlohmann::json::value_t::number_integer: return v.get<long long>();
    case nlohmann::json::value_t::number_unsigned: {
        const auto u = v.get<unsigned long long>();
        // Unsigned values above LLONG_MAX saturate rather than wrap.
        return u > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(u);
    }
    case nlohmann::json::value_t::number_float: return clampToLongLong(v.get<double>());
    case nlohmann::json::value_t::boolean: return v.get<bool>() ? 1 : 0;
    // Strings never give nullopt: text with no leading integer gives 0.
    case nlohmann::json::value_t::string: return textIntegerValue(v.get_ref<const std::string&>());
    default: return std::nullopt;
    }
}

std::optional<double> jsonToDouble(const nlohmann::json& v) {
    switch (v.type()) {
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    // Integers above 2^53 may lose precision as double.
    case nlohmann::json::value_t::number_float: return v.get<double>();
    case nlohmann::json::value_t::boolean: return v.get<bool>() ? 1.0 : 0.0;
    case nlohmann::json::value_t::string: return textDoubleValue(v.get_ref<const std::string&>());
    default: return std::nullopt;
    }
}

std::optional<bool> jsonToBool(const nlohmann::json& v) {
    switch (v.type()) {
    case nlohmann::json::value_t::boolean: return v.get<bool>();
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    // NaN compares unequal to zero, so it reads as true.
    case nlohmann::json::value_t::number_float: return v.get<double>() != 0;
    case nlohmann::json::value_t::string: return textBoolValue(v.get_ref<const std::string&>());
    // Null, arrays, objects and discarded values give nullopt, which the keyed readers turn into
    // their default.
    default: return std::nullopt;
    }
}

namespace {
const nlohmann::json* member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}
} // namespace

// A present but unconvertible member falls back to def, while convertible ones do not: "12" read
// by jsonInteger gives 12.
std::string jsonString(const nlohmann::json& object, std::string_view key, const std::string& def) {
    const auto* v = member(object, key);
    auto r = v ? jsonToString(*v) : std::nullopt;
    return r ? *r : def;
}

long long jsonInteger(const nlohmann::json& object, std::string_view key, long long def) {
    const auto* v = member(object, key);
    auto r = v ? jsonToInteger(*v) : std::nullopt;
    return r ? *r : def;
}

double jsonDouble(const nlohmann::json& object, std::string_view key, double def) {
    const auto* v = member(object, key);
    auto r = v ? jsonToDouble(*v) : std::nullopt;
    return r ? *r : def;
}

bool jsonBool(const nlohmann::json& object, std::string_view key, bool def) {
    const auto* v = member(object, key);
    auto r = v ? jsonToBool(*v) : std::nullopt;
    return r ? *r : def;
}

// The pointer refers into object and holds only while object lives unmodified.
const nlohmann::json* jsonObject(const nlohmann::json& object, std::string_view key) {
    const auto* v = member(object, key);
    return v && v->is_object() ? v : nullptr;
}

const nlohmann::json* jsonArray(const nlohmann::json& object, std::string_view key) {
    const auto* v = member(object, key);
    return v && v->is_array() ? v : nullptr;
}

} // namespace fnd
