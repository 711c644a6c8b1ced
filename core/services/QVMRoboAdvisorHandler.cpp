/*
 * Reads the remote robo-advisor switch and keeps the result in shouldOpen_.
 */
#include "core/services/QVMRoboAdvisorHandler.h"

#include <nlohmann/json.hpp>

#include "core/network/QVMConfig.h"
#include "core/network/QVMNetworkClient.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Registry.h"

std::shared_ptr<QVMRoboAdvisorHandler> QVMRoboAdvisorHandler::shareInstance() {
    return fnd::shared<QVMRoboAdvisorHandler>();
}

void QVMRoboAdvisorHandler::getRoboAdvisorSwicth(std::function<void()> completion) {
    // weak_from_this gives an empty pointer unless the handler is owned by a shared_ptr; the reply
    // is then ignored, but the completion still runs.
    std::weak_ptr<QVMRoboAdvisorHandler> weak = weak_from_this();
    QVMNetworkClient::sharedClient()->GET(
        QVMConfig::staticURL(kSwitchPath), nullptr,
        [weak, completion = std::move(completion)](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
            auto self = weak.lock();
            if (self && !error && reply.is_object()) {
                auto it = reply.find("data");
                // A reply object without "data", or whose data does not convert to a bool, sets
                // the switch to false.
                self->shouldOpen_ = it != reply.end() && fnd::jsonToBool(*it).value_or(false);
            }
            if (completion) completion();
        });
}
