#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

// The nil-safe setter every request's parameters are filled with: a missing
// value leaves the dictionary as it was (an earlier value of the key stays).
// A null receiver becomes an object on the first value; other non-objects
// are left alone.
namespace ext {

void setMutableValue(nlohmann::json& dict, const nlohmann::json& value, const std::string& key); // null: none
void setMutableValue(nlohmann::json& dict, const std::optional<std::string>& value, const std::string& key);
void setMutableValue(nlohmann::json& dict, const std::string& value, const std::string& key);
void setMutableValue(nlohmann::json& dict, const char* value, const std::string& key); // nullptr: none
void setMutableValue(nlohmann::json& dict, int value, const std::string& key);
void setMutableValue(nlohmann::json& dict, long value, const std::string& key);
void setMutableValue(nlohmann::json& dict, long long value, const std::string& key);
void setMutableValue(nlohmann::json& dict, double value, const std::string& key);
void setMutableValue(nlohmann::json& dict, bool value, const std::string& key);

} // namespace ext
