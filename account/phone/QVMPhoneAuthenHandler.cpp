#include "account/phone/QVMPhoneAuthenHandler.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSMutableDictionary/NSMutableDictionary+Extern.h"
#include "core/network/QVMConfig.h"

void QVMPhoneAuthenHandler::mobileExist(const std::optional<std::string>& phone, QVMResponseBlock block) {
    nlohmann::json params = nlohmann::json::object();
    ext::setMutableValue(params, phone, "mobileno");
    sharedClient()->POST(QVMConfig::apiURL(kMobileExistPath), params,
                         [block = std::move(block)](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
                             if (!block) return;
                             if (!error && !reply.is_object())
                                 block(nullptr, fnd::Error(kResponseErrorDomain, kNoResultCode));
                             else
                                 block(reply, error);
                         });
}
