#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/LayoutConstraint.h"
#include "shell/base/QVMBaseCell.h"

class QVMQueryModel;
namespace ui {
class Button;
class ImageView;
class Label;
} // namespace ui

// The row of the fixed-term list: name, activity tag, label text, annual
// rate (with an extra rate), term, amount left, a monthly-payment mark and a
// buy button whose look follows the sale state. Before the sale opens the
// button counts down to it. A tap reaches buyButtonBlock only while the
// product is on sale.
class QVMFinanceCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMFinanceCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 185;
    static constexpr double kCellDecreaseHeight = 164;
    // The activity tag shows at most this many characters.
    static constexpr size_t kTagLength = 5;
    static constexpr const char* kCountdownPrefix = "开售倒计时:";
    static constexpr const char* kNewUsersOnlyTitle = "仅限新手购买";

    static double cellHeight() { return kCellHeight; }
    static double cellDecreaseHeight() { return kCellDecreaseHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    // The interface file: the views and the two constraints below.
    void loadInterface();
    void awakeFromNib() override;
    void layoutSubviews() override;

    // Outlets.
    std::shared_ptr<ui::Label> financeTitleLabel;
    std::shared_ptr<ui::Label> titleStateLabel;
    std::shared_ptr<ui::Label> queryDesc;
    std::shared_ptr<ui::Label> profitPercentLabel;
    std::shared_ptr<ui::Label> investLimitLabel;
    std::shared_ptr<ui::Label> surplusPurchaseLabel;
    std::shared_ptr<ui::Button> buyButton;
    std::shared_ptr<ui::ImageView> circleImageView;
    std::shared_ptr<ui::Label> monthPayLabel;
    ui::ViewPtr safeBackgroundView;
    ui::ViewPtr titleBottomLine;
    ui::LayoutConstraintPtr safeTopConstraint;
    ui::LayoutConstraintPtr midViewTopConstraint;

    bool canBuy = false;
    std::function<void()> buyButtonBlock;

    // Nothing keeps what the row shows.
    void configWithModel(const std::shared_ptr<QVMQueryModel>& model);
    // The countdown tick of a product before its sale opens.
    virtual void changeTimeWith(const std::shared_ptr<QVMQueryModel>& model);
    void setBuyButtonStatus(const QVMQueryModel& model);
    void setButtonText(const std::string& text, bool redColor);
    void setButtonNoSell(const QVMQueryModel& model);
    // The home look: no button, the background panel.
    void hidenButton();
    // "8.5%": the number large, the sign small.
    void setProfitPercentLabelString(const std::string& text);
    // "8.5+1.0%": the rate large, the plus and the extra rate smaller, the sign small.
    void setAddProfitPercentLabelString(const std::string& text);
    void buyButtonClick();

private:
    ui::ViewPtr midView_;
};
