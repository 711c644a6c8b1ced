#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Error.h"
#include "platform/net/HTTPMessage.h"

// Reads every reply of the network client. It validates status and content
// type, then parses tolerantly: control and format characters are removed,
// the reply's character set is honoured with a GB18030 fall-back, and text
// that is not JSON comes back as a string instead of failing. Only an object
// or an array counts as JSON; a bare scalar is text.
class QVMSONResponseSerializer {
public:
    // The HTTP client's response-serialization errors (-1011 status, -1016 content).
    static constexpr const char* kErrorDomain = "com.qvm.QVMHarvest.serialization.response";
    static constexpr const char* kFailingURLKey = "NSErrorFailingURLKey";
    static constexpr const char* kStatusCodeKey = "statusCode";
    static constexpr const char* kMIMETypeKey = "MIMEType";
    static constexpr const char* kBodyKey = "responseData";
    static constexpr const char* kFailureReasonKey = "NSLocalizedFailureReason";
    static constexpr const char* kUnderlyingDomainKey = "NSUnderlyingErrorDomain";
    static constexpr const char* kUnderlyingCodeKey = "NSUnderlyingErrorCode";

    QVMSONResponseSerializer();

    const std::set<std::string>& acceptableContentTypes() const { return contentTypes_; }
    void setAcceptableContentTypes(std::set<std::string> types) { contentTypes_ = std::move(types); }
    static bool isAcceptableStatusCode(long code) { return code >= 200 && code <= 299; }

    // False when the status or the content type is not acceptable; the error
    // is set only where the standard validation sets one (a refused content
    // type with an empty body fails without error).
    bool validateResponse(const net::HTTPResponse& response, std::optional<fnd::Error>* error) const;
    // An object, an array, a string, or null for nothing. Whatever error the
    // validation left comes back beside the result.
    nlohmann::json responseObjectForResponse(const net::HTTPResponse& response,
                                             std::optional<fnd::Error>* error) const;

    // Without any character of the categories Cc and Cf (tab, line feed and
    // carriage return among them).
    static std::string stringByRemovingControlCharacters(std::string_view text);
    // The body as UTF-8 text in the named character set ("" for UTF-8); none
    // when it does not decode.
    static std::optional<std::string> decode(std::string_view bytes, const std::string& charset);
    // Whether the platform knows the character set by that name.
    static bool isKnownCharset(const std::string& charset);
    // The platform's short text for a status code ("not found").
    static std::string localizedStringForStatusCode(long code);

private:
    std::set<std::string> contentTypes_;
};

// Header accessors of a reply ("Connection", "Content-Length", "Content-Type").
namespace ext {
std::string connection(const net::HTTPHeaders& headers);
double contentLength(const net::HTTPHeaders& headers);
std::string contentType(const net::HTTPHeaders& headers);
} // namespace ext
