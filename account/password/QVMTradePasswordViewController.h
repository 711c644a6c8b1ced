#pragma once

#include <memory>

#include "shell/base/KKTableViewController.h"

class QVMAccountSafeHandler;

// The trade-password page ("交易密码管理"): change it with the old one, or
// find it again through an SMS code to the bound phone.
class QVMTradePasswordViewController : public KKTableViewController {
    FND_CLASS(QVMTradePasswordViewController, KKTableViewController)

public:
    static constexpr double kHeaderHeight = 20;
    static constexpr int kModifyRow = 0;
    static constexpr int kFindRow = 1;

    QVMTradePasswordViewController() = default;

    std::shared_ptr<QVMAccountSafeHandler> handler;

    void viewDidLoad() override;
    void rowTapped(int row);
};
