/*
 * Sends the mine page's two requests. The total-asset request goes through the shared network
 * client, and its reply and error are passed on untouched. The advert query's reply passes through
 * firstAdvert, which reduces it to the first advert's picture address and link.
 */
#include "mine/assets/QVMAssetHandler.h"

#include <nlohmann/json.hpp>

#include "core/network/QVMConfig.h"
#include "shell/advert/QVMAdvertQuery.h"
#include "shell/advert/ZOQADImageContainerModel.h"

namespace {

// An empty string becomes none, so an advert with a blank link passes none for it.
std::optional<std::string> given(const std::string& value) {
    return value.empty() ? std::nullopt : std::optional<std::string>(value);
}

void firstAdvert(const nlohmann::json& reply, const std::optional<fnd::Error>& error,
                 const QVMAssetHandler::AdBlock& block) {
    if (!block) return;
    // An error, an unreadable reply or an empty list all reach the block as (none, none).
    if (error) return block(std::nullopt, std::nullopt);
    auto container = ZOQADImageContainerModel::fromJSON(reply);
    auto ad = container ? container->firstAd() : nullptr;
    if (!ad) return block(std::nullopt, std::nullopt);
    block(given(ad->picurl), given(ad->piclink));
}

} // namespace

void QVMAssetHandler::getTotalAssetWithBlock(QVMResponseBlock block) {
    QVMNetworkClient::sharedClient()->POST(QVMConfig::apiURL(kTotalAssetPath), nullptr, std::move(block));
}

void QVMAssetHandler::getMyAdWithBlock(AdBlock block) {
    QVMAdvertQuery::queryAdvert(QVMAdvertQuery::kMinePosition,
                                [block = std::move(block)](const nlohmann::json& reply,
                                                           const std::optional<fnd::Error>& error) {
                                    firstAdvert(reply, error, block);
                                });
}
