/*
 * Each typed overload wraps its value in a json and passes it to the first overload. That overload
 * ignores null or discarded values, turns a null receiver into an object, leaves any other
 * non-object untouched, and otherwise sets or replaces the key.
 */
#include "Tool/Category/NSMutableDictionary/NSMutableDictionary+Extern.h"

#include <nlohmann/json.hpp>

namespace ext {

void setMutableValue(nlohmann::json& dict, const nlohmann::json& value, const std::string& key) {
    if (value.is_null() || value.is_discarded()) return;
    if (dict.is_null()) dict = nlohmann::json::object();
    if (!dict.is_object()) return;
    dict[key] = value;
}

void setMutableValue(nlohmann::json& dict, const std::optional<std::string>& value, const std::string& key) {
    // An empty optional leaves an earlier value under the key untouched.
    if (value) setMutableValue(dict, nlohmann::json(*value), key);
}

void setMutableValue(nlohmann::json& dict, const std::string& value, const std::string& key) {
    setMutableValue(dict, nlohmann::json(value), key);
}

void setMutableValue(nlohmann::json& dict, const char* value, const std::string& key) {
    // A null pointer is skipped before any json is built from it.
    if (value) setMutableValue(dict, nlohmann::json(value), key);
}

void setMutableValue(nlohmann::json& dict, int value, const std::string& key) {
    setMutableValue(dict, nlohmann::json(value), key);
}

void setMutableValue(nlohmann::json& dict, long value, const std::string& key) {
    setMutableValue(dict, nlohmann::json(value), key);
}

void setMutableValue(nlohmann::json& dict, long long value, const std::string& key) {
    setMutableValue(dict, nlohmann::json(value), key);
}

void setMutableValue(nlohmann::json& dict, double value, const std::string& key) {
    setMutableValue(dict, nlohmann::json(value), key);
}

void setMutableValue(nlohmann::json& dict, bool value, const std::string& key) {
    setMutableValue(dict, nlohmann::json(value), key);
}

} // namespace ext
