/*
 * Forwards to the network layer's percent-encoder, which decides which characters are kept.
 */
#include "Tool/Category/NSString/NSString+OAURLEncodingAdditions.h"

#include "platform/net/URLParts.h"

namespace ext {

std::string URLEncodedString(const std::string& text) { return net::percentEncode(text); }

} // namespace ext
