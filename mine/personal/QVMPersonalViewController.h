#pragma once

#include <functional>
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "shell/base/KKTableViewController.h"

class QVMMyInfoModel;

// The personal-information page ("个人信息") of a logged-in user. For now its
// head row, which leads to the account details, the account-safety row and
// the bank-card row. Each appearance asks for the account overview again.
class QVMPersonalViewController : public KKTableViewController {
    FND_CLASS(QVMPersonalViewController, KKTableViewController)

public:
    static constexpr const char* kTitle = "个人信息";
    static constexpr const char* kAccountSafeTitle = "账户安全";
    static constexpr const char* kAccountSafeEvent = "zoq_click_wd_zhaq";
    static constexpr int kAccountSection = 1;
    static constexpr int kAccountSafeRow = 0;
    static constexpr const char* kBankCardTitle = "银行卡";
    static constexpr int kBankCardRow = 1;

    QVMPersonalViewController() = default;

    // The last overview this page loaded, or none.
    std::shared_ptr<QVMMyInfoModel> userInfoModel;

    const KKTableViewDataSourcePtr& personDataSource() const { return personDataSource_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Rebuilds the rows and shows them.
    void localData();
    void getAccountInfo();
    // Keeps a successful overview, copies it into the account info and rebuilds the rows.
    void doWithResponseData(const nlohmann::json& reply);
    // Pushes the account details.
    void headClick();
    void didPressedItem(const ui::IndexPath& indexPath);
    // Asks for a login first when nobody is logged in.
    void myAccountSafe();
    void accountSafe();
    // The bank-card row: a login first when nobody is logged in, then myBankList.
    void showCards();
    // By the shared account info: certified with a trade password, the card
    // list; certified without, the first trade password, then the list; not
    // certified, the real-name form first (its cancel returns here).
    void myBankList();
    // The card list, whose back button returns to this page.
    void pushToBankViewController();

private:
    std::shared_ptr<QVMPersonalViewController> strongSelf() {
        return std::static_pointer_cast<QVMPersonalViewController>(self());
    }
    // Runs the action now, or after a login and once the login screen is gone.
    void afterLogin(std::function<void(QVMPersonalViewController&)> action);
    // The first trade password, then the card list.
    void setTradePasswordThenCards();

    KKTableViewDataSourcePtr personDataSource_;
};
