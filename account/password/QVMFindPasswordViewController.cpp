#include "account/password/QVMFindPasswordViewController.h"

FND_REGISTER_CLASS(QVMFindPasswordViewController);

void QVMFindPasswordViewController::viewWillAppear(bool animated) {
    QVMBaseViewController::viewWillAppear(animated);
    if (fromVC == QVMVerifyPurposeFindLoginPassword)
        setTitle("找回登录密码");
    else if (fromVC == QVMVerifyPurposeChangePhoneNew)
        setTitle("更换认证手机");
}
