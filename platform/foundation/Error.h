#pragma once

#include <map>
#include <string>

namespace fnd {

// A failure as a value: domain, code, description and user info.
struct Error {
    std::string domain;
    long code = 0;
    std::string description;
    std::map<std::string, std::string> userInfo;

    Error() = default;
    Error(std::string d, long c, std::string desc = {}, std::map<std::string, std::string> info = {})
        : domain(std::move(d)), code(c), description(std::move(desc)), userInfo(std::move(info)) {}

    // The platform's localizedDescription: the description, else a generic text.
    std::string localizedDescription() const;
};

// The platform's URL-loading error codes.
namespace url_error {
inline constexpr const char* kDomain = "NSURLErrorDomain";
inline constexpr long kUnknown = -1;
inline constexpr long kCancelled = -999;
inline constexpr long kBadURL = -1000;
inline constexpr long kTimedOut = -1001;
inline constexpr long kUnsupportedURL = -1002;
inline constexpr long kCannotFindHost = -1003;
inline constexpr long kCannotConnectToHost = -1004;
inline constexpr long kNetworkConnectionLost = -1005;
inline constexpr long kNotConnectedToInternet = -1009;
inline constexpr long kBadServerResponse = -1011;
inline constexpr long kCannotDecodeContentData = -1016;
inline constexpr long kCannotParseResponse = -1017;
inline constexpr long kSecureConnectionFailed = -1200;
inline constexpr long kServerCertificateUntrusted = -1202;
inline constexpr long kCannotCreateFile = -3000;
inline constexpr long kCannotWriteToFile = -3003;
} // namespace url_error

} // namespace fnd
