#pragma once

#include <memory>

#include "platform/ui/LayoutConstraint.h"
#include "shell/base/QVMBaseCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// A contact channel: icon, caption and value (loaded from its interface file).
class QVMContactUSCell : public QVMBaseCell {
    QVM_CELL_CLASS(QVMContactUSCell, QVMBaseCell)

public:
    static constexpr double kCellHeight = 59;

    static double cellHeight() { return kCellHeight; }
    // Out of line: it anchors the class in its file, which registers the interface.
    double instanceCellHeight() const override;

    void loadInterface();
    // Back to the file's look: the value's own colour and the touch highlight
    // on, so that each row sets only what differs from it.
    void prepareForReuse() override;

    // Rows that do not act show no touch highlight.
    void delightClickStatus() { setHighlightEnabled(false); }

    const std::shared_ptr<ui::ImageView>& leftImageView() const { return leftImageView_; }
    const std::shared_ptr<ui::Label>& leftLabel() const { return leftLabel_; }
    const std::shared_ptr<ui::Label>& rightLabel() const { return rightLabel_; }
    // The icon's size, set per row.
    const ui::LayoutConstraintPtr& widthConstraint() const { return widthConstraint_; }
    const ui::LayoutConstraintPtr& heightConstraint() const { return heightConstraint_; }

private:
    std::shared_ptr<ui::ImageView> leftImageView_;
    std::shared_ptr<ui::Label> leftLabel_, rightLabel_;
    ui::LayoutConstraintPtr widthConstraint_, heightConstraint_;
};
