/*
 * Builds and sizes one notice row. loadInterface places the title and time labels, awakeFromNib
 * fixes the title's wrap width, and layoutSubviews stacks the time under the title's measured
 * height. cellHeightWithModel fills, lays out and measures the same cell, so one sizing cell can
 * answer every row's height.
 */
#include "mine/messages/QVMMessageCell.h"

#include <cstdlib>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/store/QVMNoticeModel.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMMessageCell);

namespace {
// The height is kTop + title height + kGap + kTimeHeight + kBottom. An 18-high title gives 12 + 18
// + 8 + 16 + 12 = 66, and cellHeightWithModel adds 1 to make 67.
constexpr double kSide = 10;
constexpr double kTop = 12;
constexpr double kGap = 8;
constexpr double kBottom = 12;
constexpr double kTimeHeight = 16;
} // namespace

void QVMMessageCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    contentView()->setBackgroundColor(ui::Color::whiteColor());
    // The 20-point height is replaced in layoutSubviews by the title's measured height, and
    // numberOfLines 0 lets the title wrap without limit.
    adTitle = ui::Label::create(ui::Rect(kSide, kTop, width - 2 * kSide, 20));
    adTitle->setNumberOfLines(0);
    adTitle->setFont(gfx::Font::systemFont(15));
    contentView()->addSubview(adTitle);
    timeLabel = ui::Label::create(ui::Rect(kSide, kTop + 20 + kGap, width - 2 * kSide, kTimeHeight));
    timeLabel->setFont(gfx::Font::systemFont(12));
    timeLabel->setTextColor(ext::colorWithHEX(0xA5A5A5));
    contentView()->addSubview(timeLabel);
}

void QVMMessageCell::awakeFromNib() {
    QVMBaseCell::awakeFromNib();
    // layoutSubviews and fittingHeight both read this width and the wrapped height it produces.
    adTitle->setPreferredMaxLayoutWidth(gfx::Screen::main()->size().width - 2 * kSide);
    hidenBottomLine();
}

void QVMMessageCell::layoutSubviews() {
    QVMBaseCell::layoutSubviews();
    // The width comes from the wrap width, not from the cell's bounds, so the title and the time
    // line up.
    const double width = adTitle->preferredMaxLayoutWidth();
    const double titleHeight = adTitle->intrinsicContentSize().height;
    adTitle->setFrame(ui::Rect(kSide, kTop, width, titleHeight));
    timeLabel->setFrame(ui::Rect(kSide, kTop + titleHeight + kGap, width, kTimeHeight));
    // The line drawn on a fill sits at the row's bottom, however high the row is.
    if (const auto& line = bottomLine()) {
        ui::Rect r = line->frame();
        r.origin.y = bounds().height() - r.height();
        line->setFrame(r);
    }
}

void QVMMessageCell::configWithModel(const QVMNoticeModel& notice) {
    adTitle->setText(notice.adsTitle);
    timeLabel->setText(notice.time);
    showOutBottomLine();
    // A nonzero integer in readed marks the notice read; "0" leaves it unread.
    const bool read = fnd::textIntegerValue(notice.readed) != 0;
    adTitle->setTextColor(ext::colorWithHEX(read ? kReadColor : kUnreadColor));
    setNeedsLayout();
}

double QVMMessageCell::fittingHeight() const {
    return kTop + adTitle->intrinsicContentSize().height + kGap + kTimeHeight + kBottom;
}

double QVMMessageCell::cellHeightWithModel(const QVMNoticeModel& notice) {
    configWithModel(notice);
    // Laying out first lets the title's measured height reflect the text just set.
    contentView()->setNeedsLayout();
    contentView()->layoutIfNeeded();
    return fittingHeight() + 1.0;
}
