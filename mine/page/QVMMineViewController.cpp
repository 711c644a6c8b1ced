#include "mine/page/QVMMineViewController.h"

#include "core/session/QVMUser.h"
#include "mine/personal/QVMPersonalViewController.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "shell/advert/QVMShadeGuideView.h"

FND_REGISTER_CLASS(QVMMineViewController);

void QVMMineViewController::viewDidLoad() {
    QVMBaseTableViewController::viewDidLoad();
    setTitle("我的");
    // A tab root has nothing to go back to.
    hideLeftItemButton();
    shadeView_ = QVMShadeGuideView::showOnce(QVMShadeGuideModuleMine, kShadeShowedKey);
}

void QVMMineViewController::viewWillAppear(bool animated) {
    QVMBaseTableViewController::viewWillAppear(animated);
    showNavigationLeftButton();
}

void QVMMineViewController::showNavigationLeftButton() {
    if (!QVMUser::sharedUser()->isLogin()) {
        hideLeftItemButton();
        return;
    }
    std::weak_ptr<QVMMineViewController> weak = std::static_pointer_cast<QVMMineViewController>(self());
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::initWithImage(
        gfx::Image::named("Mine_Personal_Icon"), ui::BarButtonItemStyle::Plain, self(), "didPressedLeftButton",
        [weak](ui::BarButtonItem&) {
            if (auto screen = weak.lock()) screen->didPressedLeftButton();
        }));
}

void QVMMineViewController::didPressedLeftButton() {
    // The login state may have changed since the item was set.
    if (!QVMUser::sharedUser()->isLogin()) return;
    auto personal = std::make_shared<QVMPersonalViewController>();
    personal->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(personal, true);
}
