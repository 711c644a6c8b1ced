// "/app/collect": one analytics line per request, as the raw body. Every line
// stays in the request log; the admin path lists them.
#include <nlohmann/json.hpp>

#include "service/Envelope.h"
#include "service/Service.h"
#include "service/endpoints/Endpoints.h"

namespace svc {

namespace {
constexpr int kEmptyLine = 1;
constexpr const char* kCollectPath = "/app/collect";
} // namespace

void registerCollectEndpoints(Service& service) {
    ServiceState& state = service.state();
    service.route("POST", kCollectPath, [](const ServiceRequest& r) {
        if (r.body.empty()) return failReply(r.path, kEmptyLine, "内容为空");
        return okReply(r.path);
    });
    service.route("GET", "/__admin/collect", [&state](const ServiceRequest&) {
        auto lines = nlohmann::json::array();
        for (const auto& entry : state.requestLog(kCollectPath)) lines.push_back(entry.body);
        return ServiceReply::json({{"lines", lines}});
    });
}

} // namespace svc
