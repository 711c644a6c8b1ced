// The asset summary "/mapi/fjq/asset/totalAsset": the figures of the
// session's user from the "assets" of accounts.json, zero for anyone else,
// moved by what the user bought, recharged and withdrew on the H5 pages.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "service/Envelope.h"
#include "service/Service.h"
#include "service/endpoints/Catalogue.h"
#include "service/endpoints/Endpoints.h"

namespace svc {

namespace {

constexpr const char* kTotalAssetPath = "/mapi/fjq/asset/totalAsset";

} // namespace

void registerAssetEndpoints(Service& service) {
    ServiceState& state = service.state();
    auto catalogue = service.catalogue();
    service.route("POST", kTotalAssetPath, [&state, catalogue](const ServiceRequest& r) {
        auto lock = state.lock();
        const Auth auth = state.authenticate(r);
        if (auth.code != 0) return failReply(r.path, auth.code, auth.message);
        // Every key present: a user without an entry owns 0 of each.
        nlohmann::json data = nlohmann::json::object();
        for (const char* key : Catalogue::kFigureKeys) {
            const long long cents = catalogue->figure(state.ledger(), auth.userId, key);
            if (cents % 100 == 0) data[key] = cents / 100;
            else data[key] = static_cast<double>(cents) / 100;
        }
        return okReply(r.path, data);
    });
}

} // namespace svc
