#pragma once

#include <memory>

#include "shell/base/KKTableViewController.h"

class QVMParentOpenAccountHandler;

// The parent's phone number form: one field and "下一步", which does nothing.
// No screen opens it.
class QVMParentPhoneViewController : public KKTableViewController {
    FND_CLASS(QVMParentPhoneViewController, KKTableViewController)

public:
    static constexpr double kFirstHeaderHeight = 35;

    QVMParentPhoneViewController() = default;

    std::shared_ptr<QVMParentOpenAccountHandler> handler;

    void viewDidLoad() override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;
};
