/*
 * Both values come straight from the platform: a random UUID from the crypto layer and the current
 * time from the date layer.
 */
#include "Tool/Category/NSString/NSString+UUID.h"

#include "platform/device/Crypto.h"
#include "platform/foundation/Date.h"

namespace ext {

std::string UUID() { return dev::crypto::uuidString(); }

std::string UUIDTimestamp() { return fnd::Date::millisecondsString(fnd::Date::now()); }

} // namespace ext
