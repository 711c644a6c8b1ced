#pragma once

#include <string>

#include "platform/foundation/Error.h"

namespace net {

// An error in the platform's URL domain with its readable text and the failing URL.
fnd::Error urlError(long code, const std::string& url, const std::string& detail = {});

} // namespace net
