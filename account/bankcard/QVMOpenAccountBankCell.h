#pragma once

#include <memory>
#include <string>

#include "shell/base/QVMBaseCell.h"

namespace ui {
class Label;
}

// The region of the account on the add-card form: a placeholder until a
// region is looked up or picked.
class QVMOpenAccountBankCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMOpenAccountBankCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 54;
    static constexpr const char* kPlaceholder = "选择省份和城市";

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    const std::shared_ptr<ui::Label>& leftLabel() const { return leftLabel_; }
    const std::shared_ptr<ui::Label>& provinceLabel() const { return provinceLabel_; }

    // Shows the region; the placeholder text keeps its faint colour.
    void configWithRegion(const std::string& region);

private:
    std::shared_ptr<ui::Label> leftLabel_, provinceLabel_;
};
