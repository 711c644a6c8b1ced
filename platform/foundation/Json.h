#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace fnd {

// Deepest nesting of arrays and objects that any parse accepts. Deeper text is
// malformed: whoever writes it could otherwise exhaust the stack of every
// recursive walk over the value (dump, compare, copy, mapping, logging).
constexpr size_t kJSONMaxDepth = 256;

// Whether the arrays and objects of JSON text nest at most maxDepth deep
// (brackets inside strings do not count). Stops at the first level too deep.
bool jsonDepthWithin(std::string_view text, size_t maxDepth = kJSONMaxDepth);

// Parsing that never throws: nullopt on bad or too deeply nested input.
std::optional<nlohmann::json> parseJSON(std::string_view text);
// The same as one value: a discarded value (is_discarded()) on bad or too
// deeply nested input, as nlohmann's non-throwing parse gives.
nlohmann::json parseJSONValue(std::string_view text);
// The parsed object, or an empty object when the text is not a JSON object.
nlohmann::json parseJSONObject(std::string_view text);
// Compact (indent < 0) or indented text; invalid UTF-8 is replaced, never thrown.
std::string toJSONString(const nlohmann::json& value, int indent = -1);

// The platform's value conversions, shared by preferences, settings and models.
// Each returns nullopt where the platform would give nil / no value.
//   text:    string as is; integer → its digits; real → shortest text, no ".0"
//            for whole values; bool → "1"/"0"
//   integer: number (truncated); bool → 0/1; text → its leading integer prefix
//            ("12abc" → 12, "abc" → 0)
//   real:    number; bool → 0/1; text → its leading number prefix
//   bool:    bool; number → non-zero; text → "YES"/"true"/"y" (any case) or a
//            leading non-zero number
std::optional<std::string> jsonToString(const nlohmann::json& value);
std::optional<long long> jsonToInteger(const nlohmann::json& value);
std::optional<double> jsonToDouble(const nlohmann::json& value);
std::optional<bool> jsonToBool(const nlohmann::json& value);

// Text of a number as the platform prints it: 3 → "3", 3.0 → "3", 0.1 → "0.1".
std::string numberToString(double value);
// The platform's leading-prefix reads of text (integerValue, doubleValue, boolValue).
long long textIntegerValue(std::string_view text);
double textDoubleValue(std::string_view text);
bool textBoolValue(std::string_view text);

// Tolerant reads of one key of an object (missing key, null, wrong type → def).
std::string jsonString(const nlohmann::json& object, std::string_view key, const std::string& def = {});
long long jsonInteger(const nlohmann::json& object, std::string_view key, long long def = 0);
double jsonDouble(const nlohmann::json& object, std::string_view key, double def = 0);
bool jsonBool(const nlohmann::json& object, std::string_view key, bool def = false);
// The member when it exists and is an object/array, else nullptr.
const nlohmann::json* jsonObject(const nlohmann::json& object, std::string_view key);
const nlohmann::json* jsonArray(const nlohmann::json& object, std::string_view key);

} // namespace fnd
