/*
 * Decides whether a URL is on the configured API host and uses that to keep header fields off
 * other hosts. isOnAPIHost screens the raw authority text first, then compares the parsed scheme,
 * host and port with the parsed API base. serviceCheck holds the parsed base in a closure.
 * limitToServiceHost either strips the fields from a request bound elsewhere or attaches a
 * HeaderScope built from the fields and that closure.
 */
#include "core/network/QVMHostCheck.h"

#include <memory>

#include "core/network/QVMConfig.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/URLParts.h"

namespace {

// Characters that parsers read differently in an authority (a backslash ends
// it for a web engine, a percent escape or blank may be decoded or dropped),
// or that mark user info.
bool isPlainAuthority(const std::string& authority) {
    if (authority.empty()) return false;
    for (unsigned char c : authority)
        if (c <= 0x20 || c >= 0x7F || c == '\\' || c == '@' || c == '%') return false;
    return true;
}

bool isWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

} // namespace

namespace {

bool isOnAPIHost(const std::string& url, const net::URLParts& api) {
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return false;
    const size_t start = schemeEnd + 3;
    // With no path, query or fragment, end is npos and the authority runs to the end of the
    // string.
    const size_t end = url.find_first_of("/?#", start);
    if (!isPlainAuthority(url.substr(start, end == std::string::npos ? std::string::npos : end - start))) return false;
    const net::URLParts page = net::URLParts::parse(url);
    // An invalid API base makes every URL fail.
    if (!page.valid || !api.valid || page.userInfo || !isWebScheme(page.scheme)) return false;
    return page.scheme == api.scheme && page.host == api.host && page.port == api.port;
}

} // namespace

bool QVMHostCheck::isServiceURL(const std::string& url) { return isServiceURL(url, QVMConfig::apiBase()); }

bool QVMHostCheck::isServiceURL(const std::string& url, const std::string& apiBase) {
    return isOnAPIHost(url, net::URLParts::parse(apiBase));
}

// The base is parsed once: a check is asked for every hop of a request.
QVMHostCheck::Check QVMHostCheck::serviceCheck() {
    return [api = net::URLParts::parse(QVMConfig::apiBase())](const std::string& url) { return isOnAPIHost(url, api); };
}

const std::vector<std::string>& QVMHostCheck::sessionFields() {
    static const std::vector<std::string> fields = {
        "accessToken", "passportId", "userName",       "mobile", "mobleno", "purse",
        "purseid",     "pursesign",  "pursetimestamp", "abc",    "Cookie",
    };
    return fields;
}

void QVMHostCheck::limitToServiceHost(net::HTTPRequest& request, const std::vector<std::string>& fields) {
    Check check = serviceCheck();
    if (!check(request.url)) {
        // A request for another host keeps none of the fields and gets no scope.
        for (const auto& field : fields) request.headers.remove(field);
        return;
    }
    // The check is moved into the scope and applied to each redirect hop.
    request.scope = std::make_shared<const net::HeaderScope>(net::HeaderScope{fields, std::move(check)});
}

void QVMHostCheck::limitHeadersToServiceHost(net::HTTPRequest& request) {
    std::vector<std::string> fields;
    for (const auto& field : request.headers.fields()) fields.push_back(field.first);
    // Cookie is scoped even when the request carries no such field yet.
    fields.emplace_back("Cookie");
    limitToServiceHost(request, fields);
}
