/*
 * Builds URL-domain errors: the code picks a fixed readable text, and the failing URL and any
 * underlying detail go into the error's info map under the platform's usual keys.
 */
#include "platform/net/URLError.h"

namespace net {

namespace {
std::string describe(long code) {
    using namespace fnd::url_error;
    switch (code) {
    case kCancelled: return "cancelled";
    case kBadURL: return "bad URL";
    case kTimedOut: return "The request timed out.";
    case kUnsupportedURL: return "unsupported URL";
    case kCannotFindHost: return "A server with the specified hostname could not be found.";
    case kCannotConnectToHost: return "Could not connect to the server.";
    case kNetworkConnectionLost: return "The network connection was lost.";
    case kNotConnectedToInternet: return "The Internet connection appears to be offline.";
    case kBadServerResponse: return "bad server response";
    case kCannotDecodeContentData: return "cannot decode raw data";
    case kCannotParseResponse: return "cannot parse response";
    case kSecureConnectionFailed: return "An SSL error has occurred and a secure connection to the server cannot be made.";
    case kServerCertificateUntrusted: return "The certificate for this server is invalid.";
    case kCannotCreateFile: return "cannot create file";
    case kCannotWriteToFile: return "cannot write to file";
    // Codes without their own text, including any new ones, share this text.
    default: return "unknown error";
    }
}
} // namespace

fnd::Error urlError(long code, const std::string& url, const std::string& detail) {
    std::map<std::string, std::string> info;
    // Both keys carry the same string; empty inputs leave their keys out entirely rather than
    // storing empty values.
    if (!url.empty()) {
        info["NSErrorFailingURLStringKey"] = url;
        info["NSErrorFailingURLKey"] = url;
    }
    // The detail is stored as plain text, not as a nested error.
    if (!detail.empty()) info["NSUnderlyingError"] = detail;
    return fnd::Error(fnd::url_error::kDomain, code, describe(code), std::move(info));
}

} // namespace net
