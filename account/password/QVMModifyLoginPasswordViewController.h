#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "account/register/QVMVerifyPurpose.h"
#include "platform/foundation/Error.h"
#include "shell/base/KKTableViewController.h"

class QVMAccountSafeHandler;

// Changing a password with the old one: the login password ("修改登录密码"),
// or the trade password ("修改交易密码") for purpose 9.
class QVMModifyLoginPasswordViewController : public KKTableViewController {
    FND_CLASS(QVMModifyLoginPasswordViewController, KKTableViewController)

public:
    static constexpr size_t kMinLength = 6;
    static constexpr size_t kMaxLength = 20;
    static constexpr double kHeaderHeight = 20;
    static constexpr int kOldPasswordRow = 0;
    static constexpr int kNewPasswordRow = 1;
    static constexpr int kButtonRow = 2;
    static constexpr const char* kTradeModifiedEvent = "zoq_click_szjymm_wcsz";

    QVMModifyLoginPasswordViewController() = default;

    // Set by the opener: QVMVerifyPurposeModifyTradePassword for the trade password.
    QVMVerifyPurpose fromVC = 0;
    std::shared_ptr<QVMAccountSafeHandler> handler;

    bool isTradePassword() const { return fromVC == QVMVerifyPurposeModifyTradePassword; }

    void viewDidLoad() override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;

    // Checks the two fields in order and sends the change.
    void okClick();

private:
    void modifyReply(const nlohmann::json& reply, const std::optional<fnd::Error>& error);
};
