#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Error.h"
#include "shell/base/KKTableViewController.h"

class QVMAccountSafeHandler;

// The first trade password ("设置交易密码"). On success it stays and runs
// setTradeSuccess; where to go next is the opener's business.
class QVMResetTradePasswordViewController : public KKTableViewController {
    FND_CLASS(QVMResetTradePasswordViewController, KKTableViewController)

public:
    static constexpr size_t kMinLength = 6;
    static constexpr int kInfoRow = 0;
    static constexpr int kPasswordRow = 1;
    static constexpr int kButtonRow = 2;

    QVMResetTradePasswordViewController() = default;

    std::shared_ptr<QVMAccountSafeHandler> handler;
    // Run once the service accepted the password; set by the opener.
    std::function<void()> setTradeSuccess;

    void viewDidLoad() override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;

    void okClick();

private:
    void settingReply(const nlohmann::json& reply, const std::optional<fnd::Error>& error);
};
