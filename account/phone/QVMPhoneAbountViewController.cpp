#include "account/phone/QVMPhoneAbountViewController.h"

FND_REGISTER_CLASS(QVMPhoneAbountViewController);

void QVMPhoneAbountViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    setTitle("修改认证手机");
}
