/*
 * Drives one main frame through each load in steps: begin asks decideRequest in a later main-queue
 * turn, decided fetches through the loader or serves the HTML string, received asks
 * decideResponse, commit records history and builds a fresh script context, runNextScript runs the
 * page's scripts in order, and finish fires DOMContentLoaded and load. Each step carries its
 * load's id and checks current(id) after any client hook, because a hook may start a new load that
 * replaces load_. Queued steps and loader callbacks hold only weak references, so a destroyed page
 * drops them. All state lives in load_ (the load in flight) and the committed fields beside it.
 */
#include "platform/web/WebPage.h"

#include "platform/foundation/RunLoop.h"
#include "platform/net/CookieStore.h"
#include "platform/web/DOMShim.h"
#include "platform/web/ScriptContext.h"
#include "platform/web/UserAgent.h"
#include "platform/web/WebURL.h"

namespace web {

namespace {
constexpr double kStartProgress = 0.1;
constexpr double kCommitProgress = 0.5;
constexpr double kScriptsProgress = 0.9;
constexpr const char* kBlank = "about:blank";
} // namespace

std::shared_ptr<WebPage> WebPage::create(Client client) {
    std::shared_ptr<WebPage> page(new WebPage(std::move(client)));
    // weak_from_this is empty until a shared_ptr owns the page, so the first, empty context is
    // made here and not in the constructor.
    page->newContext({}, {});
    return page;
}

WebPage::WebPage(Client client) : client_(std::move(client)), loader_(ResourceLoader::defaultLoader()) {}

WebPage::~WebPage() {
    // Stops a fetch still in flight; its callback would find no page anyway.
    if (load_ && load_->cancel) load_->cancel();
}

void WebPage::load(net::HTTPRequest request, NavigationType type) {
    // Returns before stopLoading, so a load already under way goes on untouched.
    if (!isLoadableURL(request.url)) return;
    Load load;
    load.request = std::move(request);
    load.type = type;
    begin(std::move(load));
}

void WebPage::loadHTMLString(const std::string& html, const std::string& baseURL) {
    Load load;
    load.request.url = baseURL.empty() ? kBlank : baseURL;
    load.html = html;
    begin(std::move(load));
}

void WebPage::begin(Load load) {
    // A started previous load reports its cancellation through didFail before the new id is handed
    // out.
    stopLoading();
    // Ids only grow, so every callback of an older load fails current(id) from here on.
    load.id = nextLoadId_++;
    const uint64_t id = load.id;
    load_ = std::move(load);
    std::weak_ptr<WebPage> weak = weak_from_this();
    fnd::MainQueue::async([weak, id] {
        auto self = weak.lock();
        if (!self || !self->current(id)) return;
        // The decision may come now or later; only the first answer counts.
        auto answered = std::make_shared<bool>(false);
        Decision decide = [weak, id, answered](bool allow) {
            if (*answered) return;
            *answered = true;
            if (auto page = weak.lock()) page->decided(id, allow);
        };
        // Copies: the delegate may start another load while it decides.
        const net::HTTPRequest request = self->load_->request;
        const NavigationType type = self->load_->type;
        // With no decideRequest hook the request is allowed at once, still in this later turn.
        if (self->client_.decideRequest)
            self->client_.decideRequest(request, type, decide);
        else
            decide(true);
    });
}

void WebPage::decided(uint64_t id, bool allow) {
    // A decision for a load that was superseded or stopped is ignored.
    if (!current(id)) return;
    if (!allow) {
        // Copied before reset, since load_ owns the request.
        net::HTTPRequest refused = load_->request;
        load_.reset();
        if (client_.didRefuseRequest) client_.didRefuseRequest(refused);
        return;
    }
    // From here stopLoading must report a failure rather than drop the load silently.
    load_->started = true;
    loading_ = true;
    progress_ = 0;
    changed();
    setProgress(kStartProgress);
    if (client_.didStart) client_.didStart();
    if (!current(id)) return; // the delegate started another load

    std::weak_ptr<WebPage> weak = weak_from_this();
    // An HTML string load gets a made-up 200 text/html response in a later turn, so it commits
    // along the same path as a fetched page.
    if (load_->html) {
        fnd::MainQueue::async([weak, id] {
            auto self = weak.lock();
            if (!self || !self->current(id)) return;
            net::HTTPResponse response;
            response.statusCode = 200;
            response.mimeType = "text/html";
            response.url = response.finalURL = self->load_->request.url;
            response.body = *self->load_->html;
            self->received(id, response, std::nullopt);
        });
        return;
    }
    // Kept so stopLoading and the destructor can abort the fetch.
    load_->cancel = loader_->load(prepared(load_->request),
                                  [weak, id](const net::HTTPResponse& response, const std::optional<fnd::Error>& error) {
                                      if (auto self = weak.lock()) self->received(id, response, error);
                                  });
}

net::HTTPRequest WebPage::prepared(net::HTTPRequest request) const {
    // A User-Agent the caller set is kept; cookie handling is turned on for every request.
    if (!request.headers.has("User-Agent")) request.headers.set("User-Agent", userAgent());
    request.handleCookies = true;
    return request;
}

void WebPage::received(uint64_t id, const net::HTTPResponse& response, const std::optional<fnd::Error>& error) {
    if (!current(id)) return;
    // The fetch is over; a later stopLoading must not cancel it.
    load_->cancel = nullptr;
    if (error) {
        fail(*error, true);
        return;
    }
    // An HTTP error status is a page like any other: it commits and finishes.
    auto proceed = [this, id, response](bool allow) {
        if (!current(id)) return;
        if (!allow) {
            // A refused response fails provisionally with a policy-interruption error naming the
            // response's URL.
            fail(fnd::Error(kWebKitErrorDomain, kFrameLoadInterruptedByPolicyChange, "Frame load interrupted",
                            {{"NSErrorFailingURLStringKey", response.url}}),
                 true);
            return;
        }
        // The final URL after redirects wins; an empty one falls back to the request's URL.
        commit(response.body, response.finalURL.empty() ? load_->request.url : response.finalURL);
    };
    if (!client_.decideResponse) {
        proceed(true);
        return;
    }
    std::weak_ptr<WebPage> weak = weak_from_this();
    auto answered = std::make_shared<bool>(false);
    client_.decideResponse(response, [weak, answered, proceed](bool allow) {
        if (*answered) return;
        *answered = true;
        if (auto self = weak.lock()) proceed(allow);
    });
}

void WebPage::commit(const std::string& html, const std::string& url) {
    Load& load = *load_;
    load.url = url;
    load.document = HTMLDocument::parse(html);
    HistoryItem item{load.request, load.html, url};
    // A back/forward load reuses its entry and updates only its URL; a reload replaces the current
    // entry; anything else drops the forward entries and appends. Example: entries A,B,C at index
    // 1, then a load of D: resize(2) leaves A,B, D is appended, index_ becomes 2.
    if (load.historyIndex >= 0 && load.historyIndex < static_cast<int>(history_.size())) {
        index_ = load.historyIndex;
        history_[index_].url = url;
    } else if (load.type == NavigationType::Reload && index_ >= 0) {
        history_[index_] = item;
    } else {
        history_.resize(index_ + 1);
        history_.push_back(item);
        index_ = static_cast<int>(history_.size()) - 1;
    }
    url_ = url;
    request_ = load.request;
    title_ = load.document.title;
    // The new context is bound to the committed URL, which its cookie and navigation hooks use.
    newContext(url, title_);
    const uint64_t id = load.id;
    changed();
    setProgress(kCommitProgress);
    if (client_.didCommit) client_.didCommit();
    if (!current(id)) return;
    if (client_.didCreateContext) client_.didCreateContext(*context_);
    if (!current(id)) return;
    runNextScript();
}

void WebPage::newContext(const std::string& url, const std::string& title) {
    auto context = ScriptContext::create();
    std::weak_ptr<WebPage> weak = weak_from_this();
    DOMHooks hooks;
    hooks.titleChanged = [weak](const std::string& t) {
        auto self = weak.lock();
        if (!self) return;
        self->title_ = t;
        self->changed();
    };
    // url is captured now, so relative targets resolve against the page this context was made for,
    // even after another page commits.
    hooks.navigate = [weak, url](const std::string& target) {
        auto self = weak.lock();
        if (!self) return;
        net::HTTPRequest request;
        request.url = resolveURL(url, target);
        // Assigned during a script: the navigation starts once the script is done.
        fnd::MainQueue::async([weak, request] {
            if (auto page = weak.lock()) page->load(request, NavigationType::Other);
        });
    };
    hooks.alert = [weak](const std::string& m) {
        auto self = weak.lock();
        if (self && self->client_.alert) self->client_.alert(m);
    };
    hooks.confirm = [weak](const std::string& m) {
        auto self = weak.lock();
        return self && self->client_.confirm && self->client_.confirm(m);
    };
    hooks.prompt = [weak](const std::string& m, const std::string& d) -> std::optional<std::string> {
        auto self = weak.lock();
        if (!self || !self->client_.prompt) return std::nullopt;
        return self->client_.prompt(m, d);
    };
    // Script sees and sets the shared store's cookies of its page, never HttpOnly ones.
    hooks.cookies = [url] {
        std::string header;
        for (const auto& cookie : net::CookieStore::shared()->cookiesForURL(url)) {
            if (cookie.httpOnly) continue;
            header += (header.empty() ? "" : "; ") + cookie.name + "=" + cookie.value;
        }
        return header;
    };
    hooks.setCookie = [url](const std::string& value) {
        net::Cookie cookie;
        // Script may neither set an HttpOnly cookie nor overwrite an existing HttpOnly one with
        // the same name, domain and path.
        if (!net::CookieStore::parseSetCookie(value, url, cookie) || cookie.httpOnly) return;
        auto store = net::CookieStore::shared();
        for (const auto& existing : store->cookies())
            if (existing.httpOnly && existing.name == cookie.name && existing.domain == cookie.domain &&
                existing.path == cookie.path)
                return;
        store->setCookie(cookie);
    };
    DOMShim::install(*context, url.empty() ? kBlank : url, title, userAgent(), std::move(hooks));
    context_ = std::move(context);
}

void WebPage::runNextScript() {
    // With scripts off the cursor jumps to the end, so the loop is skipped and the load goes
    // straight to finish.
    if (load_ && !scriptsEnabled_) load_->nextScript = load_->document.scripts.size();
    while (load_ && load_->nextScript < load_->document.scripts.size()) {
        Load& load = *load_;
        const size_t index = load.nextScript++;
        const auto& script = load.document.scripts[index];
        // Example: four scripts give a share of 0.1 each; after the second one progress is 0.5 +
        // 0.1 × 2 = 0.7.
        const double share = (kScriptsProgress - kCommitProgress) / load.document.scripts.size();
        if (script.src.empty()) {
            // A local copy keeps the context alive through the evaluation, whatever happens to
            // context_ meanwhile.
            auto context = context_;
            const uint64_t id = load.id;
            auto r = context->evaluate(script.text, load.url);
            if (!r.ok()) context->reportUncaught(*r.error);
            // A hook called by the script may have stopped this load or started another.
            if (!current(id)) return;
            setProgress(kCommitProgress + share * (index + 1));
            continue;
        }
        // A src script: fetched like the page, run when it arrives; a failed
        // fetch skips it.
        net::HTTPRequest request;
        request.url = resolveURL(load.url, script.src);
        request.headers.set("Referer", load.url);
        std::weak_ptr<WebPage> weak = weak_from_this();
        const uint64_t id = load.id;
        // Only one src fetch at a time: the loop returns here and the callback resumes it. An
        // error or a status of 400 or more skips the script but still advances progress.
        load.cancel = loader_->load(
            prepared(request), [weak, id, url = request.url, share, index](const net::HTTPResponse& response,
                                                                           const std::optional<fnd::Error>& error) {
                auto self = weak.lock();
                if (!self || !self->current(id)) return;
                self->load_->cancel = nullptr;
                if (!error && response.statusCode < 400) {
                    auto context = self->context_;
                    auto r = context->evaluate(response.body, url);
                    if (!r.ok()) context->reportUncaught(*r.error);
                    if (!self->current(id)) return;
                }
                self->setProgress(kCommitProgress + share * (index + 1));
                self->runNextScript();
            });
        return;
    }
    // finish only runs when the loop ended because the scripts ran out, not because load_ went
    // away.
    if (load_) finish();
}

void WebPage::finish() {
    // Each hook and event below may run code that starts another load, hence a check after each.
    const uint64_t id = load_->id;
    auto context = context_;
    if (client_.didRunScripts) client_.didRunScripts(*context);
    if (!current(id)) return;
    DOMShim::setReadyState(*context, "interactive");
    DOMShim::dispatchDocumentEvent(*context, "DOMContentLoaded");
    if (!current(id)) return;
    DOMShim::setReadyState(*context, "complete");
    DOMShim::dispatchWindowEvent(*context, "load");
    if (!current(id)) return;
    // load_ is cleared before didFinish, so the client already sees the page as not loading.
    load_.reset();
    loading_ = false;
    changed();
    setProgress(1.0);
    if (client_.didFinish) client_.didFinish();
}

void WebPage::fail(const fnd::Error& error, bool provisional) {
    // A failure also ends at progress 1.0, with loading off.
    load_.reset();
    loading_ = false;
    changed();
    setProgress(1.0);
    if (client_.didFail) client_.didFail(error, provisional);
}

void WebPage::stopLoading() {
    if (!load_) return;
    if (load_->cancel) load_->cancel();
    const bool started = load_->started;
    // commit sets the load's URL, so an empty one means the cancel comes before commit and is
    // provisional.
    const bool committed = !load_->url.empty();
    // A load still awaiting its decision is dropped with no report; the late decision then fails
    // current(id).
    if (!started) {
        load_.reset();
        return;
    }
    fail(fnd::Error(fnd::url_error::kDomain, fnd::url_error::kCancelled, "cancelled"), !committed);
}

void WebPage::goTo(int index) {
    // An index outside the history is ignored.
    if (index < 0 || index >= static_cast<int>(history_.size())) return;
    Load load;
    load.request = history_[index].request;
    load.html = history_[index].html;
    load.type = NavigationType::BackForward;
    // Makes commit move index_ to this entry rather than append a new one.
    load.historyIndex = index;
    begin(std::move(load));
}

void WebPage::goBack() {
    if (canGoBack()) goTo(index_ - 1);
}

void WebPage::goForward() {
    if (canGoForward()) goTo(index_ + 1);
}

void WebPage::reload() {
    // Nothing has committed yet, so there is nothing to reload.
    if (index_ < 0) return;
    Load load;
    load.request = history_[index_].request;
    load.html = history_[index_].html;
    load.type = NavigationType::Reload;
    begin(std::move(load));
}

std::vector<std::string> WebPage::backForwardURLs() const {
    std::vector<std::string> urls;
    for (const auto& item : history_) urls.push_back(item.url);
    return urls;
}

void WebPage::setProgress(double value) {
    // An unchanged value notifies no one.
    if (value == progress_) return;
    progress_ = value;
    changed();
}

void WebPage::changed() {
    if (client_.stateChanged) client_.stateChanged();
}

} // namespace web
