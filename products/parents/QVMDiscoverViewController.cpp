/*
 * Builds the entry page for opening an account for a parent. viewDidLoad fills the table from a
 * discover handler's rows and routes every button-cell tap to openAccountForParent, which pushes a
 * new step-one page. viewWillAppear hides both the custom left item and the bar's back button each
 * time the page shows.
 */
#include "products/parents/QVMDiscoverViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "products/parents/QVMDiscoverHandler.h"
#include "products/parents/QVMParentAccountStepOneViewController.h"
#include "shell/widgets/QVMButtonCell.h"
#include "shell/widgets/QVMChartCell.h"

FND_REGISTER_CLASS(QVMDiscoverViewController);

void QVMDiscoverViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    setTitle(kTitle);
    QVMButtonCell::registerWithTableView(*tableView);
    // Registered, though no row uses it.
    QVMChartCell::registerWithTableView(*tableView);
    handler = std::make_shared<QVMDiscoverHandler>();
    handler->getDiscoverInfo();
    originDataSource->setRows(handler->dataArray);
    // The block holds only a weak reference, so the data source keeping the block does not keep
    // the page alive; a tap after the page is gone does nothing.
    std::weak_ptr<QVMDiscoverViewController> weak = std::static_pointer_cast<QVMDiscoverViewController>(self());
    originDataSource->attachClassDetailBlock(QVMButtonCell::classInfo(), [weak](auto&&...) {
        if (auto page = weak.lock()) page->openAccountForParent();
    });
    setDataSource(originDataSource);
}

void QVMDiscoverViewController::viewWillAppear(bool animated) {
    KKTableViewController::viewWillAppear(animated);
    hideLeftItemButton();
    // Nor the bar's own back button when the page is pushed.
    navigationItem()->setHidesBackButton(true);
}

void QVMDiscoverViewController::openAccountForParent() {
    auto stepOne = std::make_shared<QVMParentAccountStepOneViewController>();
    stepOne->setHidesBottomBarWhenPushed(true);
    // Without a navigation controller the tap does nothing.
    if (auto nav = navigationController()) nav->pushViewController(stepOne, true);
}
