#include "platform/web/EngineCookies.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <webkit2/webkit2.h>

#include "platform/foundation/RunLoop.h"
#include "platform/net/CookieStore.h"
#include "platform/web/WebEngine.h"
#include "platform/web/extension/SessionScope.h"

namespace web::cookies {

namespace {

WebKitCookieManager* manager() {
    return webkit_website_data_manager_get_cookie_manager(
        webkit_web_context_get_website_data_manager(WebEngine::shared().context()));
}

bool sameCookie(const net::Cookie& a, const net::Cookie& b) {
    return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

bool sameContent(const net::Cookie& a, const net::Cookie& b) {
    return a.value == b.value && a.secure == b.secure && a.httpOnly == b.httpOnly;
}

// What the engine's store holds, as last handed over or seen there: the line
// between what one side changed and what it left alone.
std::vector<net::Cookie>& engineHolds() {
    static std::vector<net::Cookie> cookies;
    return cookies;
}

// Bumped by every hand-over that changes the engine's store: a look at the
// store asked for before it is stale (the change's own signal follows).
uint64_t& handOvers() {
    static uint64_t count = 0;
    return count;
}

std::vector<net::Cookie>::iterator findIn(std::vector<net::Cookie>& list, const net::Cookie& c) {
    return std::find_if(list.begin(), list.end(), [&](const net::Cookie& o) { return sameCookie(o, c); });
}

// Every live view's request cookies: none of them is the client's.
std::vector<const RequestCookies*>& liveRequestCookies() {
    static std::vector<const RequestCookies*> all;
    return all;
}

bool isRequestCookie(const net::Cookie& c) {
    for (const auto* own : liveRequestCookies())
        for (const auto& r : own->cookies)
            if (r.name == c.name && r.value == c.value && r.domain == c.domain) return true;
    return false;
}

std::vector<net::Cookie> parseRequestCookies(const net::HTTPRequest& request) {
    std::vector<net::Cookie> out;
    const std::string field = request.headers.value("Cookie");
    const bool allowed = !request.scope || !request.scope->covers("Cookie") ||
                         (request.scope->allows && request.scope->allows(request.url));
    const std::string host = hostOf(request.url);
    if (field.empty() || !allowed || host.empty()) return out;
    size_t start = 0;
    while (start < field.size()) {
        size_t end = field.find(';', start);
        if (end == std::string::npos) end = field.size();
        std::string pair = field.substr(start, end - start);
        start = end + 1;
        pair.erase(0, pair.find_first_not_of(' '));
        const size_t eq = pair.find('=');
        if (eq == std::string::npos || eq == 0) continue;
        net::Cookie c;
        c.name = pair.substr(0, eq);
        c.value = pair.substr(eq + 1);
        c.domain = host;
        c.path = "/";
        out.push_back(c);
    }
    return out;
}

SoupCookie* soupCookie(const net::Cookie& c) {
    SoupCookie* cookie = soup_cookie_new(c.name.c_str(), c.value.c_str(), c.domain.c_str(), c.path.c_str(), -1);
    soup_cookie_set_secure(cookie, c.secure);
    soup_cookie_set_http_only(cookie, c.httpOnly);
    if (!c.isSessionOnly()) {
        GDateTime* expires = g_date_time_new_from_unix_utc(static_cast<gint64>(c.expires));
        soup_cookie_set_expires(cookie, expires);
        g_date_time_unref(expires);
    }
    return cookie;
}

net::Cookie cookieFrom(SoupCookie* cookie) {
    net::Cookie c;
    c.name = soup_cookie_get_name(cookie);
    c.value = soup_cookie_get_value(cookie);
    c.domain = soup_cookie_get_domain(cookie) ? soup_cookie_get_domain(cookie) : "";
    c.path = soup_cookie_get_path(cookie) ? soup_cookie_get_path(cookie) : "/";
    c.secure = soup_cookie_get_secure(cookie);
    c.httpOnly = soup_cookie_get_http_only(cookie);
    if (GDateTime* expires = soup_cookie_get_expires(cookie)) c.expires = static_cast<double>(g_date_time_to_unix(expires));
    return c;
}

// Runs `then` once every change sent to the engine is done.
struct Countdown {
    size_t left;
    std::function<void()> then;
    static Countdown* of(size_t count, std::function<void()> then) { return new Countdown{count, std::move(then)}; }
    static void done(gpointer data) {
        auto* c = static_cast<Countdown*>(data);
        if (--c->left > 0) return;
        if (c->then) c->then();
        delete c;
    }
};

// Changes sent to the engine's store and not yet done, and what waits for
// them all.
struct Settling {
    size_t inFlight = 0;
    std::vector<std::function<void()>> waiters;
};
Settling& settling() {
    static Settling s;
    return s;
}

void whenSettled(std::function<void()> then) {
    if (settling().inFlight == 0) return then();
    settling().waiters.push_back(std::move(then));
}

void settled() {
    if (--settling().inFlight > 0) return;
    for (auto& then : std::exchange(settling().waiters, {})) then();
}

// What a change does to the engine's store.
enum class Change {
    add,
    // The one with this value: the store finds a cookie to delete by its
    // name, value and path within its domain.
    removeThis,
    // Whatever value it has now (a page may have changed it since it was
    // last seen): an expired one put in its place takes it out.
    removeAny,
};

// One cookie into the engine's store, or out of it; the countdown (if any)
// hears when the store is done.
void change(const net::Cookie& c, Change what, Countdown* countdown) {
    const bool deleting = what == Change::removeThis;
    SoupCookie* cookie = what == Change::removeThis
                             ? soup_cookie_new(c.name.c_str(), c.value.c_str(), c.domain.c_str(), c.path.c_str(), -1)
                             : soupCookie(c);
    if (what == Change::removeAny) {
        GDateTime* past = g_date_time_new_from_unix_utc(1);
        soup_cookie_set_expires(cookie, past);
        g_date_time_unref(past);
    }
    struct Call {
        bool deleting;
        Countdown* countdown;
        net::Cookie cookie;
    };
    auto finished = [](GObject* source, GAsyncResult* async, gpointer data) {
        std::unique_ptr<Call> call(static_cast<Call*>(data));
        auto* cookies = WEBKIT_COOKIE_MANAGER(source);
        if (call->deleting) {
            webkit_cookie_manager_delete_cookie_finish(cookies, async, nullptr);
        } else if (!webkit_cookie_manager_add_cookie_finish(cookies, async, nullptr)) {
            // Not in the engine's store after all: held there, its absence
            // would read as a page's deletion and take it from the client.
            auto& holds = engineHolds();
            auto held = findIn(holds, call->cookie);
            if (held != holds.end() && sameContent(*held, call->cookie)) {
                holds.erase(held);
                ++handOvers();
            }
        }
        if (call->countdown) Countdown::done(call->countdown);
        settled();
    };
    ++settling().inFlight;
    auto* call = new Call{deleting, countdown, c};
    if (deleting)
        webkit_cookie_manager_delete_cookie(manager(), cookie, nullptr, finished, call);
    else
        webkit_cookie_manager_add_cookie(manager(), cookie, nullptr, finished, call);
    soup_cookie_free(cookie);
}

// Set while a page's changes go into the client's store: they came from
// the engine and go nowhere else.
bool& pulling() {
    static bool on = false;
    return on;
}

// One look at the engine's store at a time; a change told meanwhile asks
// for another once it is back.
struct Pulls {
    bool asking = false;
    bool again = false;
};
Pulls& pulls() {
    static Pulls p;
    return p;
}

// What a page changed in the engine's store, into the client's.
void take(GList* list) {
    auto store = net::CookieStore::shared();
    auto& holds = engineHolds();
    pulling() = true;
    std::vector<net::Cookie> now;
    for (GList* item = list; item; item = item->next) {
        net::Cookie c = cookieFrom(static_cast<SoupCookie*>(item->data));
        if (isRequestCookie(c)) continue;
        // Unchanged by the page: the client's store stays as it is (it may
        // have changed or removed it since).
        auto was = findIn(holds, c);
        if (was == holds.end() || !sameContent(*was, c)) store->setCookie(c);
        now.push_back(std::move(c));
    }
    // Gone from the engine's store: a page removed it.
    for (const auto& c : holds)
        if (findIn(now, c) == now.end()) store->deleteCookie(c);
    pulling() = false;
    holds = std::move(now);
}

// Asked whenever the engine says its store changed.
void pull() {
    if (std::exchange(pulls().asking, true)) {
        pulls().again = true;
        return;
    }
    pulls().again = false;
    webkit_cookie_manager_get_all_cookies(
        manager(), nullptr,
        [](GObject* source, GAsyncResult* async, gpointer asked) {
            GError* error = nullptr;
            GList* list = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), async, &error);
            pulls().asking = false;
            // A hand-over since the look was asked is not in it: look again,
            // as a hand-over that changed nothing sends no signal. A failed
            // look is no empty store.
            const bool stale = GPOINTER_TO_SIZE(asked) != handOvers();
            if (error) g_error_free(error);
            else if (!stale) take(list);
            g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
            if (stale || pulls().again) pull();
        },
        GSIZE_TO_POINTER(handOvers()));
}

// Records that the engine is to hold `c`; false when it holds it already.
bool hold(std::vector<net::Cookie>& holds, const net::Cookie& c) {
    auto held = findIn(holds, c);
    if (held != holds.end() && sameContent(*held, c)) return false;
    if (held != holds.end()) *held = c;
    else holds.push_back(c);
    return true;
}

// One cookie the client changed, into the engine's store as it is in the
// client's now: changes told from other threads may come out of order, and
// the last one told finds the store's last word.
void clientChanged(const net::Cookie& told) {
    if (pulling() || !WebEngine::shared().running()) return;
    auto& holds = engineHolds();
    const std::vector<net::Cookie> client = net::CookieStore::shared()->cookies();
    auto now = std::find_if(client.begin(), client.end(), [&](const net::Cookie& c) { return sameCookie(c, told); });
    if (now == client.end()) {
        // Out of the engine's store whatever value a page gave it since.
        auto held = findIn(holds, told);
        if (held != holds.end()) holds.erase(held);
        ++handOvers();
        change(told, Change::removeAny, nullptr);
        return;
    }
    if (!hold(holds, *now)) return;
    ++handOvers();
    change(*now, Change::add, nullptr);
}

// The client emptied its store: the engine's empties whole, with what a
// page set that the engine has not told the client of yet (a look at the
// store on its way is stale), and loads wait until it has. An open page's
// own write comes to the store on another channel, unordered with this: one
// the store takes first goes too.
void clientCleared() {
    if (pulling() || !WebEngine::shared().running()) return;
    engineHolds().clear();
    ++handOvers();
    ++settling().inFlight;
    webkit_website_data_manager_clear(
        webkit_web_context_get_website_data_manager(WebEngine::shared().context()), WEBKIT_WEBSITE_DATA_COOKIES, 0,
        nullptr,
        [](GObject* source, GAsyncResult* async, gpointer) {
            webkit_website_data_manager_clear_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), async, nullptr);
            settled();
        },
        nullptr);
}

