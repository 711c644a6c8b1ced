#include "products/home/QVMZOQHomeViewController.h"

#include "shell/advert/QVMShadeGuideView.h"

FND_REGISTER_CLASS(QVMZOQHomeViewController);

void QVMZOQHomeViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    setTitle("首页");
    // A tab root has nothing to go back to.
    hideLeftItemButton();
    shadeView_ = QVMShadeGuideView::showOnce(QVMShadeGuideModuleHome, kShadeShowedKey);
}
