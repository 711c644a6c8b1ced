/*
 * Sends the total-asset request through the handler with a ticket issued at send time. The answer
 * reaches the block only while no later send or invalidate has overtaken that ticket.
 */
#include "mine/assets/QVMAssetSummaryRequest.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "mine/assets/QVMAssetHandler.h"

void QVMAssetSummaryRequest::send(Block block) {
    QVMAssetHandler::getTotalAssetWithBlock(
        [ticket = requests_.issue(), block = std::move(block)](const nlohmann::json& reply,
                                                               const std::optional<fnd::Error>& error) {
            if (!ticket.isLatest() || !block) return;
            block(reply, !error && reply.is_object());
        });
}
