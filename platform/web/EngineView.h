#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/net/HTTPMessage.h"
#include "platform/web/EngineCookies.h"
#include "platform/web/WebTypes.h"

namespace fnd {
class Timer;
}
struct _WebKitWebView;
struct _GtkWidget;
struct _GCancellable;
struct _cairo_surface;

namespace web {

// One page of the real engine, off screen: loads with the request's header
// fields and time-out, asks its client before every navigation of every
// frame, and reports start, commit, finish and failure (main frame) on the
// main thread. Made by create(), which starts the engine on first use.
class EngineView {
public:
    struct Client {
        // Asked for every navigation (see eventsPending for when); false
        // refuses it and the load fails with kFrameLoadInterruptedByPolicyChange.
        std::function<bool(const net::HTTPRequest&, NavigationType)> decide;
        std::function<void()> didStart;
        std::function<void()> didCommit;
        std::function<void()> didFinish;
        // A frame below the main one finished loading its document.
        std::function<void()> didFinishFrame;
        // Also after a finished load: the page's process ended
        // (kWebProcessTerminated), and the page with it.
        std::function<void(const fnd::Error&)> didFail;
        // Title, address, loading or progress changed, or whether the page
        // answers (answering()).
        std::function<void()> stateChanged;
        // The main frame's document (see drawnDocument()) reached the view's
        // pixels.
        std::function<void()> didDraw;
        // The page called a method of an exposed object: {"object",
        // "method", "args"}, a function among the args as {"$callback": id}.
        std::function<void(const std::string& json)> scriptCall;
        // Whether the client still has events of this view to hand on (a
        // finish it holds among them). A navigation's check (`decide`) then
        // waits for a later turn, the engine keeping its decision, so that
        // it never comes before them; otherwise it is asked at once.
        std::function<bool()> eventsPending;
        // Called before such a later check: what the client held goes first.
        std::function<void()> beforeDecide;

        // --- Hooks of the WebKit-like view (all optional) ---
        struct Dialog {
            enum class Kind { Alert, Confirm, Prompt } kind = Kind::Alert;
            std::string message;
            std::string defaultText; // a prompt's
        };
        struct DialogAnswer {
            bool confirmed = false;          // a confirm's
            std::optional<std::string> text; // a prompt's; none gives null
        };
        // Asked instead of `decide` when set, for every navigation of every
        // frame; the navigation waits for the answer. A refusal is reported to
        // nobody; an answer never given refuses.
        std::function<void(const net::HTTPRequest&, NavigationType, std::function<void(bool)> answer)> decideLater;
        // The response to a frame's document; false cancels it (a main frame's
        // load then fails with kFrameLoadInterruptedByPolicyChange).
        std::function<void(const net::HTTPResponse&, bool mainFrame, std::function<void(bool)> answer)> decideResponse;
        // The main frame's provisional load was redirected by its server.
        std::function<void()> didRedirect;
        // A script panel (alert, confirm, prompt): the page waits until the
        // answer is given; dropping the answer unanswered gives the defaults.
        std::function<void(const Dialog&, std::function<void(const DialogAnswer&)> answer)> scriptDialog;
        // window.webkit.messageHandlers.NAME.postMessage(body) for a name given
        // to addMessageHandler: the name and the body as JSON ("null" when it
        // has none).
        std::function<void(const std::string& name, const std::string& json)> scriptMessage;
    };
    struct Result {
        std::optional<std::string> json; // none for undefined
        std::string text;                // String(value); "" for undefined and null
        std::optional<std::string> exception;
    };
    using Evaluation = std::function<void(const Result&)>;

    // nullptr when the engine cannot start here (logged). The size is in the
    // screen's points; without one the view has the screen's, so a page's
    // first layout is at the width it will show at, whenever its place comes
    // to size it.
    static std::unique_ptr<EngineView> create(Client client, int width = 0, int height = 0);
    ~EngineView();
    EngineView(const EngineView&) = delete;
    EngineView& operator=(const EngineView&) = delete;

    void load(const net::HTTPRequest& request);
    void loadHTML(const std::string& html, const std::string& baseURL);
    void stop();
    void reload();
    bool canGoBack() const;
    bool canGoForward() const;
    void goBack();
    void goForward();

