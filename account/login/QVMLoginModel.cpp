/*
 * Binds each JSON key of the login and registration replies to the member it fills, using the
 * chained key map that fnd::Mapped models supply. Each call on the map adds one key and member
 * pair, and returns the map so the next pair can follow.
 */
#include "account/login/QVMLoginModel.h"

void QVMLoginModel::mapKeys(fnd::KeyMap<QVMLoginModel>& m) {
    // Several key names differ from their members: resultCode fills retCode, timeout fills the
    // number timeOut, and mobile fills phone.
    m("resultCode", &QVMLoginModel::retCode)("resultMsg", &QVMLoginModel::resultMsg)(
        "loginToken", &QVMLoginModel::loginToken)("accessToken", &QVMLoginModel::accessToken)(
        "passportId", &QVMLoginModel::passportId)("isNeedComplete", &QVMLoginModel::isNeedComplete)(
        "userName", &QVMLoginModel::userName)("timeout", &QVMLoginModel::timeOut)("mobile", &QVMLoginModel::phone);
}

void QVMRegisterModel::mapKeys(fnd::KeyMap<QVMRegisterModel>& m) {
    // A key added to the login map is not read for registration unless it is added here too.
    m("resultCode", &QVMRegisterModel::registerRetCode)("resultMsg", &QVMRegisterModel::resultMsg)(
        "loginToken", &QVMRegisterModel::loginToken)("accessToken", &QVMRegisterModel::accessToken)(
        "passportId", &QVMRegisterModel::passportId)("userName", &QVMRegisterModel::userName)(
        "timeout", &QVMRegisterModel::timeOut)("mobile", &QVMRegisterModel::phone);
}
