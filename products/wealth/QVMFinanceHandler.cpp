/*
 * Builds the JSON bodies of the wealth tab's requests and posts them through the shared network
 * client, to URLs that QVMConfig::apiURL derives from each path. Every request passes through one
 * helper, which wraps the caller's callback in replyObjectRequired.
 */
#include "products/wealth/QVMFinanceHandler.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSMutableDictionary/NSMutableDictionary+Extern.h"
#include "core/network/QVMConfig.h"

namespace {

// Because all four requests share this helper, each callback gets the same reply-object check
// before it is called.
void post(const char* path, const nlohmann::json& params, QVMResponseBlock block) {
    QVMNetworkClient::sharedClient()->POST(QVMConfig::apiURL(path), params,
                                           QVMHandler::replyObjectRequired(std::move(block)));
}

} // namespace

void QVMFinanceHandler::financeFundListWithFundType(long long fundType, const Text& sortfield, const Text& riskType,
                                                    const Text& fundCode, long long page, long long pageSize,
                                                    const Text& keyword, const Text& producttype,
                                                    QVMResponseBlock block) {
    nlohmann::json params = nlohmann::json::object();
    // The fund list sends "page" and "pagesize", but the fixed-term list names its paging keys
    // "pageNum" and "defaultSize".
    if (fundType >= 0) ext::setMutableValue(params, fundType, "fundtype");
    ext::setMutableValue(params, sortfield, "sortfield");
    ext::setMutableValue(params, riskType, "risktype");
    ext::setMutableValue(params, fundCode, "fundCode");
    if (page >= 0) ext::setMutableValue(params, page, "page");
    if (pageSize >= 0) ext::setMutableValue(params, pageSize, "pagesize");
    ext::setMutableValue(params, keyword, "keyword");
    ext::setMutableValue(params, producttype, "producttype");
    ext::setMutableValue(params, true, "canbuy");
    post(kFundListPath, params, std::move(block));
}

void QVMFinanceHandler::financeTPKQueryListCplx(const Text& cplx, const Text& tzqx, const Text& nhsy, long long page,
                                                long long pageSize, QVMResponseBlock block) {
    nlohmann::json params = nlohmann::json::object();
    // Page values are written even when they are negative; this request has no guard like the fund
    // list's.
    ext::setMutableValue(params, page, "pageNum");
    ext::setMutableValue(params, pageSize, "defaultSize");
    ext::setMutableValue(params, cplx, "cplx");
    ext::setMutableValue(params, tzqx, "tzqx");
    ext::setMutableValue(params, nhsy, "nhsy");
    post(kTPKQueryListPath, params, std::move(block));
}

void QVMFinanceHandler::searchDefaultHotSearchWithblock(QVMResponseBlock block) {
    // The body is an empty JSON object, so the request carries no parameters.
    post(kHotSearchPath, nlohmann::json::object(), std::move(block));
}

void QVMFinanceHandler::searchFundWithKey(const std::string& key, QVMResponseBlock block) {
    // The braced list builds a one-member object, {"key": key}, with the key sent exactly as
    // given.
    post(kCodeSearchPath, {{"key", key}}, std::move(block));
}
