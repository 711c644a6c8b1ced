/*
 * Lenient reads of a single key of a JSON object. valueFor finds the member and yields null when
 * the receiver is not an object or the key is missing. textOrNumber returns a string as it is,
 * formats a number or boolean with the lambda each getter passes, and gives "" otherwise. asDouble
 * and asInt64 count booleans as 1 or 0, and printed writes one value with a printf format. The
 * object and array getters return a copy of the member.
 */
#include "Tool/Category/NSDictionary/NSDictionary+JSONExtern.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include <nlohmann/json.hpp>

namespace ext {

namespace {

const nlohmann::json* valueFor(const nlohmann::json& dict, const std::string& key) {
    if (!dict.is_object()) return nullptr;
    auto it = dict.find(key);
    return it == dict.end() ? nullptr : &*it;
}

// Booleans are numbers on the platform.
bool isNumber(const nlohmann::json* v) { return v && (v->is_number() || v->is_boolean()); }

double asDouble(const nlohmann::json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    return v.get<double>();
}

long long asInt64(const nlohmann::json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v.get<long long>();
    if (v.is_number_unsigned()) {
        const auto u = v.get<unsigned long long>();
        // An unsigned value above the long long maximum clamps to that maximum instead of wrapping
        // to a negative number.
        return u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                   ? std::numeric_limits<long long>::max()
                   : static_cast<long long>(u);
    }
    const double d = v.get<double>();
    if (std::isnan(d)) return 0;
    // Limits of ±9.2e18 keep the cast below long long's range of about 9.22e18, so 1e19 gives the
    // maximum. NaN was already mapped to 0.
    if (d >= 9.2e18) return std::numeric_limits<long long>::max();
    if (d <= -9.2e18) return std::numeric_limits<long long>::min();
    return static_cast<long long>(d);
}

template <class Format>
std::string textOrNumber(const nlohmann::json& dict, const std::string& key, Format format) {
    const nlohmann::json* v = valueFor(dict, key);
    if (v && v->is_string()) return v->get<std::string>();
    if (isNumber(v)) return format(*v);
    return "";
}

std::string printed(const char* fmt, auto value) {
    // "%lf" of the largest double is about 317 characters, so any finite value fits.
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

} // namespace

std::string stringForKey(const nlohmann::json& dict, const std::string& key) {
    return textOrNumber(dict, key, [](const nlohmann::json& v) { return printed("%lf", asDouble(v)); });
}

std::string stringDoubleValueForKey(const nlohmann::json& dict, const std::string& key) {
    // Gives the same result as stringForKey.
    return stringForKey(dict, key);
}

std::string stringIntForKey(const nlohmann::json& dict, const std::string& key) {
    return textOrNumber(dict, key, [](const nlohmann::json& v) { return printed("%lld", asInt64(v)); });
}

std::string stringFloatForKey(const nlohmann::json& dict, const std::string& key) {
    return textOrNumber(dict, key, [](const nlohmann::json& v) {
        const double d = asDouble(v);
        // Out of float's range the platform's value is infinite.
        const float f = std::fabs(d) > std::numeric_limits<float>::max()
                            ? std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(d > 0 ? 1 : -1))
                            : static_cast<float>(d);
        return printed("%.2f", static_cast<double>(f));
    });
}

std::optional<nlohmann::json> dictionaryForKey(const nlohmann::json& dict, const std::string& key) {
    const nlohmann::json* v = valueFor(dict, key);
    if (v && v->is_object()) return *v;
    return std::nullopt;
}

std::optional<nlohmann::json> arrayForKey(const nlohmann::json& dict, const std::string& key) {
    const nlohmann::json* v = valueFor(dict, key);
    if (v && v->is_array()) return *v;
    return std::nullopt;
}

} // namespace ext
