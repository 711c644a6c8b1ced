/*
 * Splits an absolute URL into its parts with plain string searches and percent-encodes or decodes
 * form and query text. parse() returns early on malformed input; valid is set only at the end, so
 * an early return leaves it false even with some fields filled.
 */
#include "platform/net/URLParts.h"

#include <algorithm>
#include <cctype>

namespace net {

namespace {
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Decimal digits only (the C classifiers take no plain char above 127), at
// most five of them, no more than 65535.
std::optional<int> parsePort(const std::string& text) {
    // Five digits at most means 99999 is the largest value reached, so the int cannot overflow
    // before the range check.
    if (text.size() > 5) return std::nullopt;
    int port = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        port = port * 10 + (c - '0');
    }
    if (port > 65535) return std::nullopt;
    return port;
}
} // namespace

URLParts URLParts::parse(const std::string& url) {
    URLParts u;
    auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0) return u;
    u.scheme = lower(url.substr(0, schemeEnd));
    std::string rest = url.substr(schemeEnd + 3);
    auto fragment = rest.find('#');
    if (fragment != std::string::npos) rest.resize(fragment);
    auto authorityEnd = rest.find_first_of("/?");
    std::string authority = rest.substr(0, authorityEnd);
    std::string tail = authorityEnd == std::string::npos ? "" : rest.substr(authorityEnd);
    // rfind takes the last '@', so in "a@b@host" the user info is "a@b".
    auto at = authority.rfind('@');
    if (at != std::string::npos) {
        u.userInfo = authority.substr(0, at);
        authority = authority.substr(at + 1);
    }
    std::string portText;
    if (!authority.empty() && authority[0] == '[') {
        auto close = authority.find(']');
        if (close == std::string::npos) return u;
        u.host = authority.substr(1, close - 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return u;  // nothing but a port may follow the address
            portText = authority.substr(close + 2);
        }
    } else {
        // Without brackets the last colon splits off the port: "example.com:8080" gives host
        // "example.com" and port 8080; without a colon the whole authority is the host.
        auto colon = authority.rfind(':');
        u.host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
    }
    u.host = lower(u.host);
    if (!portText.empty()) {
        const auto port = parsePort(portText);
        if (!port) return u;
        u.port = *port;
    } else {
        // A trailing colon with no digits also lands here and gets the default port.
        u.port = u.scheme == "https" ? 443 : u.scheme == "http" ? 80 : 0;
    }
    auto q = tail.find('?');
    u.path = tail.substr(0, q);
    if (q != std::string::npos) u.query = tail.substr(q + 1);
    if (u.path.empty()) u.path = "/";
    u.valid = !u.host.empty();
    return u;
}

std::string percentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High nibble then low: '/' (0x2F) becomes "%2F".
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string percentDecode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' not followed by two hex digits is copied as is: "a%zz" stays "a%zz", while
        // "a%2Fb+c" gives "a/b c".
        if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else if (text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace net
