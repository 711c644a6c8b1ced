/*
 * Declares the trade-password screen: its row indexes, the handler that owns its rows and makes
 * the check, and the reply step that decides whether to move on.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Error.h"
#include "shell/base/KKTableViewController.h"

class QVMPhoneAuthenHandler;

// Proving the account with the trade password before a new phone ("身份验证").
class QVMModifyByTradePasswordViewController : public KKTableViewController {
    FND_CLASS(QVMModifyByTradePasswordViewController, KKTableViewController)

public:
    // Compared against the UTF-16 length of the typed text.
    static constexpr size_t kMinLength = 6;
    // Row 0 is the explanation, row 1 the password input and row 2 the button.
    static constexpr int kPasswordRow = 1;

    QVMModifyByTradePasswordViewController() = default;

    std::shared_ptr<QVMPhoneAuthenHandler> handler;

    void viewDidLoad() override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath& indexPath) override;

    void nextClick();

private:
    void checkReply(const std::string& password, const nlohmann::json& reply, const std::optional<fnd::Error>& error);
};
