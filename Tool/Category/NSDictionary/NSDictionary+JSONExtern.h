#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// Getters that tolerate values of the wrong type; a receiver that is not an
// object has no values.
namespace ext {

// A string unchanged; a number (or boolean) as "%lf"; anything else "".
std::string stringForKey(const nlohmann::json& dict, const std::string& key);
std::string stringDoubleValueForKey(const nlohmann::json& dict, const std::string& key);
// A string unchanged; a number as "%lld" of its 64-bit integer value; else "".
std::string stringIntForKey(const nlohmann::json& dict, const std::string& key);
// A string unchanged; a number as "%.2f" of its single-precision value; else "".
std::string stringFloatForKey(const nlohmann::json& dict, const std::string& key);
// The value when it is an object / an array, else none.
std::optional<nlohmann::json> dictionaryForKey(const nlohmann::json& dict, const std::string& key);
std::optional<nlohmann::json> arrayForKey(const nlohmann::json& dict, const std::string& key);

} // namespace ext
