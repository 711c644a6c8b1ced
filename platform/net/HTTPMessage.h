#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

// Header fields in insertion order; names compare without case.
class HTTPHeaders {
public:
    using Field = std::pair<std::string, std::string>;

    // Replaces the first field of that name in place (dropping later ones), else appends.
    void set(const std::string& name, const std::string& value);
    // Appends another field of that name (Set-Cookie).
    void add(const std::string& name, const std::string& value);
    void remove(const std::string& name);
    bool has(const std::string& name) const;
    // The first value, or empty.
    std::string value(const std::string& name) const;
    std::optional<std::string> find(const std::string& name) const;
    std::vector<std::string> values(const std::string& name) const;

    const std::vector<Field>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }
    size_t size() const { return fields_.size(); }

    static bool sameName(std::string_view a, std::string_view b);

private:
    std::vector<Field> fields_;
};

// Header fields meant for some origins only (a session). A request with a scope
// never lets the transport follow redirects on its own: the client follows them
// (same limits) and, from the first hop `allows` refuses on, sends none of these
// fields and, when "Cookie" is among them, no cookie at all.
struct HeaderScope {
    std::vector<std::string> fields;  // names, compared without case
    // Asked for every hop, the first one included, on whatever thread runs the
    // hop: it must be thread-safe. None refuses every hop.
    std::function<bool(const std::string& url)> allows;

    bool covers(const std::string& name) const;
};

struct HTTPRequest {
    std::string method = "GET";
    std::string url;
    HTTPHeaders headers;
    std::string body;
    // Seconds without progress before the request fails with a time-out; 0 takes
    // the configured default (20 s).
    double timeout = 0;
    // Send the shared store's cookies and store the cookies the reply sets.
    bool handleCookies = true;
    // Fields that go only where the scope allows; none: every field to every hop.
    std::shared_ptr<const HeaderScope> scope;
};

struct HTTPResponse {
    long statusCode = 0;
    std::string mimeType;  // lower case, without parameters
    std::string charset;   // lower case, empty when not named
    HTTPHeaders headers;
    std::string body;
    // The request's URL as first built (before redirects).
    std::string url;
    // Where redirects ended.
    std::string finalURL;

    // The file name the server suggests (Content-Disposition, else the URL's last
    // path component), reduced to a safe last path component.
    std::string suggestedFilename() const;
    // Fills mimeType and charset from a Content-Type value.
    void setContentType(const std::string& contentType);
};

// "a=1&b=x%20y" from ordered name/value pairs.
std::string formURLEncode(const std::vector<std::pair<std::string, std::string>>& params);
// Reduces a name to one safe path component: no directories, no "..", no control characters.
std::string safeFileName(const std::string& name);

} // namespace net
