#pragma once

namespace web {

// The shared URL cache of web pages. Pages are never cached here (every load
// goes to the network), so clearing has nothing to remove; hosts call it when
// they close, as the platform expects.
class URLCache {
public:
    static void removeAllCachedResponses();
    static void clear() { removeAllCachedResponses(); }
};

} // namespace web
