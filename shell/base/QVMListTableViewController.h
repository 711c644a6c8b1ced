#pragma once

#include "shell/base/QVMBaseTableViewController.h"

// A table screen with a pull-down refresh header and a pull-up load-more
// footer, which list screens switch on and off.
class QVMListTableViewController : public QVMBaseTableViewController {
    FND_CLASS(QVMListTableViewController, QVMBaseTableViewController)

public:
    QVMListTableViewController() = default;

    void viewDidLoad() override;

    // Hooks of the header and the footer.
    virtual void refreshData() {}
    virtual void loadMoreData() {}

    // True adds a control when the table has none; false removes it.
    void showHeader(bool show);
    void showFooter(bool show);
    // Ends the refreshing of whichever controls there are.
    void endRefresh();

private:
    void comminInit();
};
