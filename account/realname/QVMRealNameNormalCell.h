#pragma once

#include <memory>

#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class Label;
}

// A label and a value: the bound phone, the masked name and ID number of the
// read-only real-name page, the home page's "推荐" heading.
class QVMRealNameNormalCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMRealNameNormalCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 50;
    static constexpr double kHomeCellHeight = 30;

    static double cellHeight() { return kCellHeight; }
    static double homeCellHeight() { return kHomeCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();

    const std::shared_ptr<ui::Label>& leftLabel() const { return leftLabel_; }
    const std::shared_ptr<ui::Label>& rightLabel() const { return rightLabel_; }

    // Texts by the row's screen class (model: a QVMRealNameNormalModel on the read-only page).
    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;

private:
    std::shared_ptr<ui::Label> leftLabel_, rightLabel_;
};
