#pragma once

#include <memory>

#include "shell/base/KKTableViewController.h"

class QVMPhoneAuthenHandler;

// The bound phone ("手机认证"), masked, with the way to change it.
class QVMPhoneAuthenDetailViewController : public KKTableViewController {
    FND_CLASS(QVMPhoneAuthenDetailViewController, KKTableViewController)

public:
    static constexpr int kPhoneRow = 1;

    QVMPhoneAuthenDetailViewController() = default;

    std::shared_ptr<QVMPhoneAuthenHandler> handler;
    // Installed in place of originDataSource.
    KKTableViewDataSourcePtr phoneAuthenDetailDataSource;

    void viewDidLoad() override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;

    // Pushes the change choice.
    void modifyClick();
};
