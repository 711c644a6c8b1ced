#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Tool/Category/NSString/NSString+UrlEncode.h"

// Percent-encoding and query strings beside URLEncodedString and
// urlDecodeUsingEncoding. Encoders keep only A-Z a-z 0-9 "-" "." "_" "~"
// unless they say otherwise; decoders leave "+" alone unless they say otherwise.
namespace ext {

// The text's bytes in the encoding, percent-encoded; none when the text has
// characters the encoding cannot hold.
std::optional<std::string> URLEncodedString(const std::string& text, StringEncoding encoding);
// In ISO Latin-1; none for text outside that character set.
std::optional<std::string> URLGBKEncodedString(const std::string& text);
std::string URLCFEncodedString(const std::string& text);
std::optional<std::string> URLDecodedString(const std::string& text);

// Pairs of the query between the first "?" and the next "?" (or the end), not
// decoded; a later key overrides an earlier one. Empty when there is no "?".
std::map<std::string, std::string> decodeURLString(const std::string& url);
// The pairs of a query again, each value percent-encoded; pieces without "="
// are dropped.
std::string encodeParam(const std::string& query);
// The base followed by "key=value" pairs in the order given, the first joined
// by "?" when the base has none, the rest by "&". With `encode`, values are
// percent-encoded keeping "'" and "%" as they are; keys never are.
std::string URLWithBaseString(const std::string& base, const std::vector<std::pair<std::string, std::string>>& parameters,
                              bool encode);

std::string urlEncode(const std::string& text);
std::optional<std::string> urlEncodeUsingEncoding(const std::string& text, StringEncoding encoding);
std::optional<std::string> urlDecode(const std::string& text);
// "a=1&b=2" as a dictionary; values are percent-decoded in UTF-8. Pieces
// without "=" and values that do not decode to text are left out.
std::map<std::string, std::string> dictionaryFromURLParameters(const std::string& text);
std::string encodeToPercentEscapeString(const std::string& text);
// "+" becomes a blank, then percent-decoding in UTF-8.
std::optional<std::string> decodeFromPercentEscapeString(const std::string& text);
// Every backslash followed by "n" becomes a line break.
std::string getTipsValue(const std::string& text);

} // namespace ext
