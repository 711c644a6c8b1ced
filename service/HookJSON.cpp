#include "service/HookJSON.h"

#include <nlohmann/json.hpp>

namespace svc {

bool nestsDeeperThan(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            if (++depth > limit) return true;
            break;
        case ']':
        case '}':
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return false;
}

std::optional<ServiceReply> readHookJSON(const std::string& text, const std::string& name, nlohmann::json& out) {
    if (nestsDeeperThan(text))
        return ServiceReply::json(
            {{"error", name + " nests deeper than " + std::to_string(kMaxJSONNesting) + " levels"}}, 400);
    out = nlohmann::json::parse(text, nullptr, false);
    if (out.is_discarded()) return ServiceReply::json({{"error", name + " is not JSON"}}, 400);
    return std::nullopt;
}

} // namespace svc
