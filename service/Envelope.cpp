/*
 * Builds JSON reply bodies whose code key depends on the path. Success carries code 0, a fixed
 * message and data; failure repeats its message under both keys.
 */
#include "service/Envelope.h"

#include <nlohmann/json.hpp>

namespace svc {

std::string resultCodeKey(const std::string& path) {
    // Tests for the prefix: "/ucenter/login" gives "resultCode", while "/ucenter" without a
    // trailing slash gives "retcode".
    return path.rfind("/ucenter/", 0) == 0 ? "resultCode" : "retcode";
}

ServiceReply okReply(const std::string& path, const nlohmann::json& data) {
    nlohmann::json body = {{resultCodeKey(path), 0}, {"msg", "成功"}, {"data", data}};
    return ServiceReply::json(body);
}

ServiceReply okReply(const std::string& path) { return okReply(path, nlohmann::json::object()); }

ServiceReply failReply(const std::string& path, int code, const std::string& message) {
    nlohmann::json body = {{resultCodeKey(path), code}, {"msg", message}, {"resultMsg", message}};
    return ServiceReply::json(body);
}

ServiceReply failReply(const std::string& path, int code, const std::string& message, const nlohmann::json& data) {
    nlohmann::json body = {{resultCodeKey(path), code}, {"msg", message}, {"resultMsg", message}, {"data", data}};
    return ServiceReply::json(body);
}

} // namespace svc
