#pragma once

#include <memory>

#include "shell/base/KKTableViewController.h"

class QVMPhoneAuthenHandler;

// How to prove the account before a new phone ("修改认证手机"): an SMS code
// to the old number, the trade password (only when one is set), or a call
// to the service hotline. The routes are decided once, when the screen loads.
class QVMModifyAuthenPhoneViewController : public KKTableViewController {
    FND_CLASS(QVMModifyAuthenPhoneViewController, KKTableViewController)

public:
    static constexpr int kOldPhoneRow = 1;
    static constexpr int kTradePasswordRow = 2;

    QVMModifyAuthenPhoneViewController() = default;

    std::shared_ptr<QVMPhoneAuthenHandler> handler;

    void viewDidLoad() override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;

    bool offersTradePassword() const { return withTradePassword_; }
    // The hotline row: 3 with the trade-password route, else 2.
    int hotlineRow() const { return withTradePassword_ ? 3 : 2; }

    void rowTapped(int row);
    // Offers to dial the hotline when the phone can.
    void callPhone();

private:
    bool withTradePassword_ = false;
};
