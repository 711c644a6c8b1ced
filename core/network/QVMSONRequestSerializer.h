#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/net/CookieStore.h"
#include "platform/net/HTTPMessage.h"

namespace net {
class MultipartForm;
}

// Builds every request of the network client: form parameters (query for GET,
// HEAD and DELETE, an urlencoded body otherwise), the device and session
// headers, and the four purse cookies of a logged-in user. Safe to use from
// any thread: the home page builds its requests on a worker.
class QVMSONRequestSerializer {
public:
    // Parameters: an object (or null for none); values are sent as their text,
    // numbers in decimal, true as "1".
    using Params = nlohmann::json;
    using BodyBlock = std::function<void(net::MultipartForm&)>;
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // The analytics upload mode of one request: the body is the raw line. It
    // travels with its request, so a request built on another thread at the
    // same moment is never sent in upload mode.
    struct UploadDot {
        std::optional<std::string> contentStr;
    };

    static constexpr const char* kUploadContentType = "application/ocet-stream"; // the service expects this spelling
    static constexpr double kDefaultTimeout = 20.0;

    QVMSONRequestSerializer();

    // Fields sent with every request; a field set here keeps its value over a
    // device header of the same name. None removes the field.
    void setValue(const std::optional<std::string>& value, const std::string& field);
    net::HTTPHeaders HTTPRequestHeaders() const;

    double timeoutInterval() const;
    void setTimeoutInterval(double seconds);

    // The request with headers and parameters, plus the purse cookies when a user
    // id is stored; the session fields go only to the API host, on every hop.
    net::HTTPRequest requestWithMethod(const std::string& method, const std::string& url, const Params& params,
                                       const UploadDot* upload = nullptr) const;
    // A multipart POST: the parameters become text parts ahead of what the block appends.
    net::HTTPRequest multipartFormRequestWithMethod(const std::string& method, const std::string& url,
                                                    const Params& params, const BodyBlock& block) const;
    // Default fields, parameters, the device headers (a field already present
    // keeps its value) and the upload mode.
    net::HTTPRequest requestBySerializingRequest(net::HTTPRequest request, const Params& params,
                                                 const UploadDot* upload = nullptr) const;

    // The given fields with every device header laid over them.
    static net::HTTPHeaders addRequestHeader(const net::HTTPHeaders& fields);
    // Adds the purse cookies to the request's "Cookie" field when all four are set.
    static void storeCookies(net::HTTPRequest& request);
    // "PURSE", "purseid", "pursesign", "pursetimestamp" in that order; none
    // when any of the four values is unset.
    static std::optional<std::vector<net::Cookie>> getCookies();
    // "name=value; name=value".
    static std::string cookieHeaderValue(const std::vector<net::Cookie>& cookies);
    // Home directory + "Documents" + "recoder".
    static std::string filePath();

    // Form pairs of the parameters: keys in ascending order, nested objects as
    // "key[sub]", arrays as "key[]".
    static Pairs queryPairs(const Params& params);
    static bool encodesParametersInURI(const std::string& method);

private:
    mutable std::mutex mutex_;
    net::HTTPHeaders headers_;
    double timeout_ = kDefaultTimeout;
};
