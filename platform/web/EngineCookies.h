#pragma once

#include <functional>
#include <string>

#include "platform/net/HTTPMessage.h"

namespace web::cookies {

// The engine's cookie store and the client's are one store to the user. They
// are kept so change by change, through the engine's cookie manager: what
// the client changed goes to the engine before a load (each cookie added or
// deleted; nothing at all when nothing changed), and what a page changed
// comes back when the engine says its store changed. A value one side left
// alone never overwrites the other side's newer one. Main thread only.

// Hands over what the client changed since the engine last heard, and the
// request's own "Cookie" field (for its host, until the load commits); `then`
// runs once the engine holds them, at once when there is nothing to hand over.
void handOver(const net::HTTPRequest& request, std::function<void()> then);

// Whether a redirect to `url` leaves the origin the request's own cookies
// were for (they are then dropped first).
bool requestCookiesLeave(const std::string& url);
// The request's own cookies out of the engine's store; `then` runs once the
// store has let them go.
void dropRequestCookies(std::function<void()> then = nullptr);

// Starts listening to the engine's store (once per process).
void watchEngine();

// The host of a URL, "" when it has none.
std::string hostOf(const std::string& url);

} // namespace web::cookies
