/*
 * Implements the push-notification service object and the device token's text forms. Each request
 * is recorded in recorder_ by name and string arguments, and its state is changed under mutex_.
 * Any delegate callback is posted to fnd::MainQueue rather than made inline. Register calls take
 * the delegate at call time and hold it weakly; deliveries look the delegate up only when the
 * queued block runs. setFakeToken and setRegistrationFailure decide what a later
 * registerForRemoteNotifications reports.
 */
#include "platform/device/PushService.h"

#include <cstdio>

#include <nlohmann/json.hpp>

#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"

namespace dev {

namespace {

// The token handed out until setFakeToken replaces it: 32 bytes counting up from 0xa0, so its
// hex() is 64 characters long.
std::vector<uint8_t> defaultToken() {
    std::vector<uint8_t> t(32);
    for (size_t i = 0; i < t.size(); ++i) t[i] = static_cast<uint8_t>(0xa0 + i);
    return t;
}

} // namespace

// ---- DeviceToken

std::string DeviceToken::hex() const {
    // Two lower-case hex digits per byte; buf holds the two digits plus snprintf's terminating
    // NUL. A token with no bytes gives an empty string.
    std::string out;
    char buf[3];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

std::string DeviceToken::description() const {
    std::string h = hex();
    std::string out = "<";
    // Splits the hex into runs of 8 characters, that is 4 bytes. A length that is not a multiple
    // of 4 bytes leaves a short last group: bytes 0a 1b 2c 3d 4e give "<0a1b2c3d 4e>", and no
    // bytes give "<>".
    for (size_t i = 0; i < h.size(); i += 8) {
        if (i) out += ' ';
        out += h.substr(i, 8);
    }
    return out + ">";
}

// ---- PushDelegate

void PushDelegate::didReceiveRemoteNotification(const nlohmann::json&) {}

// Default form: forwards to the older form and drops the completion without calling it, so such a
// delegate adds nothing to fetchResults.
void PushDelegate::didReceiveRemoteNotification(const nlohmann::json& payload, std::function<void(FetchResult)>) {
    didReceiveRemoteNotification(payload);
}

// ---- PushService

PushService::PushService() : token_(defaultToken()) {}

// The factory builds the object with make_shared, so it is owned by a shared_ptr and
// weak_from_this in deliver works. An instance not owned by a shared_ptr would deliver nothing.
std::shared_ptr<PushService> PushService::shared() {
    return fnd::shared<PushService>([] { return std::make_shared<PushService>(); });
}

void PushService::setDelegate(std::weak_ptr<PushDelegate> delegate) {
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<PushDelegate> PushService::delegate() const {
    std::lock_guard lock(mutex_);
    return delegate_.lock();
}

void PushService::registerUserNotificationSettings(const NotificationSettings& settings) {
    // Recorded arguments: the type mask in decimal, then each category identifier followed by one
    // "category/action" entry per default action. Minimal actions are not recorded.
    std::vector<std::string> args{std::to_string(settings.types)};
    for (const auto& c : settings.categories) {
        args.push_back(c.identifier);
        for (const auto& a : c.defaultActions) args.push_back(c.identifier + "/" + a.identifier);
    }
    recorder_.record("registerUserNotificationSettings", std::move(args));
    {
        std::lock_guard lock(mutex_);
        settings_ = settings;
    }
    // delegate() takes mutex_ itself, so it is called only after the block above has released the
    // lock; the non-recursive mutex would otherwise deadlock. The posted block holds the delegate
    // weakly and a copy of settings, so a delegate gone before the block runs gets nothing.
    fnd::MainQueue::async([weak = std::weak_ptr<PushDelegate>(delegate()), settings] {
        if (auto d = weak.lock()) d->didRegisterUserNotificationSettings(settings);
    });
}

std::optional<NotificationSettings> PushService::currentSettings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

void PushService::registerForRemoteNotifications() {
    recorder_.record("registerForRemoteNotifications");
    std::weak_ptr<PushDelegate> weak;
    std::optional<fnd::Error> failure;
    DeviceToken token;
    {
        std::lock_guard lock(mutex_);
        weak = delegate_;
        failure = failure_;
        token.bytes = token_;
        // Delegate, failure and token are read under one lock, so the callback reports one
        // consistent state. A failure leaves registered_ as it was, so an earlier success stays
        // registered.
        if (!failure) registered_ = true;
    }
    fnd::MainQueue::async([weak, failure, token] {
        auto d = weak.lock();
        if (!d) return;
        if (failure)
            d->didFailToRegisterForRemoteNotifications(*failure);
        else
            d->didRegisterForRemoteNotifications(token);
    });
}

bool PushService::isRegisteredForRemoteNotifications() const {
    std::lock_guard lock(mutex_);
    return registered_;
}

// Only the flag is cleared; no delegate callback follows.
void PushService::unregisterForRemoteNotifications() {
    recorder_.record("unregisterForRemoteNotifications");
    std::lock_guard lock(mutex_);
    registered_ = false;
}

int PushService::applicationIconBadgeNumber() const {
    std::lock_guard lock(mutex_);
    return badge_;
}

void PushService::setApplicationIconBadgeNumber(int number) {
    recorder_.record("setApplicationIconBadgeNumber", {std::to_string(number)});
    std::lock_guard lock(mutex_);
    // The number is recorded as given but stored clamped: -3 records "-3" and leaves the badge at
    // 0.
    badge_ = number < 0 ? 0 : number;
}

void PushService::setFakeToken(std::vector<uint8_t> bytes) {
    std::lock_guard lock(mutex_);
    token_ = std::move(bytes);
}

void PushService::setRegistrationFailure(std::optional<fnd::Error> error) {
    std::lock_guard lock(mutex_);
    failure_ = std::move(error);
}

void PushService::deliverRemoteNotification(const nlohmann::json& payload) { deliver(payload, std::nullopt); }

void PushService::deliverRemoteNotification(const nlohmann::json& payload, bool withCompletion) {
    deliver(payload, withCompletion);
}

void PushService::deliver(const nlohmann::json& payload, std::optional<bool> withCompletion) {
    // The last argument names the form: "auto" when the delegate will decide, otherwise the forced
    // form.
    recorder_.record("deliver", {payload.dump(), !withCompletion ? "auto" : *withCompletion ? "completion" : "plain"});
    std::weak_ptr<PushService> self = weak_from_this();
    // The service is held weakly and the delegate is fetched only when the block runs, so a
    // delegate set after this call still receives the payload.
    fnd::MainQueue::async([self, payload, withCompletion] {
        auto s = self.lock();
        auto d = s ? s->delegate() : nullptr;
        if (!d) return;
        // An unforced delivery asks the delegate, at run time, whether it takes the completion
        // form.
        if (!withCompletion.value_or(d->handlesFetchCompletion())) {
            d->didReceiveRemoteNotification(payload);
            return;
        }
        // The completion may run later and on any thread. It takes mutex_ and appends one result
        // per call, so calling it twice records two results, and a service destroyed meanwhile
        // records none.
        d->didReceiveRemoteNotification(payload, [self](FetchResult result) {
            if (auto s = self.lock()) {
                s->recorder_.record("fetchCompletion", {std::to_string(static_cast<int>(result))});
                std::lock_guard lock(s->mutex_);
                s->fetchResults_.push_back(result);
            }
        });
    });
}

std::vector<FetchResult> PushService::fetchResults() const {
    std::lock_guard lock(mutex_);
    return fetchResults_;
}

} // namespace dev
