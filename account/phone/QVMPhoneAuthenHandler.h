#pragma once

#include <optional>
#include <string>

#include "core/network/QVMHandler.h"

// The phone pages' handler. For now the number-existence check that
// registration and the forgotten-password step share with the phone pages.
class QVMPhoneAuthenHandler : public QVMHandler {
public:
    static constexpr const char* kMobileExistPath = "/mapi/user/mobilenoExist";

    // "mobileno" as typed (left out when none). No error: the number is not
    // registered. An error: it is, or the check failed; the service's wording
    // is the reply's "msg". A request that ends with neither a reply object
    // nor an error arrives as an error without a reply, never as "free".
    static void mobileExist(const std::optional<std::string>& phone, QVMResponseBlock block);
};
