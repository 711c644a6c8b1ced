#pragma once

#include <memory>

#include "shell/base/KKTableViewBaseCell.h"

class QVMGreenHandView;

// The recommendation row: the product for new users on the left, the
// seven-day product on the right. A tap on a card reports its product
// dictionary with 1 (new users) or 2 (seven-day).
class QVMRecommendCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMRecommendCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 110;
    static constexpr long kNewQueryTap = 1;
    static constexpr long kSMVTap = 2;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    // Outlets.
    std::shared_ptr<QVMGreenHandView> leftView, rightView;

    // Reads the two products from the row's home model (nothing without a row).
    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
};
