#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/LayoutConstraint.h"
#include "shell/base/QVMBaseCell.h"

namespace ui {
class Button;
class Label;
} // namespace ui

// The wallet row of the mine page, built in code: "沐泉匣", the balance and
// the recharge and withdraw buttons on a white panel over a grey band. The
// page handles the buttons; the cell keeps no model.
class QVMMineWalletCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMMineWalletCell, QVMBaseCell)

public:
    static constexpr const char* kReuseIdentifier = "QVMMineWalletCellIdentifier";
    static constexpr double kCellHeight = 78;
    static constexpr const char* kTitle = "沐泉匣";
    static constexpr const char* kRechargeTitle = "充值";
    static constexpr const char* kWithdrawTitle = "提现";
    // Withdrawal needs a balance above this.
    static constexpr double kWithdrawThreshold = 0.001;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    // A new cell with the identifier, its touch highlight on.
    static std::shared_ptr<QVMMineWalletCell> create(const std::string& reuseIdentifier = kReuseIdentifier);

    // Each made on first use.
    const ui::ViewPtr& walletBgView();
    const std::shared_ptr<ui::Label>& titleLabel();
    const std::shared_ptr<ui::Label>& balanceLabel();
    const std::shared_ptr<ui::Button>& rechargeButton();
    const std::shared_ptr<ui::Button>& withdrawButton();
    const ui::ViewPtr& lineView();

    // The look for the current login state and the wallet balance (none
    // reads as 0): logged in, the balance and a withdraw button enabled only
    // above 0.001; logged out, the title alone and withdraw always enabled.
    void setSubviewsProperties(const std::optional<double>& balance);

private:
    void layoutPageSubviews();
    // Pins the title: `top` below the panel's top, or centred when none.
    void placeTitle(std::optional<double> top);
    void setWithdrawEnabled(bool enabled);

    ui::ViewPtr walletBgView_;
    std::shared_ptr<ui::Label> titleLabel_, balanceLabel_;
    std::shared_ptr<ui::Button> rechargeButton_, withdrawButton_;
    ui::ViewPtr lineView_;
    std::vector<ui::LayoutConstraintPtr> titleConstraints_;
};
