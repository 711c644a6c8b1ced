#pragma once

#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "service/ServiceRequest.h"

namespace svc {

// The JSON a test hook was given in parameter `name`: fills `out` and answers
// nothing, or answers the 400 that refuses text that is not JSON or nests deeper
// than fnd::kJSONMaxDepth (serving or copying such a value recurses once per level).
std::optional<ServiceReply> readHookJSON(const std::string& text, const std::string& name, nlohmann::json& out);

} // namespace svc
