/*
 * Push handling as a launch service. At launch it registers notification settings and asks for
 * remote notifications. When the platform returns a token, it normalises and stores the token and
 * hands it to the push server. On a fetch-form push it reads an embedded JSON message and posts
 * its H5 target. Server replies are ignored.
 */
#include "core/services/QVMPushService.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "core/services/QVMServiceHandler.h"
#include "core/session/QVMUser.h"
#include "platform/device/PushService.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"

QVMPushService::QVMPushService() {
    // The push logout belongs with push; installed here as well so that a
    // logout never runs without it once push is up.
    QVMServiceHandler::installLogoutSteps();
}

std::set<QVMLaunchService::Callback> QVMPushService::answeredCallbacks() const {
    // The older push form is listed too, so the delegate forwards it to the override that logs it.
    return {Callback::DidFinishLaunching, Callback::DidRegisterForRemoteNotifications,
            Callback::DidReceiveRemoteNotification, Callback::DidReceiveRemoteNotificationFetch};
}

bool QVMPushService::didFinishLaunchingWithOptions(const nlohmann::json&) {
    registPushService();
    dev::PushService::shared()->setApplicationIconBadgeNumber(0);
    return true;
}

void QVMPushService::registPushService() {
    dev::NotificationAction accept;
    accept.identifier = kActionIdentifier;
    accept.title = "Accept";
    accept.foreground = true;
    accept.destructive = false;
    accept.authenticationRequired = false;

    dev::NotificationCategory category;
    category.identifier = kCategoryIdentifier;
    category.defaultActions = {accept};
    category.minimalActions = {accept};

    dev::NotificationSettings settings;
    settings.types = dev::kNotificationTypeBadge | dev::kNotificationTypeSound | dev::kNotificationTypeAlert;
    settings.categories = {category};

    auto push = dev::PushService::shared();
    push->registerUserNotificationSettings(settings);
    push->registerForRemoteNotifications();
}

std::string QVMPushService::subContent(std::string text) {
    if (text.find('<') != std::string::npos) text.erase(0, 1);
    if (text.find('>') != std::string::npos && !text.empty()) text.pop_back();
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

void QVMPushService::didRegisterForRemoteNotificationsWithDeviceToken(const dev::DeviceToken& token) {
    const std::string description = token.description();
    const std::string normalised = subContent(description);
    DLOG("deviceToken :%s", normalised.c_str());
    auto user = QVMUser::sharedUser();
    user->setDeviceToken(normalised);
    // The token is stored even when its description is empty, but an empty description stops
    // before any server call.
    if (description.empty()) return;
    // A logged-in user goes through the push login; otherwise the bare token is uploaded.
    if (user->isLogin()) loginWithPushWithBlock();
    else uploadDeviceTokenToPushServer(normalised);
}

void QVMPushService::loginWithPushWithBlock() {
    // The result is discarded, so a failed call changes nothing here.
    QVMServiceHandler::loginWithPushWithBlock([](const nlohmann::json&, const std::optional<fnd::Error>&) {});
}

void QVMPushService::uploadDeviceTokenToPushServer(const std::string& token) {
    QVMServiceHandler::uploadDeviceTokenToPushWithDeviceToken(
        token, [](const nlohmann::json&, const std::optional<fnd::Error>&) {});
}

void QVMPushService::didReceiveRemoteNotification(const nlohmann::json& payload) {
    DLOG("%s", payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
}

void QVMPushService::didReceiveRemoteNotification(const nlohmann::json& payload, FetchCompletion completion) {
    dealWithPushMessage(payload);
    // NewData is reported for any non-null payload, even one that dealWithPushMessage ignores.
    if (completion) completion(payload.is_null() ? dev::FetchResult::NoData : dev::FetchResult::NewData);
}

void QVMPushService::dealWithPushMessage(const nlohmann::json& payload) {
    if (!payload.is_object()) return;
    auto it = payload.find("pushExtendContent");
    if (it == payload.end() || !it->is_string()) return;
    // pushExtendContent holds JSON as text, so it is parsed a second time; text that does not
    // parse to an object stops here.
    const auto message = fnd::parseJSON(it->get_ref<const std::string&>());
    if (!message || !message->is_object()) return;
    auto type = message->find("targettype");
    // A missing targettype, or any value other than 3, ends handling.
    if (type == message->end() || fnd::jsonToInteger(*type) != kTargetTypeH5) return;
    auto target = message->find("target");
    if (target == message->end() || target->is_null()) return;
    // A string or number target is turned into text with jsonToString; any other kind posts
    // nothing. For example, {"targettype":3,"target":"page"} posts "page".
    const auto url = target->is_string() || target->is_number() ? fnd::jsonToString(*target) : std::nullopt;
    if (url) fnd::NotificationCenter::defaultCenter()->post(kPushH5MessageNotification, *url);
}
