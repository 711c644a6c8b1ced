#include "core/services/QVMServiceHandler.h"

#include <nlohmann/json.hpp>

#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMUser.h"

void QVMServiceHandler::uploadDeviceTokenToPushWithDeviceToken(const std::optional<std::string>&, ResponseBlock) {}

void QVMServiceHandler::loginWithPushWithBlock(ResponseBlock) {}

void QVMServiceHandler::exitLoginWithPushWithBlock(ResponseBlock) {}

void QVMServiceHandler::installLogoutSteps() {
    auto user = QVMUser::sharedUser();
    user->setPushLogoutStep(
        [] { exitLoginWithPushWithBlock([](const nlohmann::json&, const std::optional<fnd::Error>&) {}); });
    user->setClearAccountInfoStep([] { QVMAccountInfo::sharedAccount()->clearInfo(); });
}
