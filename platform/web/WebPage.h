#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/net/HTTPMessage.h"
#include "platform/web/HTMLDocument.h"
#include "platform/web/ResourceLoader.h"
#include "platform/web/WebTypes.h"

namespace web {

class ScriptContext;

// The engine under both web views: one main frame with its loads, history and
// script context. A load: decide → start → fetch (the request's header fields,
// the process's user agent, the shared cookies) → decide the response →
// commit (a new script context with the DOM shim, the <title>) → the page's
// scripts in document order (src scripts fetched the same way) →
// DOMContentLoaded, load → finish. Every step runs on the main queue in a later
// turn; a newer load supersedes an older one. No layout; links are not followed.
class WebPage : public std::enable_shared_from_this<WebPage> {
public:
    using Decision = std::function<void(bool allow)>;

    // Hooks of the owning view; each may be empty.
    struct Client {
        std::function<void(const net::HTTPRequest&, NavigationType, Decision)> decideRequest;
        std::function<void(const net::HTTPResponse&, Decision)> decideResponse;
        std::function<void(const net::HTTPRequest&)> didRefuseRequest;
        std::function<void()> didStart;
        std::function<void()> didCommit;
        // The new page's context, before the page's own scripts.
        std::function<void(ScriptContext&)> didCreateContext;
        // After the page's scripts, before DOMContentLoaded.
        std::function<void(ScriptContext&)> didRunScripts;
        std::function<void()> didFinish;
        // provisional: before commit (transport failure, refused response, cancel).
        std::function<void(const fnd::Error&, bool provisional)> didFail;
        std::function<void()> stateChanged; // loading, title, URL or progress changed
        std::function<void(const std::string&)> alert;
        std::function<bool(const std::string&)> confirm;
        std::function<std::optional<std::string>(const std::string&, const std::string&)> prompt;
    };

    static std::shared_ptr<WebPage> create(Client client);
    ~WebPage();

    // A request whose URL the platform could not make (no scheme, spaces,
    // markup) loads nothing and reports nothing, like a request without a URL.
    void load(net::HTTPRequest request, NavigationType type = NavigationType::Other);
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    // Cancels the current load; one that had started fails with NSURLErrorCancelled.
    void stopLoading();

    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ >= 0 && index_ + 1 < static_cast<int>(history_.size()); }
    void goBack();
    void goForward();
    void reload();

    bool isLoading() const { return loading_; }
    double estimatedProgress() const { return progress_; }
    const std::string& title() const { return title_; }
    // The committed page's URL ("" before the first commit).
    const std::string& url() const { return url_; }
    // The committed page's request.
    const net::HTTPRequest& request() const { return request_; }
    std::vector<std::string> backForwardURLs() const;

    // The committed page's context; an empty page's before the first commit.
    std::shared_ptr<ScriptContext> context() const { return context_; }

    void setLoader(std::shared_ptr<ResourceLoader> loader) { loader_ = std::move(loader); }
    // Off: pages load and commit, but their own scripts do not run.
    void setScriptsEnabled(bool enabled) { scriptsEnabled_ = enabled; }

private:
    struct HistoryItem {
        net::HTTPRequest request;
        std::optional<std::string> html;
        std::string url;
    };
    struct Load {
        uint64_t id = 0;
        net::HTTPRequest request;
        NavigationType type = NavigationType::Other;
        std::optional<std::string> html;
        int historyIndex = -1; // the entry a back/forward load goes to
        bool started = false;
        ResourceLoader::Cancel cancel;
        HTMLDocument document;
        size_t nextScript = 0;
        std::string url;
    };

    explicit WebPage(Client client);
    void begin(Load load);
    void decided(uint64_t id, bool allow);
    void received(uint64_t id, const net::HTTPResponse& response, const std::optional<fnd::Error>& error);
    void commit(const std::string& html, const std::string& url);
    void runNextScript();
    void finish();
    void fail(const fnd::Error& error, bool provisional);
    void goTo(int index);
    void newContext(const std::string& url, const std::string& title);
    bool current(uint64_t id) const { return load_ && load_->id == id; }
    void setProgress(double value);
    void changed();
    net::HTTPRequest prepared(net::HTTPRequest request) const;

    Client client_;
    std::shared_ptr<ResourceLoader> loader_;
    std::optional<Load> load_;
    uint64_t nextLoadId_ = 1;
    std::vector<HistoryItem> history_;
    int index_ = -1;
    bool loading_ = false;
    double progress_ = 0;
    std::string title_;
    std::string url_;
    net::HTTPRequest request_;
    std::shared_ptr<ScriptContext> context_;
    bool scriptsEnabled_ = true;
};

} // namespace web
