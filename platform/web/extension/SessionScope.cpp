#include "platform/web/extension/SessionScope.h"

#include <algorithm>
#include <cctype>

namespace web::extension {

namespace {
// Bytes go through unsigned char because std::tolower is undefined for negative char values, which
// non-ASCII bytes have where char is signed.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
} // namespace

std::string SessionScope::format() const {
    std::string out = origin + " ";
    for (size_t i = 0; i < fields.size(); ++i) out += (i ? "," : "") + fields[i];
    return out;
}

SessionScope SessionScope::parse(const std::string& text) {
    SessionScope scope;
    const auto space = text.find(' ');
    scope.origin = text.substr(0, space);
    if (space == std::string::npos) return scope;
    std::string rest = text.substr(space + 1);
    size_t start = 0;
    // Empty names are dropped, so "A,,B" or "A,B," gives just A and B; text without a space gives
    // no fields at all.
    while (start <= rest.size()) {
        const auto comma = rest.find(',', start);
        std::string name = rest.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!name.empty()) scope.fields.push_back(name);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return scope;
}

std::string SessionScope::originOf(const std::string& url) {
    const auto colon = url.find("://");
    if (colon == std::string::npos) return {};
    const std::string scheme = lower(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") return {};
    const size_t hostStart = colon + 3;
    size_t end = url.find_first_of("/?#", hostStart);
    if (end == std::string::npos) end = url.size();
    std::string authority = url.substr(hostStart, end - hostStart);
    // No user information: "a@b" would name host b.
    if (authority.find('@') != std::string::npos || authority.empty()) return {};
    std::string host = authority;
    std::string port;
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return {};
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return {};
            port = authority.substr(close + 2);
        }
    } else if (const auto c = authority.rfind(':'); c != std::string::npos) {
        host = authority.substr(0, c);
        port = authority.substr(c + 1);
    }
    if (host.empty()) return {};
    if (port.size() > 5) return {};
    for (char ch : port)
        if (!std::isdigit(static_cast<unsigned char>(ch))) return {};
    if (port.empty()) port = scheme == "https" ? "443" : "80";
    return scheme + "://" + lower(host) + ":" + std::to_string(std::stoi(port));
}

} // namespace web::extension
