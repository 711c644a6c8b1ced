#pragma once

#include <string>
#include <vector>

namespace web::extension {

// Which header fields of a page request may reach which origin: the form the
// client hands to the engine's web process (a field of the request itself).
// Origins compare exactly: scheme, host and port, after parsing.
struct SessionScope {
    static constexpr const char* kField = "X-Harvest-Session-Scope";

    std::string origin;               // "https://host:port"
    std::vector<std::string> fields;  // names, any case

    // "origin fieldA,fieldB"
    std::string format() const;
    static SessionScope parse(const std::string& text);
    // The origin of an absolute http(s) URL ("" when it has none).
    static std::string originOf(const std::string& url);
    bool allows(const std::string& url) const { return !origin.empty() && originOf(url) == origin; }
};

} // namespace web::extension
