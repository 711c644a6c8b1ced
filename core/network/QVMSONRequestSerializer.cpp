/*
 * Turns a method, URL and JSON parameters into a ready HTTP request. requestWithMethod sets the
 * timeout and hands the request to requestBySerializingRequest, which adds the default fields, the
 * form encoding and the device headers. It then adds the purse cookies when a user id is stored,
 * and passes the finished request to the host check last. The multipart variant starts from that
 * result and replaces its body and content type. The default fields and the timeout are the only
 * shared state and are read and written under one mutex; the static helpers read the shared user,
 * device and clock directly.
 */
#include "core/network/QVMSONRequestSerializer.h"

#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "core/network/QVMHostCheck.h"
#include "core/network/UIDevice+UserAgent.h"
#include "core/session/QVMUser.h"
#include "platform/device/Device.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/MultipartForm.h"
#include "platform/net/URLParts.h"

namespace {

// Seconds added to the current clock time for each purse cookie's expiry: a cookie made at time t
// expires at t + 3600.
constexpr double kPurseCookieLifetime = 3600;

bool hasText(const std::optional<std::string>& v) { return v && !v->empty(); }

// Flattens one value into form pairs by recursion: {"a":{"b":1,"c":[2,3]}} yields a[b]=1,
// a[c][]=2, a[c][]=3. Only the top-level call passes an empty key, so top-level members keep their
// bare names.
void appendPairs(const std::string& key, const nlohmann::json& value, QVMSONRequestSerializer::Pairs& out) {
    if (value.is_object()) {
        for (const auto& [sub, v] : value.items())
            appendPairs(key.empty() ? sub : std::string(key).append("[").append(sub).append("]"), v, out);
    } else if (value.is_array()) {
        for (const auto& v : value) appendPairs(key + "[]", v, out);
    } else if (value.is_null()) {
        // Null is kept as the key with an empty value, not dropped.
        out.emplace_back(key, std::string());
    } else {
        // Scalars go through the shared JSON-to-text conversion; when it yields none the value is
        // sent empty.
        out.emplace_back(key, fnd::jsonToString(value).value_or(std::string()));
    }
}

// The form serializer's own fields: language and a user agent naming the app and device.
net::HTTPHeaders defaultHeaders() {
    net::HTTPHeaders h;
    h.set("Accept-Language", "zh-Hans-CN;q=1");
    auto bundle = fnd::Bundle::mainBundle();
    auto device = dev::Device::current();
    std::string name = bundle->objectForInfoDictionaryKey("CFBundleExecutable");
    // Fallback name when the bundle has no executable name, so the agent never starts with a
    // slash.
    if (name.empty()) name = "harvest";
    std::string agent = name;
    agent.append("/").append(bundle->shortVersionString()).append(" (").append(device->model());
    agent.append("; ").append(device->systemName()).append(" ").append(device->systemVersion()).append("; Scale/2.00)");
    h.set("User-Agent", agent);
    return h;
}

} // namespace

QVMSONRequestSerializer::QVMSONRequestSerializer() : headers_(defaultHeaders()) {}

void QVMSONRequestSerializer::setValue(const std::optional<std::string>& value, const std::string& field) {
    std::lock_guard lock(mutex_);
    // Setting replaces any earlier value of the field; with no value the field is removed from
    // later requests.
    if (value) headers_.set(field, *value);
    else headers_.remove(field);
}

net::HTTPHeaders QVMSONRequestSerializer::HTTPRequestHeaders() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers can iterate it without holding the lock.
    return headers_;
}

double QVMSONRequestSerializer::timeoutInterval() const {
    std::lock_guard lock(mutex_);
    return timeout_;
}

void QVMSONRequestSerializer::setTimeoutInterval(double seconds) {
    std::lock_guard lock(mutex_);
    timeout_ = seconds;
}

bool QVMSONRequestSerializer::encodesParametersInURI(const std::string& method) {
    // Only these three methods put parameters in the query; every other method, POST included,
    // gets a form body.
    return method == "GET" || method == "HEAD" || method == "DELETE";
}

QVMSONRequestSerializer::Pairs QVMSONRequestSerializer::queryPairs(const Params& params) {
    Pairs out;
    // A top level that is not an object (null, an array or a scalar) yields no pairs.
    if (params.is_object()) appendPairs({}, params, out); // nlohmann objects iterate in key order
    return out;
}

net::HTTPHeaders QVMSONRequestSerializer::addRequestHeader(const net::HTTPHeaders& fields) {
    net::HTTPHeaders merged = fields;
    // The device fields are all text already, which stringForKey passes unchanged.
    const auto device = ext::sharedDictionaryForUserAgent();
    for (const auto& [name, value] : *device) merged.set(name, value);
    return merged;
}

