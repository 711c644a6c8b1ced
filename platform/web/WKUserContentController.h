#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace web {

class WKUserContentController;
class WKWebView;

// A message a page posted with window.webkit.messageHandlers.NAME.postMessage(body).
class WKScriptMessage {
public:
    WKScriptMessage(std::string name, const nlohmann::json& body, std::weak_ptr<WKWebView> webView);
    const std::string& name() const { return name_; }
    // The body as JSON (functions and undefined become null).
    const nlohmann::json& body() const { return *body_; }
    std::shared_ptr<WKWebView> webView() const { return webView_.lock(); }

private:
    std::string name_;
    std::shared_ptr<const nlohmann::json> body_;
    std::weak_ptr<WKWebView> webView_;
};

class WKScriptMessageHandler {
public:
    virtual ~WKScriptMessageHandler() = default;
    virtual void didReceiveScriptMessage(WKUserContentController& controller, const WKScriptMessage& message) = 0;
};

enum class WKUserScriptInjectionTime { AtDocumentStart, AtDocumentEnd };

struct WKUserScript {
    std::string source;
    WKUserScriptInjectionTime injectionTime = WKUserScriptInjectionTime::AtDocumentEnd;
    bool forMainFrameOnly = true;
};

// Script message handlers by name and user scripts, shared by the web views
// of one configuration. Handlers are held strongly (as the platform does),
// so a handler that owns the view must remove itself to be freed.
class WKUserContentController : public std::enable_shared_from_this<WKUserContentController> {
public:
    static std::shared_ptr<WKUserContentController> create();

    // Adding a name that is taken is refused (returns false), as on the platform.
    bool addScriptMessageHandler(std::shared_ptr<WKScriptMessageHandler> handler, const std::string& name);
    void removeScriptMessageHandlerForName(const std::string& name);
    void removeAllScriptMessageHandlers();
    std::shared_ptr<WKScriptMessageHandler> handlerForName(const std::string& name) const;
    std::vector<std::string> handlerNames() const;

    // Run by the web views in each new document (not in the one on show).
    void addUserScript(WKUserScript script);
    void removeAllUserScripts();
    const std::vector<WKUserScript>& userScripts() const { return userScripts_; }

    // Web views hear of changes; open pages see new handlers at once.
    void addChangeListener(std::weak_ptr<void> owner, std::function<void()> listener);

private:
    WKUserContentController() = default;
    void notify();

    std::map<std::string, std::shared_ptr<WKScriptMessageHandler>> handlers_;
    std::vector<WKUserScript> userScripts_;
    std::vector<std::pair<std::weak_ptr<void>, std::function<void()>>> listeners_;
};

} // namespace web
