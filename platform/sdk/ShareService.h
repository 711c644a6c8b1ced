#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/CallRecorder.h"

namespace sdk {

// Stand-in for the social sharing SDK with its WeChat, QQ and Weibo adapters.
// It keeps registrations and per-network settings, answers posts with a
// response code on the main queue, claims the URLs those networks hand back,
// and records every call for tests.
class ShareService {
public:
    enum class Network { WeChat, QQ, Weibo };

    // Response codes of a post.
    static constexpr int kSuccess = 200;
    static constexpr int kUnknownPlatform = 2001;
    static constexpr int kNotRegistered = 2004;
    static constexpr int kNotInstalled = 2008;
    static constexpr int kCancelled = 2009;

    struct Registration {
        std::string appId;
        std::string appSecret;
        std::string redirectURL;
        bool operator==(const Registration&) const = default;
    };
    // Link and title a platform ("wxsession", "qq", ...) shares with.
    struct ContentSettings {
        std::string url;
        std::string title;
        bool operator==(const ContentSettings&) const = default;
    };
    // A URL attached to a post (resource type 0: a web page).
    struct URLResource {
        std::string url;
        int resourceType = 0;
        bool operator==(const URLResource&) const = default;
    };
    struct Response {
        int code = kSuccess;
        std::string platform;
        // The data the network returned; the platform name is its first key.
        std::map<std::string, std::string> data;
    };
    using Completion = std::function<void(const Response&)>;

    // One post as the service received it.
    struct Post {
        std::string platform;
        std::string text;
        std::shared_ptr<const void> image;
        std::optional<URLResource> resource;
        std::weak_ptr<const void> presenter;
        int responseCode = 0;
    };

    static std::shared_ptr<ShareService> shared();

    // The network that serves a platform name, if any.
    static std::optional<Network> networkOf(const std::string& platform);

    void setLogEnabled(bool enabled);
    bool logEnabled() const;
    void setAppKey(const std::string& key);
    std::string appKey() const;
    void registerWeChat(const std::string& appId, const std::string& appSecret, const std::string& redirectURL);
    void registerQQ(const std::string& appId, const std::string& appKey, const std::string& redirectURL);
    void registerWeibo(const std::string& appKey, const std::string& appSecret, const std::string& redirectURL);
    std::optional<Registration> registration(Network network) const;

    void setContentSettings(const std::string& platform, const ContentSettings& settings);
    std::optional<ContentSettings> contentSettings(const std::string& platform) const;
    void setMessageType(Network network, int type);
    std::optional<int> messageType(Network network) const;
    void setExtendedTitle(const std::string& title);
    std::string extendedTitle() const;

    // Whether the network's app is on the device (tests set it; all are by default).
    void setInstalled(Network network, bool installed);
    bool isInstalled(Network network) const;

    // Posts to one platform; the completion runs later on the main queue with
    // 200, or the set outcome, or the code of what is missing.
    void post(const std::string& platform, const std::string& text, std::shared_ptr<const void> image,
              std::optional<URLResource> resource, std::weak_ptr<const void> presenter, Completion completion);
    // The code the next posts answer with (200 unless set), after a delay in seconds.
    void setOutcome(int responseCode, double delay = 0);
    std::vector<Post> posts() const;

    // A URL opened by another app: true when it belongs to a registered
    // network (by its scheme), so the SDK takes it.
    bool handleOpenURL(const std::string& url);
    // The callback scheme of a registered network, or "".
    std::string callbackScheme(Network network) const;

    std::vector<RecordedCall> calls() const { return recorder_.calls(); }
    CallRecorder& recorder() { return recorder_; }

private:
    mutable std::mutex mutex_;
    bool logEnabled_ = false;
    std::string appKey_;
    std::map<Network, Registration> registrations_;
    std::map<std::string, ContentSettings> content_;
    std::map<Network, int> messageTypes_;
    std::string extendedTitle_;
    std::map<Network, bool> installed_;
    int outcome_ = kSuccess;
    double delay_ = 0;
    std::vector<Post> posts_;
    CallRecorder recorder_;
};

} // namespace sdk
