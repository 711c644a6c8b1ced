/*
 * Declares a fixed-height row whose two labels are created by loadInterface and filled by
 * updateCellWithSource from the model, its index path and the screen.
 */
#pragma once

#include <memory>

#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class Label;
}

// A title / value row of the account menus (model: QVMLoginNormalBaseModel).
class QVMLoginNormalCell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMLoginNormalCell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 53;
    // Colour of an activity description; each update first puts the grey value colour back.
    static constexpr uint32_t kActivityColor = 0xFC6368;

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    const std::shared_ptr<ui::Label>& leftLabel() const { return leftLabel_; }
    const std::shared_ptr<ui::Label>& rightLabel() const { return rightLabel_; }

    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;

private:
    std::shared_ptr<ui::Label> leftLabel_, rightLabel_;
};
