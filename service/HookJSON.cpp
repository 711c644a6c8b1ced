/*
 * Refuses a hook parameter with a 400 when its raw text nests too deep, checked before any parse,
 * or when the parse comes back discarded; otherwise fills `out` and answers nothing.
 */
#include "service/HookJSON.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"

namespace svc {

std::optional<ServiceReply> readHookJSON(const std::string& text, const std::string& name, nlohmann::json& out) {
    if (!fnd::jsonDepthWithin(text))
        return ServiceReply::json(
            {{"error", name + " nests deeper than " + std::to_string(fnd::kJSONMaxDepth) + " levels"}}, 400);
    out = fnd::parseJSONValue(text);
    if (out.is_discarded()) return ServiceReply::json({{"error", name + " is not JSON"}}, 400);
    return std::nullopt;
}

} // namespace svc
