#pragma once

#include <memory>

#include "shell/base/KKTableViewController.h"

// The personal-information page ("个人信息") of a logged-in user. For now its
// head row, which leads to the account details.
class QVMPersonalViewController : public KKTableViewController {
    FND_CLASS(QVMPersonalViewController, KKTableViewController)

public:
    static constexpr const char* kTitle = "个人信息";

    QVMPersonalViewController() = default;

    const KKTableViewDataSourcePtr& personDataSource() const { return personDataSource_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Rebuilds the rows and shows them.
    void localData();
    // Pushes the account details.
    void headClick();

private:
    KKTableViewDataSourcePtr personDataSource_;
};
