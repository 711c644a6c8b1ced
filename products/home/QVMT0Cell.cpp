/*
 * A fixed-content row: the title and subtitle are constants, and the box image on the right is
 * sized by width and height constraints that each fill adjusts to the screen width. The title
 * leaves room for the wide box and the subtitle for the narrow one. The subtitle's height is
 * chosen by measuring its text against the label's width. widthConstraint and heightConstraint are
 * kept so that updateCellWithSource can change their constants after loadInterface has activated
 * them.
 */
#include "products/home/QVMT0Cell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMT0Cell);

namespace {
constexpr double kMargin = 15;
constexpr double kWideWidth = 153;
constexpr double kWideHeight = 80;
constexpr double kNarrowWidth = 120;
constexpr double kSubtitleLine = 16;
constexpr double kSubtitleTwoLines = 34;
} // namespace

void QVMT0Cell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    const auto& content = contentView();
    content->setBackgroundColor(ui::Color::whiteColor());
    btitle = ui::Label::create(ui::Rect(kMargin, 22, width - 2 * kMargin - kWideWidth, 22));
    btitle->setFont(gfx::Font::systemFont(17));
    btitle->setTextColor(ext::colorWithHEX(0x37434F));
    content->addSubview(btitle);
    stitle = ui::Label::create(ui::Rect(kMargin, 48, width - 2 * kMargin - kNarrowWidth, 16));
    stitle->setFont(gfx::Font::systemFont(12));
    stitle->setTextColor(ext::colorWithHEX(0xA5A5A5));
    stitle->setAdjustsFontSizeToFitWidth(true);
    stitle->setMinimumScaleFactor(0.8);
    content->addSubview(stitle);

    boxView = ui::ImageView::create();
    boxView->setImage(gfx::Image::named("home_t0"));
    // With autoresizing off, only the four constraints place the box: a fixed width and height, 15
    // pt in from the trailing edge, and centred vertically.
    boxView->setTranslatesAutoresizingMaskIntoConstraints(false);
    content->addSubview(boxView);
    using ui::LayoutAttribute;
    using ui::LayoutConstraint;
    using ui::LayoutRelation;
    widthConstraint = LayoutConstraint::constraintWithItem(boxView, LayoutAttribute::Width, LayoutRelation::Equal,
                                                           nullptr, LayoutAttribute::NotAnAttribute, 1, kWideWidth);
    heightConstraint = LayoutConstraint::constraintWithItem(boxView, LayoutAttribute::Height, LayoutRelation::Equal,
                                                            nullptr, LayoutAttribute::NotAnAttribute, 1, kWideHeight);
    LayoutConstraint::activateConstraints(
        {widthConstraint, heightConstraint,
         LayoutConstraint::constraintWithItem(boxView, LayoutAttribute::Trailing, LayoutRelation::Equal, content,
                                              LayoutAttribute::Trailing, 1, -kMargin),
         LayoutConstraint::constraintWithItem(boxView, LayoutAttribute::CenterY, LayoutRelation::Equal, content,
                                              LayoutAttribute::CenterY, 1, 0)});
}

void QVMT0Cell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    setHighlightEnabled(false);
}

void QVMT0Cell::updateCellWithSource(const std::shared_ptr<BaseModel>&) {
    btitle->setText(kTitle);
    stitle->setText(kSubtitle);
    // Too long for one line beside the box: it wraps to a second.
    const ui::Rect s = stitle->frame();
    // The text is measured at the label's full font size. If it is wider than the label, the label
    // gets two lines and a height of 34 pt instead of 16 pt; x, y and width stay as they were, so
    // repeated fills give the same frame.
    const bool wraps = gfx::measureText(kSubtitle, stitle->font()).width > s.width();
    stitle->setNumberOfLines(wraps ? 2 : 1);
    stitle->setFrame(ui::Rect(s.x(), s.y(), s.width(), wraps ? kSubtitleTwoLines : kSubtitleLine));
    // On a narrow screen the box is 120 pt wide and 120 × 80 / 153 ≈ 62.7 pt tall, keeping the
    // wide box's aspect ratio.
    if (gfx::Screen::main()->size().width < kNarrowScreen) {
        widthConstraint->setConstant(kNarrowWidth);
        heightConstraint->setConstant(kNarrowWidth * kWideHeight / kWideWidth);
    } else {
        widthConstraint->setConstant(kWideWidth);
        heightConstraint->setConstant(kWideHeight);
    }
    hidenBottomLine();
    // Requests a layout so the new constraint constants and subtitle frame take effect.
    setNeedsLayout();
}
