#pragma once

#include <string>

namespace web {

// The user agent every web view of the process sends, and navigator.userAgent:
// the "UserAgent" user default (a stored value, else the registration domain's),
// else defaultUserAgent().
std::string userAgent();
// Registers "UserAgent" in the user defaults' registration domain (never stored).
void setUserAgent(const std::string& value);
std::string defaultUserAgent();

} // namespace web
