#include "account/phone/QVMPhoneAuthenViewController.h"

#include "core/session/QVMUser.h"

FND_REGISTER_CLASS(QVMPhoneAuthenViewController);

void QVMPhoneAuthenViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    setTitle("手机认证");
}

void QVMPhoneAuthenViewController::leftButtonClick() {
    QVMUser::sharedUser()->quitLogin();
    dismissViewControllerAnimated(true);
}
