#include "products/wealth/QVMFinanceComponentViewController.h"

#include <nlohmann/json.hpp>

#include "products/wealth/QVMQueryViewController.h"
#include "shell/app/AppDelegate.h"
#include "shell/app/QVMTabBarController.h"

FND_REGISTER_CLASS(QVMFinanceComponentViewController);

std::shared_ptr<QVMFinanceComponentViewController> QVMFinanceComponentViewController::create() {
    return std::make_shared<QVMFinanceComponentViewController>();
}

QVMFinanceComponentViewController::QVMFinanceComponentViewController() {
    // Observed for the screen's whole life, from init on; the raw pointer is
    // safe because the token goes with the screen.
    exitObserver_ = fnd::NotificationCenter::defaultCenter()->addObserver(
        QVMTabBarController::kExitWebViewNotification,
        [this](const fnd::Notification& n) { H5ChangeToTabbarSelect(n.info()); });
}

void QVMFinanceComponentViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    setTitle("理财");
    // A tab root has nothing to go back to.
    hideLeftItemButton();
    queryVC_ = QVMQueryViewController::create();
    addChildViewController(queryVC_);
    queryVC_->view()->setFrame(view()->bounds());
    queryVC_->view()->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(queryVC_->view());
    queryVC_->didMoveToParentViewController(self());
}

void QVMFinanceComponentViewController::H5ChangeToTabbarSelect(const nlohmann::json& object) {
    if (!object.is_object()) return;
    auto target = object.value("target", nlohmann::json()).is_string() ? object["target"].get<std::string>() : "";
    if (target != "licai_tpk" && target != "licai_fund") return;
    if (auto app = AppDelegate::shared(); app && app->tabController()) app->tabController()->changeToIndex(1);
    if (target == "licai_tpk") turnToQueryState();
    else turnToFundState();
}
