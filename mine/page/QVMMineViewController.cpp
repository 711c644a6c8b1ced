#include "mine/page/QVMMineViewController.h"

#include "shell/advert/QVMShadeGuideView.h"

FND_REGISTER_CLASS(QVMMineViewController);

void QVMMineViewController::viewDidLoad() {
    QVMBaseTableViewController::viewDidLoad();
    setTitle("我的");
    // A tab root has nothing to go back to.
    hideLeftItemButton();
    shadeView_ = QVMShadeGuideView::showOnce(QVMShadeGuideModuleMine, kShadeShowedKey);
}
