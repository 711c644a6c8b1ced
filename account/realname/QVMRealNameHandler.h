#pragma once

#include <memory>
#include <optional>
#include <string>

#include "core/network/QVMHandler.h"
#include "shell/base/KKTableViewDataSource.h"

class QVMMyInfoModel;

// Builds the rows of the real-name form and of the read-only page, and sends
// the identity request.
class QVMRealNameHandler : public QVMHandler {
public:
    static constexpr const char* kIdentityVerifyPath = "/mapi/user/identityVerify";

    QVMRealNameHandler();

    // One section; every builder replaces it.
    KKSectionsPtr dataArray;
    // The overview the read-only page shows.
    std::shared_ptr<QVMMyInfoModel> userInfoModel;

    // The form: explanation, name, ID number, submit and, after a
    // registration, the skip row.
    void authenticatingInfo(bool fromRegister);
    // The read-only page: head picture, masked name, masked ID number.
    void getRealNameInfo();

    // "realname" and "idnumber", each only when given; no form token. The
    // client's (reply, error) go to the block unchanged.
    static void autonymWith(const std::optional<std::string>& realName, const std::optional<std::string>& idCard,
                            QVMResponseBlock block);
};
