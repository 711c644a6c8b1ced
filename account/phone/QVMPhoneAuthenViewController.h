#pragma once

#include <memory>
#include <string>

#include "shell/base/KKTableViewController.h"

class QVMPhoneAuthenHandler;

// Binding a phone right after a login ("手机认证"): a free number goes on to
// the SMS step. Going back gives up the login: the user is logged out and
// the login flow closes.
class QVMPhoneAuthenViewController : public KKTableViewController {
    FND_CLASS(QVMPhoneAuthenViewController, KKTableViewController)

public:
    static constexpr const char* kBindEvent = "zoq_click_bqsjh";
    static constexpr int kPhoneRow = 1;

    QVMPhoneAuthenViewController() = default;

    std::shared_ptr<QVMPhoneAuthenHandler> handler;

    void viewDidLoad() override;
    void leftButtonClick() override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;

    // Checks the typed number, then whether it is free.
    void buttonClick();
    void validMobilePhone(const std::string& phone);
};
