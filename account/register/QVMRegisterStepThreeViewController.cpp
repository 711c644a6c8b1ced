#include "account/register/QVMRegisterStepThreeViewController.h"

FND_REGISTER_CLASS(QVMRegisterStepThreeViewController);

void QVMRegisterStepThreeViewController::viewWillAppear(bool animated) {
    QVMBaseViewController::viewWillAppear(animated);
    if (fromVC == QVMVerifyPurposeRegister || fromVC == QVMVerifyPurposeFindLoginPassword)
        setTitle("设置登录密码");
    else if (fromVC == QVMVerifyPurposeResetTradePassword)
        setTitle("设置交易密码");
}
