/*
 * Turns request data into name/value pairs and reads it back: form text is split and
 * percent-decoded, and params, headers and cookies are found by a linear scan that returns the
 * first match, or "" when none matches. Header names are compared through HTTPHeaders::sameName.
 * The request can be rendered as JSON, and replies are built as JSON or text.
 */
#include "service/ServiceRequest.h"

#include <nlohmann/json.hpp>

#include "platform/net/HTTPMessage.h"
#include "platform/net/URLParts.h"

namespace svc {

namespace {
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

nlohmann::json pairsToJSON(const ServiceRequest::Pairs& pairs) {
    auto out = nlohmann::json::array();
    for (const auto& [k, v] : pairs) out.push_back({k, v});
    return out;
}
} // namespace

// Splits on '&' before decoding, so an encoded "%26" stays inside its value. Empty parts are
// skipped, and a part without '=' gets the value "": "a=1&&b" appends ("a","1") and ("b","").
void appendFormPairs(const std::string& text, ServiceRequest::Pairs& out) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t amp = text.find('&', pos);
        std::string part = text.substr(pos, amp == std::string::npos ? std::string::npos : amp - pos);
        if (!part.empty()) {
            auto eq = part.find('=');
            out.emplace_back(net::percentDecode(part.substr(0, eq)),
                             eq == std::string::npos ? "" : net::percentDecode(part.substr(eq + 1)));
        }
        if (amp == std::string::npos) break;
        pos = amp + 1;
    }
}

bool ServiceRequest::hasParam(const std::string& name) const {
    for (const auto& [k, v] : params)
        if (k == name) return true;
    return false;
}

// An absent name and an empty value both give "", so hasParam tells them apart.
std::string ServiceRequest::param(const std::string& name) const {
    for (const auto& [k, v] : params)
        if (k == name) return v;
    return {};
}

bool ServiceRequest::hasHeader(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (net::HTTPHeaders::sameName(k, name)) return true;
    return false;
}

std::string ServiceRequest::header(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (net::HTTPHeaders::sameName(k, name)) return v;
    return {};
}

// Looks through every Cookie header in order. Names and values are trimmed of spaces and tabs, and
// a part without '=' is skipped.
std::string ServiceRequest::cookie(const std::string& name) const {
    for (const auto& [k, line] : headers) {
        if (!net::HTTPHeaders::sameName(k, "Cookie")) continue;
        size_t pos = 0;
        // Using "<=" lets a trailing empty part after a final ';' be examined before the loop
        // breaks.
        while (pos <= line.size()) {
            size_t semi = line.find(';', pos);
            std::string part = line.substr(pos, semi == std::string::npos ? std::string::npos : semi - pos);
            auto eq = part.find('=');
            if (eq != std::string::npos && trim(part.substr(0, eq)) == name) return trim(part.substr(eq + 1));
            if (semi == std::string::npos) break;
            pos = semi + 1;
        }
    }
    return {};
}

nlohmann::json ServiceRequest::toJSON() const {
    auto fileList = nlohmann::json::array();
    // Files are listed by size only; their content is left out.
    for (const auto& f : files)
        fileList.push_back({{"name", f.name}, {"fileName", f.fileName}, {"contentType", f.contentType},
                            {"size", f.content.size()}});
    return {{"method", method},   {"path", path}, {"query", query},     {"headers", pairsToJSON(headers)},
            {"params", pairsToJSON(params)}, {"files", fileList}, {"body", body}, {"time", time}};
}

ServiceReply ServiceReply::json(const nlohmann::json& value, int status) {
    ServiceReply r;
    r.status = status;
    // Invalid UTF-8 is replaced rather than making dump throw.
    r.body = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return r;
}

ServiceReply ServiceReply::text(const std::string& body, const std::string& contentType, int status) {
    ServiceReply r;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

} // namespace svc
