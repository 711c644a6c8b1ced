#pragma once

#include <any>
#include <memory>

#include "shell/base/QVMBaseCell.h"

// The last row of the card list: adds a card.
class QVMAddBankCardCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMAddBankCardCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 87;
    static constexpr const char* kTitle = "添加银行卡";

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;
    // Never tinted; the touch is still tracked, so the row can be selected.
    void setHighlighted(bool on, bool animated) override { ui::TableViewCell::setHighlighted(on, animated); }
    using QVMBaseCell::setHighlighted;

    const ui::ViewPtr& backView() const { return backView_; }
    // Does nothing.
    void configWithArray(const std::any&) {}

private:
    ui::ViewPtr backView_;
};
