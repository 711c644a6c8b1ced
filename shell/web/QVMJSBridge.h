#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/web/ScriptContext.h"

// What the bridge asks of the page host that installed it.
class QVMJSBridgeDelegate {
public:
    virtual ~QVMJSBridgeDelegate() = default;
    virtual void shareWithUM(const nlohmann::json& share) = 0;
    virtual void exitWebView() = 0;
    virtual void setCanBackApp(bool on) = 0;
    virtual void setIs208(bool on) = 0;
    virtual void hideLeftItems() = 0;
    virtual void setNavigationTitle(const std::string& title) = 0;
    virtual void showSharedItem() = 0;
    virtual void openShareBack() = 0;
};

// Command codes of jsCallNative.
enum QVMJSCommand : int32_t {
    QVMJSCommandShare = 204,
    QVMJSCommandExitToNative = 205,
    QVMJSCommandExitWebView = 206,
    QVMJSCommandBackToApp = 207,
    QVMJSCommandBackCallback = 208,
    QVMJSCommandHideBackItems = 209,
    QVMJSCommandSetTitle = 210,
    QVMJSCommandShowShareItem = 211,
    QVMJSCommandShareResultCallback = 212,
};

// The page's way to the client: the global "QVMZoqApp" with jsCallNative
// (type, parameter, callback) and ios(). One bridge per finished load, owned
// by that page's script context; the host is held weakly.
class QVMJSBridge : public std::enable_shared_from_this<QVMJSBridge> {
public:
    static constexpr const char* kObjectName = "QVMZoqApp";
    static constexpr const char* kExitToNativeNotification = "exitWebViewToNative";
    // Delay of the share and of the exit notification after their command.
    static constexpr double kCommandDelay = 0.1;

    explicit QVMJSBridge(std::weak_ptr<QVMJSBridgeDelegate> delegate) : delegate_(std::move(delegate)) {}

    static std::shared_ptr<QVMJSBridge> registJSCallback(web::ScriptContext& context,
                                                         std::weak_ptr<QVMJSBridgeDelegate> delegate);

    std::shared_ptr<QVMJSBridgeDelegate> delegate() const { return delegate_.lock(); }

    // The dispatcher, on the main thread.
    void parseJsValue(const web::ScriptValue& type, const web::ScriptValue& para, const web::ScriptValue& para2);
    void shareUM(const nlohmann::json& share);
    // Posts "exitWebViewToNative" with the page's object (as the notification's
    // object and as its user info).
    void exitWebViewToTab(const nlohmann::json& object);

    // The parameter of 204 and 205 as a JSON object; none for anything else
    // (a script object, a number, text that is not a JSON object).
    static std::optional<nlohmann::json> jsonObjectParameter(const web::ScriptValue& para);
    // The parameter as text; no text when the page passed none (the bar then
    // has no title, never "undefined" or "null").
    static std::string textParameter(const web::ScriptValue& para);

private:
    std::weak_ptr<QVMJSBridgeDelegate> delegate_;
};
