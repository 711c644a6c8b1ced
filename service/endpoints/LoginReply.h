#pragma once

#include <nlohmann/json_fwd.hpp>

#include "service/ServiceState.h"

namespace svc {

// The "data" of a successful login (also of a registration): the user and the
// session's tokens and purse values.
nlohmann::json loginReplyData(const User& user, const Session& session);

} // namespace svc
