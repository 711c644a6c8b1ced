// What the home page shows of the products: the hot products
// "/mapi/fjq/fund/hotProduct" (funds, fixed-term products, the seven-day
// product and the product for new users, from home.json over funds.json and
// products.json) and the function entries, the static file
// "/zoq/static/app/config/fn/fn_detail_config.json" with its paths made
// addresses on the stand-in's origin.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "service/Envelope.h"
#include "service/HookJSON.h"
#include "service/Service.h"
#include "service/endpoints/Catalogue.h"
#include "service/endpoints/Endpoints.h"
#include "service/endpoints/FixtureOverrides.h"

namespace svc {

namespace {

constexpr const char* kHotProductPath = "/mapi/fjq/fund/hotProduct";
constexpr const char* kFNConfigPath = "/zoq/static/app/config/fn/fn_detail_config.json";
constexpr const char* kProductDetailPath = "/m/tpk/contract/detail.do";
// The keys of a home fixed-term product.
constexpr const char* kHomeProductKeys[] = {"actjb",          "contractname", "id",     "interadd",     "interest",
                                            "period",         "schedule",     "status", "surplusMoney", "lsbq",
                                            "repaymentmethod"};

const nlohmann::json* findBy(const nlohmann::json* list, const char* key, const std::string& value) {
    if (!list) return nullptr;
    for (const auto& item : *list)
        if (item.is_object() && fnd::jsonString(item, key) == value) return &item;
    return nullptr;
}

// The reply's "data" from the fixtures; the product addresses are filled in per request.
nlohmann::json hotProductData(const std::string& resources) {
    const auto home = readFixtureFile(resources + "/home.json");
    const auto funds = readFixtureFile(resources + "/funds.json");
    const auto products = readFixtureFile(resources + "/products.json");
    nlohmann::json fundlist = nlohmann::json::array();
    if (const auto* picks = fnd::jsonArray(home, "funds")) {
        for (const auto& pick : *picks) {
            const auto* fund = findBy(fnd::jsonArray(funds, "funds"), "fundcode", fnd::jsonString(pick, "fundcode"));
            if (!fund) continue;
            nlohmann::json item = *fund;
            item.erase("producttype");
            item.erase("risktype");
            for (const char* key : {"hottitle", "hotsubtitle"})
                if (pick.contains(key)) item[key] = pick[key];
            fundlist.push_back(std::move(item));
        }
    }
    nlohmann::json tpklist = nlohmann::json::array();
    if (const auto* ids = fnd::jsonArray(home, "tpk")) {
        for (const auto& id : *ids) {
            const auto* product =
                findBy(fnd::jsonArray(products, "tpk"), "id", id.is_string() ? id.get<std::string>() : "");
            if (!product) continue;
            nlohmann::json item = nlohmann::json::object();
            for (const char* key : kHomeProductKeys)
                if (product->contains(key)) item[key] = (*product)[key];
            tpklist.push_back(std::move(item));
        }
    }
    nlohmann::json data = {{"fundlist", fundlist}, {"tpklist", tpklist}};
    for (const char* key : {"smvdate", "newdate"})
        if (home.contains(key)) data[key] = home[key];
    return data;
}

} // namespace

void registerHomeProductEndpoints(Service& service) {
    const std::string resources = service.state().resourceDir();
    auto state = std::make_shared<FixtureOverrides>(std::function<nlohmann::json()>([resources] {
        return nlohmann::json{
            {"hotProduct", hotProductData(resources)},
            {"fnConfig", readFixtureFile(resources + "/static/app/config/fn/fn_detail_config.json")},
        };
    }));
    Service* origin = &service;

    service.route("POST", kHotProductPath, [state, origin](const ServiceRequest& r) {
        nlohmann::json data = state->value("hotProduct");
        auto list = data.is_object() ? data.find("tpklist") : data.end();
        if (list != data.end() && list->is_array())
            for (auto& item : *list)
                if (item.is_object()) {
                    item["url"] = origin->baseURL() + kProductDetailPath;
                    auto lock = origin->state().lock();
                    Catalogue::applySales(origin->state().ledger(), item);
                }
        return okReply(r.path, data);
    });
    // A static file with the origin filled in: the whole file is the reply, its own "retcode" included.
    service.route("GET", kFNConfigPath, [state, origin](const ServiceRequest&) {
        nlohmann::json file = state->value("fnConfig");
        if (file.is_object() && file.contains("data"))
            makeAbsolute(file["data"], {"iconUrl", "linkUrl"}, origin->baseURL());
        return ServiceReply::json(file);
    });
    // Test hooks: what=hotProduct (the reply's "data") or fnConfig (the whole
    // file), value=JSON ("null" goes back to the fixture); or reset.
    service.route("POST", "/__admin/home", [state](const ServiceRequest& r) {
        const std::string what = r.param("what");
        if (what != "hotProduct" && what != "fnConfig")
            return ServiceReply::json({{"error", "what is hotProduct or fnConfig"}}, 400);
        nlohmann::json value;
        if (auto refused = readHookJSON(r.param("value"), "value", value)) return *refused;
        state->set(what, value);
        return ServiceReply::json({{"ok", true}});
    });
    service.route("POST", "/__admin/home/reset", [state](const ServiceRequest&) {
        state->reset();
        return ServiceReply::json({{"ok", true}});
    });
}

} // namespace svc