// The client's store hands its changes over from now on (a new store, one
// per test, is taken up at the next view or load).
void followClient() {
    static std::weak_ptr<net::CookieStore> followed;
    auto store = net::CookieStore::shared();
    if (followed.lock() == store) return;
    followed = store;
    std::weak_ptr<net::CookieStore> weak = store;
    store->setChangeHandler([weak](const net::Cookie* changed) {
        std::optional<net::Cookie> told;
        if (changed) told = *changed;
        auto tell = [told] { told ? clientChanged(*told) : clientCleared(); };
        // The store is written on other threads too (replies to the client's requests).
        if (WebEngine::onEngineThread()) return tell();
        fnd::MainQueue::async([weak, tell] {
            if (weak.lock() == net::CookieStore::shared()) tell();
        });
    });
}

} // namespace

std::string hostOf(const std::string& url) {
    GUri* parsed = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!parsed) return {};
    std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    g_uri_unref(parsed);
    return host;
}

void handOver(const net::HTTPRequest& request, RequestCookies& own, std::function<void()> then) {
    followClient();
    auto& holds = engineHolds();
    const std::vector<net::Cookie> client = net::CookieStore::shared()->cookies();
    std::vector<net::Cookie> adds, removals;
    for (const auto& c : client)
        if (hold(holds, c)) adds.push_back(c);
    for (auto it = holds.begin(); it != holds.end();) {
        if (std::any_of(client.begin(), client.end(), [&](const net::Cookie& c) { return sameCookie(c, *it); })) {
            ++it;
            continue;
        }
        removals.push_back(*it);
        it = holds.erase(it);
    }
    // Those of a load this one replaces before it committed go first.
    std::vector<net::Cookie> ownNow = parseRequestCookies(request), ownGone;
    for (const auto& c : own.cookies)
        if (std::none_of(ownNow.begin(), ownNow.end(), [&](const net::Cookie& o) { return sameCookie(o, c); }))
            ownGone.push_back(c);
    own.cookies = std::move(ownNow);
    own.origin = own.cookies.empty() ? std::string() : extension::SessionScope::originOf(request.url);
    for (const auto& c : own.cookies) adds.push_back(c);
    // Sent in order on the engine's one channel to its store: a look at the
    // store asked for later sees them. The load waits for these and for the
    // client's changes already on their way.
    if (!adds.empty() || !removals.empty() || !ownGone.empty()) ++handOvers();
    for (const auto& c : removals) change(c, Change::removeAny, nullptr);
    for (const auto& c : ownGone) change(c, Change::removeThis, nullptr);
    for (const auto& c : adds) change(c, Change::add, nullptr);
    whenSettled(std::move(then));
}

