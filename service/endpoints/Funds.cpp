// The fund requests: the fund list "/mapi/fjq/fund/fundList" (filtered,
// sorted, in pages), the hot search "/mapi/fjq/fund/hotSearch" and the code
// search "/mapi/fjq/fund/code", from the fixture funds.json.
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "service/Envelope.h"
#include "service/RequestNumbers.h"
#include "service/Service.h"
#include "service/endpoints/Endpoints.h"
#include "service/endpoints/FixtureOverrides.h"

namespace svc {

namespace {

constexpr const char* kFundListPath = "/mapi/fjq/fund/fundList";
constexpr const char* kHotSearchPath = "/mapi/fjq/fund/hotSearch";
constexpr const char* kCodePath = "/mapi/fjq/fund/code";
// Handed to pagingParams as the page size to use when none is given and the largest one accepted.
constexpr long long kDefaultPageSize = 20;
constexpr long long kMaxPageSize = 100;
// The only "sortfield" values honoured; any other value keeps the default rate field.
constexpr const char* kSortFields[] = {"thisyearrate", "yearrate1",      "quartzrate1", "monthrate1",
                                       "weekrate1",    "day7profitrate", "profitrate"};
// Funds of this fundtype are listed by seven-day yield instead of this year's rate.
constexpr const char* kMoneyType = "2";

bool isFinance(const nlohmann::json& fund) { return fnd::jsonString(fund, "producttype") == "2"; }

// Each filter applies only when its parameter is present. The keyword is a case-sensitive
// substring match against the name or the code, so "0001" matches code "000001".
bool matches(const nlohmann::json& fund, const ServiceRequest& r) {
    // Finance funds only with "producttype" "2", and only they then.
    if (isFinance(fund) != (r.param("producttype") == "2")) return false;
    if (r.hasParam("fundtype") && fnd::jsonString(fund, "fundtype") != r.param("fundtype")) return false;
    if (r.hasParam("risktype") && fnd::jsonString(fund, "risktype") != r.param("risktype")) return false;
    if (r.hasParam("fundCode") && fnd::jsonString(fund, "fundcode") != r.param("fundCode")) return false;
    if (r.hasParam("keyword") && fnd::jsonString(fund, "fundname").find(r.param("keyword")) == std::string::npos &&
        fnd::jsonString(fund, "fundcode").find(r.param("keyword")) == std::string::npos)
        return false;
    // "canbuy" asks for funds sold here at all: a paused one still shows, marked.
    return true;
}

// Takes a copy and drops the fields used only for filtering, so the fixture itself is untouched.
nlohmann::json replyItem(nlohmann::json fund) {
    fund.erase("producttype");
    fund.erase("risktype");
    return fund;
}

// Market "OF" and status "1" are fixed for every fund. Code "000001" yields shrt "F000001" and
// stid "1.000001".
nlohmann::json codeItem(const nlohmann::json& fund) {
    return {{"code", fnd::jsonString(fund, "fundcode")}, {"mrkt", "OF"},
            {"name", fnd::jsonString(fund, "fundname")}, {"shrt", "F" + fnd::jsonString(fund, "fundcode")},
            {"stat", "1"},                               {"stid", "1." + fnd::jsonString(fund, "fundcode")},
            {"type", fnd::jsonString(fund, "fundtype")}};
}

} // namespace

void registerFundEndpoints(Service& service) {
    // The parsed fixture the process shares, not a copy in each route.
    const auto fixture = lazyFixtureFile(service.state().resourceDir() + "/funds.json");
    service.route("POST", kFundListPath, [fixture](const ServiceRequest& r) {
        const nlohmann::json& funds = fixtureList(*fixture->get(), "funds");
        const auto paging = pagingParams(r, "page", "pagesize", kDefaultPageSize, kMaxPageSize);
        // pagingParams yields nothing when page or pagesize is not a usable number, and that
        // request gets the bad-number reply.
        if (!paging) return badNumberReply(r);
        // A finance-product request also counts as a yield list, so it too defaults to the
        // seven-day rate.
        const bool yieldList = r.param("fundtype") == kMoneyType || r.param("producttype") == "2";
        const std::string defaultRate = yieldList ? "day7profitrate" : "thisyearrate";
        std::string sortField = defaultRate;
        for (const char* field : kSortFields)
            if (r.param("sortfield") == field) sortField = field;
        std::vector<const nlohmann::json*> found;
        for (const auto& fund : funds)
            if (fund.is_object() && matches(fund, r)) found.push_back(&fund);
        // Sorted in descending order, and the stable sort keeps fixture order among equal rates.
        // The found list holds pointers into the shared fixture, so nothing is copied until the
        // page is sliced.
        std::stable_sort(found.begin(), found.end(), [&sortField](const auto* a, const auto* b) {
            return fnd::jsonDouble(*a, sortField) > fnd::jsonDouble(*b, sortField);
        });
        const long long total = static_cast<long long>(found.size());
        nlohmann::json list = nlohmann::json::array();
        // Takes at most one page starting at paging->first(). With a start of 20, a size of 20 and
        // 45 matches, it sends items 20 to 39; a start past the total gives an empty list.
        for (long long i = paging->first(); i < total && i < paging->first() + paging->size; ++i)
            list.push_back(replyItem(*found[size_t(i)]));
        return okReply(r.path,
                       {{"totalpage", paging->pageCount(total)}, {"list", list}, {"defaultrate", defaultRate}});
    });
    service.route("POST", kHotSearchPath, [fixture](const ServiceRequest& r) {
        const nlohmann::json& funds = fixtureList(*fixture->get(), "funds");
        const nlohmann::json& hot = fixtureList(*fixture->get(), "hotSearch");
        nlohmann::json list = nlohmann::json::array();
        // The reply follows the order of the "hotSearch" codes. A code with no matching fund adds
        // nothing, and a code matching several funds adds each one.
        for (const auto& code : hot)
            for (const auto& fund : funds)
                if (fund.is_object() && code.is_string() && fnd::jsonString(fund, "fundcode") == code.get<std::string>())
                    list.push_back(replyItem(fund));
        return okReply(r.path, {{"list", list}});
    });
    service.route("POST", kCodePath, [fixture](const ServiceRequest& r) {
        // A "key" that is present but empty matches every fund, because every code starts with the
        // empty string.
        if (!r.hasParam("key")) return failReply(r.path, -1, "缺少参数");
        const nlohmann::json& funds = fixtureList(*fixture->get(), "funds");
        const std::string key = r.param("key");
        std::vector<const nlohmann::json*> found;
        for (const auto& fund : funds) {
            if (!fund.is_object()) continue;
            const std::string code = fnd::jsonString(fund, "fundcode");
            // A key matches when it starts the code or appears anywhere in the name. The results
            // are then sorted by code, not by fixture order.
            if (code.rfind(key, 0) == 0 || fnd::jsonString(fund, "fundname").find(key) != std::string::npos)
                found.push_back(&fund);
        }
        std::sort(found.begin(), found.end(), [](const auto* a, const auto* b) {
            return fnd::jsonString(*a, "fundcode") < fnd::jsonString(*b, "fundcode");
        });
        nlohmann::json codes = nlohmann::json::array();
        for (const auto* fund : found) codes.push_back(codeItem(*fund));
        return okReply(r.path, {{"CodeData", codes}});
    });
}

} // namespace svc
