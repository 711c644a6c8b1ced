/*
 * Keeps the sharing configuration for three networks behind one mutex: registrations, per-platform
 * content, message types, an extended title and install flags. The setters, post() and
 * handleOpenURL() are recorded in the call recorder; the getters, setInstalled() and setOutcome()
 * are not. post() maps a platform name to its network and picks a response code from what is
 * registered and installed, or else from the set outcome. It then stores the post and delivers the
 * response on the main queue. handleOpenURL() compares a URL's lower-cased scheme with the
 * callback schemes built from the registered app ids, and every getter returns a copy taken under
 * the lock.
 */
#include "platform/sdk/ShareService.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"

namespace sdk {

namespace {

// Used only for the recorded arguments of setMessageType; Weibo is named "sina", the same as its
// platform name in networkOf, and a value outside the three cases gives "".
const char* networkName(ShareService::Network n) {
    switch (n) {
    case ShareService::Network::WeChat: return "wechat";
    case ShareService::Network::QQ: return "qq";
    case ShareService::Network::Weibo: return "sina";
    }
    return "";
}

// The scheme of a URL ("wx123" of "wx123://oauth?code=1"), lower-cased; "" when none.
std::string schemeOf(const std::string& url) {
    auto colon = url.find(':');
    // A colon at index 0 means an empty scheme, so the URL counts as having none.
    if (colon == std::string::npos || colon == 0) return {};
    std::string scheme;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
        scheme.push_back(static_cast<char>(std::tolower(c)));
    }
    return scheme;
}

std::string lower(std::string s) {
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

std::shared_ptr<ShareService> ShareService::shared() { return fnd::shared<ShareService>(); }

// Two WeChat platforms and two QQ platforms each share one network, so one registration covers
// both; any other name, including case variants such as "QQ", gives nullopt.
std::optional<ShareService::Network> ShareService::networkOf(const std::string& platform) {
    if (platform == "wxsession" || platform == "wxtimeline") return Network::WeChat;
    if (platform == "qq" || platform == "qzone") return Network::QQ;
    if (platform == "sina") return Network::Weibo;
    return std::nullopt;
}

void ShareService::setLogEnabled(bool enabled) {
    recorder_.record("setLogEnabled", {enabled ? "YES" : "NO"});
    std::lock_guard lock(mutex_);
    logEnabled_ = enabled;
}

bool ShareService::logEnabled() const {
    std::lock_guard lock(mutex_);
    return logEnabled_;
}

void ShareService::setAppKey(const std::string& key) {
    recorder_.record("setAppKey", {key});
    std::lock_guard lock(mutex_);
    appKey_ = key;
}

std::string ShareService::appKey() const {
    std::lock_guard lock(mutex_);
    return appKey_;
}

void ShareService::registerWeChat(const std::string& appId, const std::string& appSecret,
                                  const std::string& redirectURL) {
    recorder_.record("registerWeChat", {appId, appSecret, redirectURL});
    std::lock_guard lock(mutex_);
    registrations_[Network::WeChat] = {appId, appSecret, redirectURL};
}

void ShareService::registerQQ(const std::string& appId, const std::string& appKey, const std::string& redirectURL) {
    recorder_.record("registerQQ", {appId, appKey, redirectURL});
    std::lock_guard lock(mutex_);
    // QQ's app key is stored in the appSecret field, and registering again replaces the earlier
    // entry.
    registrations_[Network::QQ] = {appId, appKey, redirectURL};
}

void ShareService::registerWeibo(const std::string& appKey, const std::string& appSecret,
                                 const std::string& redirectURL) {
    recorder_.record("registerWeibo", {appKey, appSecret, redirectURL});
    std::lock_guard lock(mutex_);
    // The Weibo app key is stored as appId, so callbackScheme builds "wb" from the app key.
    registrations_[Network::Weibo] = {appKey, appSecret, redirectURL};
}

std::optional<ShareService::Registration> ShareService::registration(Network network) const {
    std::lock_guard lock(mutex_);
    auto it = registrations_.find(network);
    if (it == registrations_.end()) return std::nullopt;
    return it->second;
}

void ShareService::setContentSettings(const std::string& platform, const ContentSettings& settings) {
    recorder_.record("setContentSettings", {platform, settings.url, settings.title});
    std::lock_guard lock(mutex_);
    // Keyed by the exact platform string rather than the network, so "wxsession" and "wxtimeline"
    // keep separate settings.
    content_[platform] = settings;
}

std::optional<ShareService::ContentSettings> ShareService::contentSettings(const std::string& platform) const {
    std::lock_guard lock(mutex_);
    auto it = content_.find(platform);
    if (it == content_.end()) return std::nullopt;
    return it->second;
}

void ShareService::setMessageType(Network network, int type) {
    recorder_.record("setMessageType", {networkName(network), std::to_string(type)});
    std::lock_guard lock(mutex_);
    messageTypes_[network] = type;
}

std::optional<int> ShareService::messageType(Network network) const {
    std::lock_guard lock(mutex_);
    auto it = messageTypes_.find(network);
    if (it == messageTypes_.end()) return std::nullopt;
    return it->second;
}

void ShareService::setExtendedTitle(const std::string& title) {
    recorder_.record("setExtendedTitle", {title});
    std::lock_guard lock(mutex_);
    extendedTitle_ = title;
}

std::string ShareService::extendedTitle() const {
    std::lock_guard lock(mutex_);
    return extendedTitle_;
}

void ShareService::setInstalled(Network network, bool installed) {
    std::lock_guard lock(mutex_);
    installed_[network] = installed;
}

bool ShareService::isInstalled(Network network) const {
    std::lock_guard lock(mutex_);
    auto it = installed_.find(network);
    // A network never set counts as installed; only an explicit false marks its app as missing.
    return it == installed_.end() || it->second;
}

void ShareService::setOutcome(int responseCode, double delay) {
    std::lock_guard lock(mutex_);
    outcome_ = responseCode;
    // Negative delays are clamped to 0, which post() treats as immediate asynchronous delivery.
    delay_ = delay < 0 ? 0 : delay;
}

void ShareService::post(const std::string& platform, const std::string& text, std::shared_ptr<const void> image,
                        std::optional<URLResource> resource, std::weak_ptr<const void> presenter,
                        Completion completion) {
    recorder_.record("post", {platform, text, image ? "image" : "", resource ? resource->url : ""});
    int code = kSuccess;
    double delay = 0;
    auto network = networkOf(platform);
    {
        std::lock_guard lock(mutex_);
        // The order of checks sets precedence: an unknown platform wins over a missing
        // registration, which wins over a missing app. Only a post that passes all three takes the
        // outcome from setOutcome, which is 200 by default.
        if (!network)
            code = kUnknownPlatform;
        else if (!registrations_.count(*network))
            code = kNotRegistered;
        else if (installed_.count(*network) && !installed_[*network])
            code = kNotInstalled;
        else
            code = outcome_;
        // The code and delay are both read while locked, so a concurrent setOutcome cannot split
        // this post's answer between two settings.
        delay = delay_;
        // Every post is stored with its code, including refused ones and ones without a
        // completion.
        posts_.push_back({platform, text, image, resource, presenter, code});
    }
    if (!completion) return;
    Response response{code, platform, {}};
    // Only a 200 carries data, one entry mapping the platform to "shared"; any other code gets an
    // empty map.
    if (code == kSuccess) response.data[platform] = "shared";
    auto deliver = [completion = std::move(completion), response = std::move(response)] { completion(response); };
    // Even a zero delay goes through the main queue, so the completion never runs inside post();
    // the lambda owns both completion and response.
    if (delay > 0)
        fnd::MainQueue::after(delay, std::move(deliver));
    else
        fnd::MainQueue::async(std::move(deliver));
}

std::vector<ShareService::Post> ShareService::posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
}

std::string ShareService::callbackScheme(Network network) const {
    auto reg = registration(network);
    // A missing registration or an empty app id yields "", which handleOpenURL skips.
    if (!reg || reg->appId.empty()) return {};
    switch (network) {
    // Ids already starting with "wx" are used as they are, so both "wx123" and "123" give "wx123";
    // the id's case is kept.
    case Network::WeChat: return reg->appId.rfind("wx", 0) == 0 ? reg->appId : "wx" + reg->appId;
    case Network::QQ: return "tencent" + reg->appId;
    case Network::Weibo: return "wb" + reg->appId;
    }
    return {};
}

bool ShareService::handleOpenURL(const std::string& url) {
    recorder_.record("handleOpenURL", {url});
    std::string scheme = schemeOf(url);
    if (scheme.empty()) return false;
    for (Network n : {Network::WeChat, Network::QQ, Network::Weibo}) {
        std::string own = lower(callbackScheme(n));
        if (!own.empty() && scheme == own) return true;
    }
    // QQ also answers on "QQ" + its app id as eight hexadecimal digits.
    if (auto qq = registration(Network::QQ)) {
        char* end = nullptr;
        unsigned long long id = std::strtoull(qq->appId.c_str(), &end, 10);
        // The empty check is needed because strtoull on "" converts nothing and leaves end at the
        // terminator; any non-digit after the number rejects the id.
        if (end && *end == '\0' && !qq->appId.empty()) {
            char hex[32];
            std::snprintf(hex, sizeof hex, "qq%08llx", id);
            if (scheme == hex) return true;
        }
    }
    return false;
}

} // namespace sdk
