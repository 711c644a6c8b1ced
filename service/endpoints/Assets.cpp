// The asset summary "/mapi/fjq/asset/totalAsset": the figures of the
// session's user from the "assets" of accounts.json, zero for anyone else.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "service/Envelope.h"
#include "service/Service.h"
#include "service/endpoints/Endpoints.h"
#include "service/endpoints/FixtureOverrides.h"

namespace svc {

namespace {

constexpr const char* kTotalAssetPath = "/mapi/fjq/asset/totalAsset";
constexpr const char* kFigureKeys[] = {"total",      "total_income", "total_transit", "lastincome",   "fund_total",
                                       "smv_total",  "tpk_total",    "fjq_total",     "fintech_total"};

nlohmann::json readAssets(const std::string& resourceDir) {
    auto fixture = readFixtureFile(resourceDir + "/accounts.json");
    auto assets = fixture.find("assets");
    return assets != fixture.end() && assets->is_object() ? *assets : nlohmann::json::object();
}

// Every key present: a user without an entry, or an entry without a key, owns 0.
nlohmann::json figuresOf(const nlohmann::json& assets, const std::string& userId) {
    const auto entry = assets.find(userId);
    nlohmann::json data = nlohmann::json::object();
    for (const char* key : kFigureKeys) {
        data[key] = 0;
        if (entry != assets.end() && entry->is_object() && entry->contains(key) && (*entry)[key].is_number())
            data[key] = (*entry)[key];
    }
    return data;
}

} // namespace

void registerAssetEndpoints(Service& service) {
    ServiceState& state = service.state();
    auto assets = std::make_shared<const nlohmann::json>(readAssets(state.resourceDir()));
    service.route("POST", kTotalAssetPath, [&state, assets](const ServiceRequest& r) {
        const Auth auth = state.authenticate(r);
        if (auth.code != 0) return failReply(r.path, auth.code, auth.message);
        return okReply(r.path, figuresOf(*assets, auth.userId));
    });
}

} // namespace svc
