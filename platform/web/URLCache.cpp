/*
 * Both clear() and removeAllCachedResponses() end here and do nothing.
 */
#include "platform/web/URLCache.h"

namespace web {

void URLCache::removeAllCachedResponses() {}

} // namespace web