net::HTTPRequest QVMSONRequestSerializer::requestBySerializingRequest(net::HTTPRequest request, const Params& params,
                                                                      const UploadDot* upload) const {
    // Default fields, unless the request already has them.
    const net::HTTPHeaders defaults = HTTPRequestHeaders();
    // Defaults are copied under the lock once and then applied without it; a field the caller
    // already set wins.
    for (const auto& [name, value] : defaults.fields())
        if (!request.headers.has(name)) request.headers.set(name, value);
    const Pairs pairs = queryPairs(params);
    if (encodesParametersInURI(request.method)) {
        // Joins with "&" when the URL already has a query: "/list?p=1" plus a=2 becomes
        // "/list?p=1&a=2". With no pairs the URL is left untouched.
        if (!pairs.empty())
            request.url.append(request.url.find('?') == std::string::npos ? "?" : "&").append(net::formURLEncode(pairs));
    } else {
        // For body methods the body is always replaced, even by an empty string when there are no
        // parameters; a caller-set Content-Type is kept.
        if (!request.headers.has("Content-Type"))
            request.headers.set("Content-Type", "application/x-www-form-urlencoded");
        request.body = net::formURLEncode(pairs);
    }

    // A field the request already carries keeps its value (as laying the device
    // fields over a copy and taking back only the new ones would, in one pass).
    const auto device = ext::sharedDictionaryForUserAgent();
    for (const auto& [name, value] : *device)
        if (!request.headers.has(name)) request.headers.add(name, value);

    // Upload mode runs last so its content type overrides the form type set above; without
    // contentStr the form-encoded body stays.
    if (upload) {
        request.headers.set("Content-Type", kUploadContentType);
        if (upload->contentStr) request.body = *upload->contentStr;
    }
    return request;
}

net::HTTPRequest QVMSONRequestSerializer::requestWithMethod(const std::string& method, const std::string& url,
                                                            const Params& params, const UploadDot* upload) const {
    net::HTTPRequest request;
    request.method = method;
    request.url = url;
    request.timeout = timeoutInterval();
    request = requestBySerializingRequest(std::move(request), params, upload);
    // Cookies are added after serializing, so they are appended to whatever Cookie field the
    // request already has.
    if (hasText(QVMUser::sharedUser()->userId())) storeCookies(request);
    // Runs after the cookies are attached, so it inspects the finished request.
    QVMHostCheck::limitToServiceHost(request);
    return request;
}

net::HTTPRequest QVMSONRequestSerializer::multipartFormRequestWithMethod(const std::string& method,
                                                                         const std::string& url, const Params& params,
                                                                         const BodyBlock& block) const {
    // Built with null parameters so the pairs do not also land in the URL or the urlencoded body;
    // the multipart body replaces that body below.
    net::HTTPRequest request = requestWithMethod(method, url, nullptr);
    net::MultipartForm form;
    for (const auto& [name, value] : queryPairs(params)) form.addText(name, value);
    if (block) block(form);
    // Taken from the form after the block has run, replacing the urlencoded type set earlier.
    request.headers.set("Content-Type", form.contentType());
    request.body = form.body();
    return request;
}

std::optional<std::vector<net::Cookie>> QVMSONRequestSerializer::getCookies() {
    const QVMUser::Session s = QVMUser::sharedUser()->session();
    // All four session values must be non-empty; one missing gives no cookies at all, never a
    // partial set.
    if (!hasText(s.purse) || !hasText(s.purseId) || !hasText(s.pursesign) || !hasText(s.pursetimestamp))
        return std::nullopt;
    const double expires = fnd::Clock::shared().now() + kPurseCookieLifetime;
    auto make = [expires](const char* name, const std::string& value) {
        net::Cookie c;
        c.name = name;
        c.value = value;
        c.domain = "";
        c.path = "";
        c.expires = expires;
        return c;
    };
    return std::vector<net::Cookie>{make("PURSE", *s.purse), make("purseid", *s.purseId),
                                    make("pursesign", *s.pursesign), make("pursetimestamp", *s.pursetimestamp)};
}

std::string QVMSONRequestSerializer::cookieHeaderValue(const std::vector<net::Cookie>& cookies) {
    std::string out;
    for (const auto& c : cookies) {
        // The separator goes only between entries: two cookies give "PURSE=x; purseid=y", and an
        // empty list gives an empty string.
        if (!out.empty()) out.append("; ");
        out.append(c.name).append("=").append(c.value);
    }
    return out;
}

void QVMSONRequestSerializer::storeCookies(net::HTTPRequest& request) {
    const auto cookies = getCookies();
    if (!cookies) return;
    const std::string value = cookieHeaderValue(*cookies);
    const std::string existing = request.headers.value("Cookie");
    // Appends to an existing Cookie field with "; " instead of replacing it.
    request.headers.set("Cookie", existing.empty() ? value : existing + "; " + value);
}

std::string QVMSONRequestSerializer::filePath() {
    return (std::filesystem::path(fnd::Sandbox::home()) / "Documents" / "recoder").string();
}
