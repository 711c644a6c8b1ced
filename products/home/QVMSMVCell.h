#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "products/home/QVMHomeText.h"
#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class Label;
}

// The seven-day product card: name, seven-day rate, term and the amount
// limit. A tap on the card reports (nothing, 2, nothing).
class QVMSMVCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMSMVCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 108;
    static constexpr long kSMVTap = 2;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    // Outlets.
    std::shared_ptr<ui::Label> smvLabel, titleLabel, profitLabel, dayLabel, moneyLabel;

    // The row's QVMHomeModel with its smvDic.
    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
    // "assetname", "period", "interest", "quota" of the product; none shows the empty look.
    void configWithSMVInfo(const std::shared_ptr<const nlohmann::json>& info);
    void smvViewClick();
    // The card's rate style.
    static gfx::AttributedString changePercentStyle(const std::string& text) { return home::changePercentStyle(text); }
};
