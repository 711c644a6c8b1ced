#pragma once

#include <memory>
#include <optional>
#include <string>

#include "account/register/QVMVerifyPurpose.h"
#include "shell/base/KKTableViewController.h"

class QVMPhoneAuthenHandler;

// The new number of a phone change ("修改认证手机"), after the old number
// (purpose 6) or the trade password (purpose 4) was proven: a free number
// goes on to the SMS step.
class QVMPhoneAbountViewController : public KKTableViewController {
    FND_CLASS(QVMPhoneAbountViewController, KKTableViewController)

public:
    static constexpr int kPhoneRow = 1;

    QVMPhoneAbountViewController() = default;

    std::shared_ptr<QVMPhoneAuthenHandler> handler;
    // Set by the opener.
    QVMVerifyPurpose fromVC = QVMVerifyPurposeVerifyOldPhone;
    // Purpose 4: the trade password's MD5, handed on as it is.
    std::optional<std::string> tradePassword;

    void viewDidLoad() override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;

    void buttonClick();
};
