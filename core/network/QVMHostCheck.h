#pragma once

#include <functional>
#include <string>
#include <vector>

namespace net {
struct HTTPRequest;
}

// The one answer to "is this address the API host?" for everything that
// decides where the session goes: the network client's session headers, both
// H5 hosts and their bridge, the QR scanner and the image loader's cookies.
// Hosts are compared parsed, never as substrings.
struct QVMHostCheck {
    using Check = std::function<bool(const std::string& url)>;

    // An http(s) address on exactly the API base's scheme, host and port, with
    // no user info and no backslash, percent sign, blank, control or non-ASCII
    // character in its authority.
    static bool isServiceURL(const std::string& url);
    static bool isServiceURL(const std::string& url, const std::string& apiBase);
    // isServiceURL against the API base of this moment; pure, so any thread may call it.
    static Check serviceCheck();

    // The header fields that carry the session: tokens, user, phone, purse
    // values, the service's own header and the cookies.
    static const std::vector<std::string>& sessionFields();
    // Keeps `fields` on the API host: removed when the request is for another
    // address, else scoped so that no redirect carries them to another origin.
    static void limitToServiceHost(net::HTTPRequest& request, const std::vector<std::string>& fields);
    static void limitToServiceHost(net::HTTPRequest& request) { limitToServiceHost(request, sessionFields()); }
    // The same for every header field the request carries so far (the H5 hosts'
    // fields, which pages of other hosts never get).
    static void limitHeadersToServiceHost(net::HTTPRequest& request);
};
