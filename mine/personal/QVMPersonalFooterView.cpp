/*
 * Builds the personal page footer: a full-width white exit button above the hotline strip.
 * layoutSubviews lets the base place the strip first, then sets the exit row.
 */
#include "mine/personal/QVMPersonalFooterView.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "Tool/Category/UIImage/UIImage+Help.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"

std::shared_ptr<QVMPersonalFooterView> QVMPersonalFooterView::create(const ui::Rect& frame) {
    auto footer = std::make_shared<QVMPersonalFooterView>(frame);
    footer->exitButton();
    footer->telButton(); // builds the strip
    return footer;
}

QVMPersonalFooterView::QVMPersonalFooterView(const ui::Rect& frame) : QVMHotlineFooterView(frame, kStripTop) {}

const std::shared_ptr<ui::Button>& QVMPersonalFooterView::exitButton() {
    if (!exitButton_) {
        exitButton_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
        exitButton_->setTitle(kExitTitle, ui::ControlStateNormal);
        exitButton_->titleLabel()->setFont(gfx::Font::systemFont(17));
        exitButton_->setTitleColor(ext::colorWithHEX(0x37434F), ui::ControlStateNormal);
        exitButton_->setBackgroundColor(gfx::Color::whiteColor());
        // Highlighted, the button shows a plain image filled with the grey, its pressed look.
        exitButton_->setBackgroundImage(ext::imageWithColor(ext::colorWithHEX(0xEEEEEE)),
                                        ui::ControlStateHighlighted);
        addSubview(exitButton_);
    }
    return exitButton_;
}

void QVMPersonalFooterView::layoutSubviews() {
    QVMHotlineFooterView::layoutSubviews();
    // The row spans y 30 to 83 (30 + 53), ending right where the strip at kStripTop 83 begins.
    exitButton()->setFrame(ui::Rect(0, kExitTop, bounds().width(), kExitHeight));
}
