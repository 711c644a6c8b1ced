#include "mine/assets/QVMAssetSummaryRequest.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "mine/assets/QVMAssetHandler.h"

void QVMAssetSummaryRequest::send(Block block) {
    const uint64_t ticket = ++*latest_;
    QVMAssetHandler::getTotalAssetWithBlock(
        [latest = latest_, ticket, block = std::move(block)](const nlohmann::json& reply,
                                                             const std::optional<fnd::Error>& error) {
            if (*latest != ticket || !block) return;
            block(reply, !error && reply.is_object());
        });
}