    // From load() on, also while the page waits for the engine to start it.
    bool isLoading() const;
    double progress() const;
    std::string title() const;
    std::string url() const;
    // The main frame's last committed request.
    const net::HTTPRequest& request() const { return committed_; }
    // The main frame's document: a new number at each commit, counted as
    // the engine reports it (before any answer that document gives).
    uint64_t document() const { return documents_; }
    // The last document whose pixels the view has (a frame of it was drawn
    // and handed over, or the page could not draw one); until a new
    // document draws, the view shows the one before.
    uint64_t drawnDocument() const { return drawn_; }
    // Navigations whose check waits for a later turn.
    int keptDecisions() const { return kept_; }
    // Where its load stands, for a log or a failed test.
    std::string loadState() const;

    // The app's own script world: the page's scripts cannot reach what lives there.
    static constexpr const char* kAppWorld = "harvest";
    // Runs in the page's main frame, in `world` (null: the page's own); the
    // completion comes on the main thread.
    void evaluate(const std::string& script, Evaluation completion, const char* world = nullptr);
    // Waits (the engine's events only) up to `timeout` real seconds
    // (answerSeconds() when negative); an exception or the time running out
    // gives an exception result. A page that does not answer (see
    // answering()) gets no wait at all.
    Result evaluateNow(const std::string& script, double timeout = -1, const char* world = nullptr);

    // Whether the page's process answers: the engine deems it responsive and
    // no wait of ours on it ran out unanswered. A shown page is asked every
    // kAskSeconds of the app's clock whether it answers, touched or not. One
    // that does not answer (an ask left unanswered, the engine's verdict or
    // a wait of ours) for unresponsiveLimit() on the app's clock and on the
    // real one has its process ended, which the client hears as a failure
    // (kWebProcessTerminated): however far a test's clock runs ahead, a page
    // has that long in real time to answer.
    bool answering() const;
    // An ask is out and not answered yet.
    bool asking() const { return asked_.has_value(); }
    static constexpr double kAskSeconds = 1;
    // One tick of the engine's ask timer (WebEngine's, every kAskSeconds of
    // the app's clock): asks the shown pages, then checks how long each live
    // one has not answered.
    static void askShownPages();
    // The "web.unresponsiveSeconds" setting, 20 s unless set.
    static double unresponsiveLimit();
    // How long one wait for a page's answer lasts, in real seconds: 5, or
    // while a deadline is set, the time left to it.
    static double answerSeconds();
    // The wait for one answer of a page when no command bounds it.
    static constexpr double kAnswerSeconds = 5;
    // Sets (or clears) that deadline and returns the one before: the
    // driver's bound on a command, so a page that is slow on a busy machine
    // is waited for as long as the command may take.
    using Deadline = std::optional<std::chrono::steady_clock::time_point>;
    static Deadline setAnswerDeadline(Deadline deadline);

    // Puts an object into the main frame's document while it is `document`
    // (see document()) and of `origin`
    // (spec, JSON: {"object", "methods", "constants", "ready"}), then runs
    // the ready script there. Its methods dispatch their call on the
    // document's window; a listener in the app's script world, which the
    // page's scripts cannot reach, hands it to the engine's message handler
    // (registered in that world only), and so to Client::scriptCall.
    // `ready` (main thread, later) gets the document's title once the ready
    // script ran; none when nothing was set up.
    using ExposeCompletion = std::function<void(const std::optional<std::string>& title)>;
    void expose(uint64_t document, const std::string& origin, const std::string& spec, ExposeCompletion ready = {});
    // Calls a function a page handed over (its id; `args` a JSON array) in
    // the page's world if the main frame still shows that page's document
    // (of `origin`, exposed to with `key` in its spec; any other throws),
    // without waiting: the completion (main thread, never inside this call) gets what it returned as `json` (a promise's value
    // once it settles; none for undefined) or what it threw (one of a
    // document the page has left throws, as does a page that does not
    // answer); none when the page's process went away meanwhile. Without a
    // completion nothing waits for the page's answer. Returns what to call
    // when the caller stops waiting: the call no longer counts as in flight.
    using CallBackCompletion = std::function<void(const std::optional<Result>&)>;
    std::function<void()> callBack(uint64_t id, const std::string& args, const std::string& origin,
                                   const std::string& key, CallBackCompletion completion);
    // Calls of callBack the page has not answered yet (what they make the
    // page do is the page's work, which the driver waits for).
    int callsInFlight() const { return *callsInFlight_; }

    // The visible page's pixels, written as PNG to `path` when one is given;
    // the completion (main thread) says whether there were pixels.
    void snapshot(const std::string& path, std::function<void(bool)> completion);
    // The visible page's pixels as the engine draws them (null: none); the
    // completion owns the surface. Never called once the view is gone. A
    // caller's `cancellable` ends the wait earlier (the completion then gets
    // what the engine still gives, or null).
    void snapshotSurface(std::function<void(_cairo_surface*)> completion, _GCancellable* cancellable = nullptr);
    // Notes a wait of the caller's on this page that ran out unanswered, and
    // an answer that came after all.
    void noteUnanswered();
    void noteAnswered();

