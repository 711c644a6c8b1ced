#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "service/ServiceRequest.h"

namespace svc {

// Arrays and objects nested deeper than this are refused: serving or copying
// such a value recurses once per level.
constexpr int kMaxJSONNesting = 256;

// Whether arrays and objects in the text nest deeper than `limit`; strings
// are skipped, so brackets inside them do not count. Reads the text once,
// without recursion.
bool nestsDeeperThan(std::string_view text, int limit = kMaxJSONNesting);

// The JSON a test hook was given in parameter `name`: fills `out` and answers
// nothing, or answers the 400 that refuses text that is not JSON or nests too deep.
std::optional<ServiceReply> readHookJSON(const std::string& text, const std::string& name, nlohmann::json& out);

} // namespace svc
