/*
 * A mine-page table cell built entirely in code: a title, a bold centred subtitle that starts
 * hidden, a thin bottom line and an arrow image. create builds all four through their lazy
 * accessors, so every instance has them before its first layout. layoutSubviews then frames only
 * the views that exist, from the content view's current bounds on every pass.
 */
#include "mine/personal/QVMMinePlatformCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

FND_REGISTER_CLASS(QVMMinePlatformCell);

namespace {
constexpr uint32_t kTitleColor = 0x37434F;
constexpr uint32_t kLineColor = 0xDFDFDF;
constexpr double kLineAlpha = 0.5;
constexpr double kInset = 16;
constexpr double kArrowWidth = 8;
constexpr double kArrowHeight = 12;
constexpr double kArrowRight = 20;
} // namespace

std::shared_ptr<QVMMinePlatformCell> QVMMinePlatformCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<QVMMinePlatformCell>();
    cell->setReuseIdentifier(reuseIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setHighlightEnabled(true);
    // Called only for their side effect: each accessor creates its view and adds it, and this
    // order puts the line and arrow above the labels.
    cell->titleLabel();
    cell->subTitleLabel();
    cell->lineView();
    cell->cornerImageView();
    return cell;
}

const std::shared_ptr<ui::Label>& QVMMinePlatformCell::titleLabel() {
    if (!titleLabel_) {
        titleLabel_ = ui::Label::create();
        titleLabel_->setFont(gfx::Font::systemFont(16));
        titleLabel_->setTextColor(ext::colorWithHEX(kTitleColor));
        contentView()->addSubview(titleLabel_);
    }
    return titleLabel_;
}

const std::shared_ptr<ui::Label>& QVMMinePlatformCell::subTitleLabel() {
    if (!subTitleLabel_) {
        subTitleLabel_ = ui::Label::create();
        subTitleLabel_->setFont(gfx::Font::named("Helvetica-Bold", 16));
        subTitleLabel_->setTextColor(ext::colorWithHEX(kTitleColor));
        subTitleLabel_->setTextAlignment(ui::TextAlignment::Center);
        // Hidden until a caller shows it. It spans the full row, so it would overlap the title.
        subTitleLabel_->setHidden(true);
        contentView()->addSubview(subTitleLabel_);
    }
    return subTitleLabel_;
}

const ui::ViewPtr& QVMMinePlatformCell::lineView() {
    if (!lineView_) {
        lineView_ = ui::View::create();
        lineView_->setBackgroundColor(ext::colorWithHEX(kLineColor));
        lineView_->setAlpha(kLineAlpha);
        contentView()->addSubview(lineView_);
    }
    return lineView_;
}

const std::shared_ptr<ui::ImageView>& QVMMinePlatformCell::cornerImageView() {
    if (!cornerImageView_) {
        cornerImageView_ = ui::ImageView::create(gfx::Image::named("jiantou"));
        contentView()->addSubview(cornerImageView_);
    }
    return cornerImageView_;
}

void QVMMinePlatformCell::layoutSubviews() {
    QVMBaseCell::layoutSubviews();
    const ui::Rect b = contentView()->bounds();
    const double w = b.width(), h = b.height();
    // The title ends 8 points before the arrow: on a 320-wide content view its width is 320 - 16 -
    // 20 - 8 - 8 = 268.
    if (titleLabel_) titleLabel_->setFrame(ui::Rect(kInset, 0, w - kInset - kArrowRight - kArrowWidth - 8, h));
    if (subTitleLabel_) subTitleLabel_->setFrame(ui::Rect(kInset, 0, w - 2 * kInset, h));
    // Runs from the left inset to the right edge, in the row's last point.
    if (lineView_) lineView_->setFrame(ui::Rect(kInset, h - 1, w - kInset, 1));
    if (cornerImageView_)
        cornerImageView_->setFrame(
            ui::Rect(w - kArrowRight - kArrowWidth, (h - kArrowHeight) / 2, kArrowWidth, kArrowHeight));
}
