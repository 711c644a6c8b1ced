/*
 * Builds the closing row of the home table in code: a faded logo centred across the screen above
 * two centred grey lines. awakeFromNib turns off selection and highlight, so tapping the row shows
 * no feedback.
 */
#include "products/home/QVMHomeBottomCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMHomeBottomCell);

void QVMHomeBottomCell::loadInterface() {
    const double width = gfx::Screen::main()->size().width;
    contentView()->setBackgroundColor(ext::colorWithHEX(0xF2F2F2));
    // The 36-point mark is centred on the screen width; on a 375-wide screen its x is (375 − 36) /
    // 2 = 169.5.
    auto mark = ui::ImageView::create(ui::Rect((width - 36) / 2, 22, 36, 36));
    mark->setImage(gfx::Image::named("logo"));
    mark->setAlpha(0.6);
    contentView()->addSubview(mark);
    const char* lines[] = {"禾澜通 · 让理财更简单", "资金由合作银行全程存管"};
    for (int i = 0; i < 2; ++i) {
        // The two lines start 20 apart, at y 66 and 86. Each is 18 tall, so both end well inside
        // the 130-point row.
        auto label = ui::Label::create(ui::Rect(0, 66 + 20 * i, width, 18));
        label->setText(lines[i]);
        label->setFont(gfx::Font::systemFont(12));
        label->setTextColor(ext::colorWithHEX(0xA5A5A5));
        label->setTextAlignment(ui::TextAlignment::Center);
        contentView()->addSubview(label);
    }
}

void QVMHomeBottomCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    // The row has no action, so selection and highlight are both turned off.
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setHighlightEnabled(false);
}
