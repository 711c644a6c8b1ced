// The fixed-term product list "/mapi/tpk/appContract/queryList", from the
// fixture products.json: filtered by kind, term band and rate band, in pages.
#include <cmath>
#include <ctime>
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "service/Envelope.h"
#include "service/RequestNumbers.h"
#include "service/Service.h"
#include "service/endpoints/Catalogue.h"
#include "service/endpoints/Endpoints.h"
#include "service/endpoints/FixtureOverrides.h"

namespace svc {

namespace {

constexpr const char* kQueryListPath = "/mapi/tpk/appContract/queryList";
constexpr long long kDefaultPageSize = 10;
constexpr long long kMaxPageSize = 100;

// Bands by their codes; an unknown code matches nothing.
bool inBand(const std::string& code, double value, double second, double three, double four) {
    if (code == "first") return value < second;
    if (code == "second") return value >= second && value < three;
    if (code == "three") return value >= three && value < four;
    if (code == "four") return value >= four;
    return false;
}

bool matches(const nlohmann::json& product, const ServiceRequest& r) {
    if (r.hasParam("cplx") && fnd::jsonString(product, "cplx") != r.param("cplx")) return false;
    if (r.hasParam("tzqx") && !inBand(r.param("tzqx"), fnd::jsonDouble(product, "period"), 90, 180, 365)) return false;
    if (r.hasParam("nhsy") && !inBand(r.param("nhsy"), fnd::jsonDouble(product, "interest"), 6, 8, 10)) return false;
    return true;
}

// "yyyy-MM-dd HH:mm:ss" in the local time zone.
std::string localTime(double seconds) {
    const std::time_t t = static_cast<std::time_t>(std::floor(seconds));
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
    return text;
}

// The product as the reply gives it: a sale that opens later opens that
// long after the request; the fixture's own keys stay behind.
nlohmann::json replyItem(nlohmann::json product, double now) {
    if (product.contains("opensAfterSeconds"))
        product["datapoor"] = localTime(now + fnd::jsonDouble(product, "opensAfterSeconds"));
    product.erase("opensAfterSeconds");
    product.erase("cplx");
    return product;
}

} // namespace

void registerProductEndpoints(Service& service) {
    const auto fixture = lazyFixtureFile(service.state().resourceDir() + "/products.json");
    ServiceState& state = service.state();
    service.route("POST", kQueryListPath, [fixture, &state](const ServiceRequest& r) {
        const nlohmann::json& products = fixtureList(*fixture->get(), "tpk");
        auto lock = state.lock();
        const auto paging = pagingParams(r, "pageNum", "defaultSize", kDefaultPageSize, kMaxPageSize);
        if (!paging) return badNumberReply(r);
        std::vector<const nlohmann::json*> found;
        for (const auto& product : products)
            if (product.is_object() && matches(product, r)) found.push_back(&product);
        const long long total = static_cast<long long>(found.size());
        nlohmann::json list = nlohmann::json::array();
        for (long long i = paging->first(); i < total && i < paging->first() + paging->size; ++i) {
            list.push_back(replyItem(*found[size_t(i)], r.time));
            Catalogue::applySales(state.ledger(), list.back());
        }
        return okReply(r.path, {{"totalpage", paging->pageCount(total)}, {"list", list}});
    });
}

} // namespace svc
