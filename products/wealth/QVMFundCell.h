#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/base/QVMBaseCell.h"

class QVMFundModel;
namespace ui {
class Button;
class Label;
} // namespace ui

// The row of the fund list: name and code, the type in words, one return
// figure with its caption (chosen by the sort the list stamped on the fund),
// the purchase fee beside the struck-through standard fee, and a buy button
// that only funds open for purchase enable.
class QVMFundCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMFundCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 102;
    static constexpr uint32_t kBuyColor = 0xF56B67;
    static constexpr uint32_t kClosedColor = 0x9A9A9A;
    static constexpr uint32_t kStandardFeeColor = 0x939597;
    static constexpr const char* kBuyTitle = "购买";
    static constexpr const char* kClosedTitle = "暂停申购";

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    // The interface file.
    void loadInterface();
    void awakeFromNib() override;

    // Outlets.
    std::shared_ptr<ui::Label> fundTitleLabel;
    std::shared_ptr<ui::Label> fundStatuLabel;
    std::shared_ptr<ui::Label> increasePercentLabel;
    std::shared_ptr<ui::Label> increaseDetailLabel;
    std::shared_ptr<ui::Label> procedurePercentLabel;
    std::shared_ptr<ui::Label> procedureDetailLabel;
    std::shared_ptr<ui::Button> bugButton;

    std::function<void()> buyFundBlock;

    // The words for a type code ("" for an unknown one).
    static std::string fundTypeText(const QVMFundModel& fund);
    // The return figure and its caption for the fund's stamped sort choice.
    struct Profit {
        double value;
        std::string text;
        std::string caption;
    };
    static Profit profitOf(const QVMFundModel& fund);

    void configWithModel(const std::shared_ptr<QVMFundModel>& fund);
    void setFundStatusLabelString(const QVMFundModel& fund);
    void setProfitRateString(const QVMFundModel& fund);
    void setProcedurePercent(const QVMFundModel& fund);
    void setBuyButtonStatus(bool canBuy);
    // The figure large, its last character (the sign or the unit) smaller.
    void changePercentStyle(const std::string& text);
    void buyClick();
};
