/*
 * GETs the version file from the static-content host with no parameters and hands the client's
 * reply and error straight to the block.
 */
#include "core/services/QVMVersionFileRequest.h"

#include <nlohmann/json.hpp>

#include "core/network/QVMConfig.h"

void QVMVersionFileRequest::checkVersion(QVMResponseBlock block) {
    QVMNetworkClient::sharedClient()->GET(QVMConfig::staticURL(kVersionPath), nullptr, std::move(block));
}
