#include "mine/personal/QVMPersonalViewController.h"

#include "mine/personal/QVMAccountInfoViewController.h"
#include "mine/personal/QVMLoginHeadCell.h"
#include "platform/ui/NavigationController.h"

FND_REGISTER_CLASS(QVMPersonalViewController);

void QVMPersonalViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    setTitle(kTitle);
    QVMLoginHeadCell::registerWithTableView(*tableView);
    personDataSource_ = KKTableViewDataSource::create();
    std::weak_ptr<QVMPersonalViewController> weak = std::static_pointer_cast<QVMPersonalViewController>(self());
    personDataSource_->attachClassTapBlock(QVMLoginHeadCell::classInfo(), [weak](auto&&...) {
        if (auto screen = weak.lock()) screen->headClick();
    });
    localData();
}

void QVMPersonalViewController::viewWillAppear(bool animated) {
    KKTableViewController::viewWillAppear(animated);
    // The head row follows the current user (a phone bound since).
    if (tableView) tableView->reloadData();
}

void QVMPersonalViewController::localData() {
    auto head = std::make_shared<BaseViewModel>();
    head->cellClass = &QVMLoginHeadCell::classInfo();
    head->flexibleHeight = QVMLoginHeadCell::cellHeight();
    personDataSource_->setRows(std::make_shared<KKSections>(KKSections{{head}}));
    setDataSource(personDataSource_);
}

void QVMPersonalViewController::headClick() {
    auto details = std::make_shared<QVMAccountInfoViewController>();
    details->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewController(details, true);
}
