#pragma once

#include <optional>
#include <string>

#include "core/network/QVMHandler.h"
#include "shell/base/KKTableViewDataSource.h"

// The phone pages' handler: the rows of the binding, detail, change-choice,
// trade-password and new-number screens, the number-existence check (shared
// with registration and the forgotten-password step) and the trade-password check.
class QVMPhoneAuthenHandler : public QVMHandler {
public:
    static constexpr const char* kMobileExistPath = "/mapi/user/mobilenoExist";
    static constexpr const char* kCheckPasswordPath = "/mapi/user/checkPassword";

    QVMPhoneAuthenHandler();

    // One section; every builder replaces it.
    KKSectionsPtr dataArray;

    void getPhoneAuthenInfo();
    void getPhoneAuthenDetailInfo();
    // With the trade-password route (four rows) and without it (three).
    void getModifyAuthenPhoneInfo();
    void getModifyAuthenPhoneInfoWithNoTranspwsetting();
    void getModifyByPhoneInfo();
    void getNewPhoneAuthenInfo();

    // "mobileno" as typed (left out when none). No error: the number is not
    // registered. An error: it is, or the check failed; the service's wording
    // is the reply's "msg". A request that ends with neither a reply object
    // nor an error arrives as an error without a reply, never as "free".
    static void mobileExist(const std::optional<std::string>& phone, QVMResponseBlock block);
    // The trade password as typed, sent as its MD5 with a form token; without
    // a token the block gets no reply and a "refreshToken error".
    void checkPassword(const std::optional<std::string>& password, QVMResponseBlock block);

private:
    void replaceRows(std::vector<BaseViewModelPtr> section);
};
