#pragma once

#include <memory>

#include "platform/ui/LayoutConstraint.h"
#include "shell/base/KKTableViewBaseCell.h"

namespace ui {
class ImageView;
class Label;
} // namespace ui

// The T+0 fund row: a title, a line under it and a picture box that is
// smaller on screens narrower than 370 points. A tap on the row reaches the
// home page through the row's tap callback.
class QVMT0Cell : public KKTableViewBaseCell {
    QVM_CELL_CLASS(QVMT0Cell, KKTableViewBaseCell)

public:
    static constexpr double kCellHeight = 86;
    static constexpr double kNarrowScreen = 370;
    static constexpr const char* kTitle = "T+0优选基金";
    static constexpr const char* kSubtitle = "7x24小时随时取现，最快一秒到账";

    static double cellHeight() { return kCellHeight; }
    double instanceCellHeight() const override { return kCellHeight; }

    void loadInterface();
    void awakeFromNib() override;

    // Outlets.
    std::shared_ptr<ui::Label> btitle, stitle;
    std::shared_ptr<ui::ImageView> boxView;
    ui::LayoutConstraintPtr widthConstraint, heightConstraint;

    // The source is not read.
    void updateCellWithSource(const std::shared_ptr<BaseModel>& model) override;
};
