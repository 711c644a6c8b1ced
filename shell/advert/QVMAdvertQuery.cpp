/*
 * Asks the single advert endpoint about one position by posting its code as the only parameter.
 */
#include "shell/advert/QVMAdvertQuery.h"

#include <nlohmann/json.hpp>

#include "core/network/QVMConfig.h"

void QVMAdvertQuery::queryAdvert(const std::string& position, QVMResponseBlock block) {
    nlohmann::json params = nlohmann::json::object();
    params[kPositionParameter] = position;
    QVMNetworkClient::sharedClient()->POST(QVMConfig::apiURL(kPath), params, std::move(block));
}
