#pragma once

#include <memory>

#include "shell/base/KKTableViewBaseCell.h"

class QVMLineChartView;

// A table row that shows a line chart of sample rates.
class QVMChartCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMChartCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 260;
    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    std::shared_ptr<QVMLineChartView> profitChartView;

    void awakeFromNib() override;
    // The model is not read: the chart shows a fixed sample of nine points.
    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
};
