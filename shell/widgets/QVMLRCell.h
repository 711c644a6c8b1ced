#pragma once

#include <memory>

#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class Label;
}

// A left and right label row: the options of the phone change, the headings
// of the home page (model: the row's QVMLRModel).
class QVMLRCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMLRCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 50;
    static constexpr double kHomeCellHeight = 30;

    static double cellHeight() { return kCellHeight; }
    static double homeCellHeight() { return kHomeCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    const std::shared_ptr<ui::Label>& leftLabel() const { return leftLabel_; }
    const std::shared_ptr<ui::Label>& rightLabel() const { return rightLabel_; }

    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;

private:
    std::shared_ptr<ui::Label> leftLabel_, rightLabel_;
};
