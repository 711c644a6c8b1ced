#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/Error.h"
#include "shell/base/QVMBaseTableViewController.h"

class QVMCardInputModel;

// "输入验证码": sends an SMS code to the phone reserved at the bank when it
// first shows its code row, then binds the card with the code typed.
// Success returns to the card list; a refusal opens the failure page.
class QVMParentVerifyPhoneViewController : public QVMBaseTableViewController {
    FND_CLASS(QVMParentVerifyPhoneViewController, QVMBaseTableViewController)

public:
    static constexpr const char* kTitle = "输入验证码";
    enum Row { kInfoRow, kCodeRow, kButtonRow, kRowCount };

    QVMParentVerifyPhoneViewController() = default;

    // Set by the card form.
    std::shared_ptr<QVMCardInputModel> model;

    void viewDidLoad() override;

    void sendVerifyButtonClick();
    void addBankCard();
    // Pops to the top-most card list on the stack; none: stays.
    void finishButtonClick();
    // Whether the code row has sent its code.
    bool sentOnDisplay() const { return sentOnDisplay_; }

    int numberOfRowsInSection(ui::TableView&, int) override { return kRowCount; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) override;

private:
    std::weak_ptr<QVMParentVerifyPhoneViewController> weakScreen() {
        return std::static_pointer_cast<QVMParentVerifyPhoneViewController>(self());
    }
    void sendReply(const nlohmann::json& reply, const std::optional<fnd::Error>& error);
    void bindReply(const nlohmann::json& reply, const std::optional<fnd::Error>& error);

    bool sentOnDisplay_ = false;
};