RequestCookies::RequestCookies() { liveRequestCookies().push_back(this); }

RequestCookies::~RequestCookies() {
    auto& all = liveRequestCookies();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (!cookies.empty()) dropRequestCookies(*this);
}

bool requestCookiesLeave(const RequestCookies& own, const std::string& url) {
    return !own.cookies.empty() && extension::SessionScope::originOf(url) != own.origin;
}

void dropRequestCookies(RequestCookies& own, std::function<void()> then) {
    const std::vector<net::Cookie> going = std::exchange(own.cookies, {});
    own.origin.clear();
    if (going.empty()) {
        if (then) then();
        return;
    }
    // A look at the store asked for before this is stale, so they are no
    // longer needed to tell them from the client's.
    ++handOvers();
    auto* countdown = Countdown::of(going.size(), std::move(then));
    for (const auto& c : going) change(c, Change::removeThis, countdown);
}

size_t changesInFlight() { return settling().inFlight; }

void holdLoadsUntilNetworkCaughtUp() {
    ++settling().inFlight;
    webkit_cookie_manager_get_all_cookies(
        manager(), nullptr,
        [](GObject* source, GAsyncResult* async, gpointer) {
            GList* list = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), async, nullptr);
            g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
            settled();
        },
        nullptr);
}

void watchEngine() {
    followClient();
    static const bool watching = [] {
        g_signal_connect(manager(), "changed", G_CALLBACK(+[](WebKitCookieManager*, gpointer) { pull(); }), nullptr);
        return true;
    }();
    (void)watching;
}

} // namespace web::cookies
