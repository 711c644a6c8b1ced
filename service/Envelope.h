#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "service/ServiceRequest.h"

namespace svc {

// The result-code key of a path's endpoint family: "resultCode" for /ucenter/,
// "retcode" for everything else (/app/, /mapi/, ...).
std::string resultCodeKey(const std::string& path);

// {code key: 0, "msg", "data"}.
ServiceReply okReply(const std::string& path, const nlohmann::json& data);
ServiceReply okReply(const std::string& path);
// {code key: code, "msg": message, "resultMsg": message[, "data"]}.
ServiceReply failReply(const std::string& path, int code, const std::string& message);
ServiceReply failReply(const std::string& path, int code, const std::string& message, const nlohmann::json& data);

} // namespace svc