    // In the widget's pixels.
    void setSize(int width, int height);
    // In the screen's points, drawn at the page's zoom: the pixels the
    // page's place has wherever it shows, so it is laid out and painted for
    // them before it shows.
    void setPointSize(int width, int height);
    _WebKitWebView* webView() const { return view_; }

    // --- Page set-up of the WebKit-like view (each view has its own) ---
    struct Preferences {
        double minimumFontSize = 0;
        bool javaScriptEnabled = true; // off: the page's own scripts do not run
        bool javaScriptCanOpenWindowsAutomatically = false;
    };
    struct UserScript {
        std::string source;
        bool atDocumentStart = false;
        bool mainFrameOnly = true;
    };
    void setPreferences(const Preferences& preferences);
    // Offers window.webkit.messageHandlers.NAME to the pages (the open one
    // too); false when the name is taken.
    bool addMessageHandler(const std::string& name);
    void removeMessageHandler(const std::string& name);
    // Run by the engine in each new document (not the one on show).
    void setUserScripts(const std::vector<UserScript>& scripts);

private:
    struct Signals;
    struct PageHooks;
    struct Bridge;
    void connectPageHooks();
    void listenToBridge();
    // The WebKit-like view's part of the one decide-policy and load-changed
    // handler (engine types as plain values: this header names none).
    bool decideForPage(void* decision, int type);
    void pageLoadEvent(int event);
    explicit EngineView(Client client);
    void loadAgain(const net::HTTPRequest& request);
    void failLoad(const fnd::Error& error);
    void endLoad();
    void startTimeout(double seconds);
    void checkResponsive();
    void processTerminated();
    void ask(bool shown);
    // Since when it has not answered (none: it answers, or its process is gone).
    struct Moment;
    std::optional<Moment> silentSince() const;
    void checkSilence();
    void endProcess(const char* why);
    // Asks the new document for a frame, to hear when its pixels are the view's.
    void watchFirstFrame();

    Client client_;
    // The "Cookie" field cookies of this view's load, until it commits.
    cookies::RequestCookies requestCookies_;
    _GtkWidget* window_ = nullptr;
    _WebKitWebView* view_ = nullptr;
    _GCancellable* cancellable_ = nullptr;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::shared_ptr<int> callsInFlight_ = std::make_shared<int>(0);
    // The main frame's load in progress: already reported failed, or stopped by
    // the time-out (the engine's own cancellation then stays unreported).
    bool loadReported_ = false;
    bool refused_ = false;
    bool stopRequested_ = false;
    bool untrusted_ = false;
    // A load was asked for and has not started: events until then are the
    // replaced load's.
    bool awaitingStart_ = false;
    bool skipFinish_ = false;
    // load() was asked and the engine has not started it yet (the cookie
    // hand-over goes first): the view counts as loading.
    bool requested_ = false;
    // Which load() a cookie hand-over still in flight belongs to: any
    // navigation asked since (or the load's failure) leaves it unstarted.
    uint64_t loadSerial_ = 0;
    int kept_ = 0;
    // A wait of ours ran out unanswered, and no answer came since.
    bool unanswered_ = false;
    // answering() as last checked.
    bool wasAnswering_ = true;
    // A moment on both clocks: the app's and the real one.
    struct Moment {
        double app = 0;
        std::chrono::steady_clock::time_point real;
        static Moment now();
    };
    // Since when answering() is false; the ask that is out, and which one.
    std::optional<Moment> silentSince_;
    std::optional<Moment> asked_;
    uint64_t asks_ = 0;
    // The page's process ended and no document committed since.
    bool processGone_ = false;
    // The end of the limit on the real clock (a GLib source; 0: none running).
    unsigned confirmTimer_ = 0;
    // Hosts whose certificate this load already checked.
    std::set<std::string> tlsRetried_;
    // A link aimed at a new window, allowed, until the engine asks for the
    // window; then what loads in this view in its place.
    std::string newWindow_;
    std::string inPlace_;
    net::HTTPRequest pending_;
    net::HTTPRequest committed_;
    uint64_t documents_ = 0;
    uint64_t drawn_ = 0;
    // Why its page's process last ended, and its last load's failure (for loadState).
    std::string ended_;
    std::string failed_;
    std::shared_ptr<fnd::Timer> timeout_;

    // Message handler names and their signal connections.
    std::map<std::string, unsigned long> messageHandlers_;
};

} // namespace web
