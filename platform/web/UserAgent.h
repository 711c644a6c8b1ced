#pragma once

#include <string>

namespace web {

// The user agent every web view of the process sends, and navigator.userAgent.
// A process-wide value (the platform keeps it as the "UserAgent" registration
// of the user defaults); defaultUserAgent() until one is set.
std::string userAgent();
void setUserAgent(const std::string& value);
std::string defaultUserAgent();

} // namespace web
