/*
 * Installs a script object in a page's context whose jsCallNative queues each call to the main
 * queue, where parseJsValue maps the command number in the first argument to a delegate action or
 * stores a page callback in BridgeObject. The bridge reaches the host only through its weak
 * delegate, so commands that arrive after the host is gone are dropped. Some commands wait
 * kCommandDelay before acting.
 */
#include "shell/web/QVMJSBridge.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "shell/web/BridgeObject.h"

std::shared_ptr<QVMJSBridge> QVMJSBridge::registJSCallback(web::ScriptContext& context,
                                                           std::weak_ptr<QVMJSBridgeDelegate> delegate) {
    auto bridge = std::make_shared<QVMJSBridge>(std::move(delegate));
    // Sets a new empty object as the global each time, so a page's earlier functions under that
    // name are replaced.
    context.setGlobal(kObjectName, context.makeObject());
    // The functions belong to the page's context, so the bridge lives as long
    // as the page; it holds nothing of the context, so nothing keeps it longer.
    context.addFunction(kObjectName, "jsCallNative", [bridge](web::ScriptCall& call) -> nlohmann::json {
        std::weak_ptr<QVMJSBridge> weak = bridge;
        // The three arguments are captured for later, so the page gets null back at once, before
        // the command runs.
        fnd::MainQueue::async([weak, type = call.arg(0), para = call.arg(1), para2 = call.arg(2)] {
            if (auto b = weak.lock()) b->parseJsValue(type, para, para2);
        });
        return nullptr;
    });
    // Lets a page ask whether it runs inside the app; it always answers 1.
    context.addFunction(kObjectName, "ios", [bridge](web::ScriptCall&) -> nlohmann::json { return 1; });
    return bridge;
}

namespace {

// A page that passes nothing (a missing argument, undefined, null) passed no text.
bool passedNothing(const web::ScriptValue& para) { return para.isEmpty() || para.isUndefined() || para.isNull(); }

} // namespace

std::string QVMJSBridge::textParameter(const web::ScriptValue& para) {
    // Other values become their text form: the number 5 becomes "5".
    return passedNothing(para) ? std::string() : para.toString();
}

std::optional<nlohmann::json> QVMJSBridge::jsonObjectParameter(const web::ScriptValue& para) {
    if (passedNothing(para)) return std::nullopt;
    // Example: '{"url":"a"}' gives an object; '[1]' or text that does not parse gives nullopt.
    nlohmann::json parsed = fnd::parseJSONValue(para.toString());
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    return parsed;
}

void QVMJSBridge::parseJsValue(const web::ScriptValue& type, const web::ScriptValue& para,
                               const web::ScriptValue& para2) {
    auto host = delegate();
    if (!host) return;
    // Held by the delayed tasks so the bridge lives until they run.
    auto self = shared_from_this();
    auto bridgeObject = BridgeObject::sharedBridge();
    switch (type.toInt32()) {
    case QVMJSCommandShare:
        if (auto share = jsonObjectParameter(para))
            fnd::MainQueue::after(kCommandDelay, [self, share = *share] { self->shareUM(share); });
        break;
    case QVMJSCommandExitToNative:
        // Leaves the web stack first; the object is posted kCommandDelay later as both the
        // notification's object and its user info.
        if (auto object = jsonObjectParameter(para)) {
            host->exitWebView();
            fnd::MainQueue::after(kCommandDelay, [self, object = *object] { self->exitWebViewToTab(object); });
        }
        break;
    case QVMJSCommandExitWebView:
        // Queued once more: runs after what is already queued.
        fnd::MainQueue::async([self] {
            if (auto h = self->delegate()) h->exitWebView();
        });
        break;
    case QVMJSCommandBackToApp:
        host->setCanBackApp(true);
        break;
    case QVMJSCommandBackCallback:
        // The callback is the third argument; the second is not read.
        bridgeObject->setCall208JSValue(para2);
        host->setIs208(true);
        break;
    case QVMJSCommandHideBackItems:
        host->hideLeftItems();
        break;
    case QVMJSCommandSetTitle:
        host->setNavigationTitle(textParameter(para));
        break;
    case QVMJSCommandShowShareItem:
        bridgeObject->setCallShareValue(para2);
        host->showSharedItem();
        break;
    case QVMJSCommandShareResultCallback:
        bridgeObject->setShareCallBackValue(para2);
        host->openShareBack();
        break;
    default:
        break;
    }
}

void QVMJSBridge::shareUM(const nlohmann::json& share) {
    if (auto h = delegate()) h->shareWithUM(share);
}

void QVMJSBridge::exitWebViewToTab(const nlohmann::json& object) {
    fnd::NotificationCenter::defaultCenter()->postWithUserInfo(kExitToNativeNotification, object, object);
}
