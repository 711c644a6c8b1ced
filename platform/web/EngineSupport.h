#pragma once

// What the engine-backed views share (their .cpp files only): the engine's
// types in ours, and the client's trust in its configured authority.
#include <webkit2/webkit2.h>

#include "platform/net/HTTPMessage.h"
#include "platform/web/WebTypes.h"

namespace web::engine {

NavigationType navigationType(WebKitNavigationType type);
net::HTTPRequest requestFrom(WebKitURIRequest* request);
// Every field of `headers` (none when null), in order.
net::HTTPHeaders headersFrom(SoupMessageHeaders* headers);

// Whether `certificate` chains to the configured authority and names the host
// of `uri`; if so it is allowed for that host from now on.
bool trustedByConfiguredCA(GTlsCertificate* certificate, const char* uri);
// The configured authority's own certificate, allowed for each name it
// carries and vouches for: the client's stand-in serves that very
// certificate, so its pages load without a failed first attempt.
void allowConfiguredCertificate();

} // namespace web::engine
