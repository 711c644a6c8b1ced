#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/net/CookieStore.h"
#include "platform/net/HTTPMessage.h"

namespace web::cookies {

// The engine's cookie store and the client's are one store to the user. They
// are kept so change by change, through the engine's cookie manager: what
// the client changes goes to the engine as it happens (each cookie added or
// deleted; a load first takes up what is still on its way), and what a page
// changed comes back when the engine says its store changed. A value one
// side left alone never overwrites the other side's newer one. Main thread
// only.

// A page request's own "Cookie" field cookies, held by the view that loads
// it: the engine's cookie handling replaces that field with its store's
// cookies, so they go into its store for the request's host until that
// view's load commits; they never become the client's. One per view, so
// views loading at once keep their own.
class RequestCookies {
public:
    RequestCookies();
    // Those still in the engine's store are let go.
    ~RequestCookies();
    RequestCookies(const RequestCookies&) = delete;
    RequestCookies& operator=(const RequestCookies&) = delete;

    std::vector<net::Cookie> cookies;
    // The origin they are for: cookies ignore ports, so a redirect to
    // another origin drops them before it is followed.
    std::string origin;
};

// Hands over what the client changed since the engine last heard (a store
// it did not follow yet), and the request's own "Cookie" field (into `own`);
// `then` runs once the engine holds them and every change on its way, at
// once when there is nothing.
void handOver(const net::HTTPRequest& request, RequestCookies& own, std::function<void()> then);

// Whether a redirect to `url` leaves the origin the request's own cookies
// were for (they are then dropped first).
bool requestCookiesLeave(const RequestCookies& own, const std::string& url);
// The request's own cookies out of the engine's store; `then` runs once the
// store has let them go.
void dropRequestCookies(RequestCookies& own, std::function<void()> then = nullptr);

// Calls to the engine's network side (cookie changes, the waits below) not
// yet done.
size_t changesInFlight();

// Loads handed over from now on wait until the engine's network side has
// done what was sent to it before this (a certificate allowed for a host):
// a look at its store goes the same way and, as the engine handles one
// channel's messages in order, comes back after that. A load goes there
// through the page's process, a way that may overtake.
void holdLoadsUntilNetworkCaughtUp();

// Starts listening to the engine's store (once per process).
void watchEngine();

// The host of a URL, "" when it has none.
std::string hostOf(const std::string& url);

} // namespace web::cookies
