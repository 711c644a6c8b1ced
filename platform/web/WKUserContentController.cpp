/*
 * Keeps the handler map and user script list that web views read. After each mutation that
 * actually changes something, it calls the registered change listeners. Each listener is tied to a
 * weak owner: listeners whose owner has expired are skipped, then pruned after each notification.
 * WKScriptMessage copies its body into a shared immutable JSON value.
 */
#include "platform/web/WKUserContentController.h"

#include <nlohmann/json.hpp>

namespace web {

WKScriptMessage::WKScriptMessage(std::string name, const nlohmann::json& body, std::weak_ptr<WKWebView> webView)
    : name_(std::move(name)), body_(std::make_shared<const nlohmann::json>(body)), webView_(std::move(webView)) {}

std::shared_ptr<WKUserContentController> WKUserContentController::create() {
    // Uses plain new because make_shared cannot reach the private constructor.
    return std::shared_ptr<WKUserContentController>(new WKUserContentController());
}

bool WKUserContentController::addScriptMessageHandler(std::shared_ptr<WKScriptMessageHandler> handler,
                                                      const std::string& name) {
    // A null handler or a taken name leaves the map untouched and fires no notification.
    if (!handler || handlers_.count(name)) return false;
    handlers_[name] = std::move(handler);
    notify();
    return true;
}

void WKUserContentController::removeScriptMessageHandlerForName(const std::string& name) {
    if (handlers_.erase(name)) notify();
}

void WKUserContentController::removeAllScriptMessageHandlers() {
    if (handlers_.empty()) return;
    handlers_.clear();
    notify();
}

std::shared_ptr<WKScriptMessageHandler> WKUserContentController::handlerForName(const std::string& name) const {
    auto it = handlers_.find(name);
    return it == handlers_.end() ? nullptr : it->second;
}

std::vector<std::string> WKUserContentController::handlerNames() const {
    std::vector<std::string> names;
    for (const auto& entry : handlers_) names.push_back(entry.first);
    return names;
}

void WKUserContentController::addUserScript(WKUserScript script) {
    // Scripts are appended in order, and duplicates are kept.
    userScripts_.push_back(std::move(script));
    notify();
}

void WKUserContentController::removeAllUserScripts() {
    if (userScripts_.empty()) return;
    userScripts_.clear();
    notify();
}

void WKUserContentController::addChangeListener(std::weak_ptr<void> owner, std::function<void()> listener) {
    listeners_.emplace_back(std::move(owner), std::move(listener));
}

void WKUserContentController::notify() {
    // Iterates over a copy because a listener may add listeners, which would invalidate a loop
    // over listeners_ itself.
    auto listeners = listeners_;
    for (auto& [owner, listener] : listeners)
        if (!owner.expired()) listener();
    // Expired owners are pruned only here, so their entries stay until the next real change.
    std::erase_if(listeners_, [](const auto& l) { return l.first.expired(); });
}

} // namespace web
