#include "account/realname/QVMRealNameAuthenticatingViewController.h"

FND_REGISTER_CLASS(QVMRealNameAuthenticatingViewController);

void QVMRealNameAuthenticatingViewController::leftButtonClick() {
    if (!cancelCertBlock) {
        KKTableViewController::leftButtonClick();
        return;
    }
    auto cancel = cancelCertBlock;  // the callback may clear itself
    cancel();
}
