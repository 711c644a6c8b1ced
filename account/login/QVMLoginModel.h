#pragma once

#include <string>

#include "core/models/BaseModel.h"

// The login reply's "data" as a model. Declared for the service's contract;
// the login screen reads the reply itself and never makes one.
class QVMLoginModel : public fnd::Mapped<QVMLoginModel, BaseModel> {
public:
    // Text here, where the base keeps a number; resultMsg is the base's.
    std::string retCode;
    std::string loginToken;
    std::string accessToken;
    std::string passportId;
    std::string isNeedComplete;
    std::string userName;
    long long timeOut = 0;
    std::string phone;

    static void mapKeys(fnd::KeyMap<QVMLoginModel>& m);
};

// The registration reply: its own map replaces the login's, so neither
// retCode nor isNeedComplete is read.
class QVMRegisterModel : public fnd::Mapped<QVMRegisterModel, QVMLoginModel> {
public:
    std::string registerRetCode;

    static void mapKeys(fnd::KeyMap<QVMRegisterModel>& m);
};
