/*
 * Lays out a cell with a small icon on the left and a grey one-line label, and hides the bottom
 * line after the nib loads. loadInterface must create both views before either configuring method
 * runs. updateCellWithSource ignores its model and fills the cell only when target is
 * QVMModifyLoginPasswordViewController. configAddBankInfo shows another image and a sentence whose
 * agreement name is coloured, and makes the label tappable so that a tap runs clickBlock.
 */
#include "shell/widgets/QVMIconTextInfoCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMIconTextInfoCell);

void QVMIconTextInfoCell::loadInterface() {
    double width = gfx::Screen::main()->size().width;
    leftImageView_ = ui::ImageView::create(ui::Rect(15, 8, 14, 14));
    contentView()->addSubview(leftImageView_);
    // The label starts 36 points in and ends 15 points before the screen's right edge.
    contentLabel_ = ui::Label::create(ui::Rect(36, 5, width - 51, 20));
    contentLabel_->setFont(gfx::Font::systemFont(12));
    contentLabel_->setTextColor(ext::colorWithHEX(0xA5A5A5));
    contentView()->addSubview(contentLabel_);
}

void QVMIconTextInfoCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    hidenBottomLine();
}

void QVMIconTextInfoCell::updateCellWithSource(const std::shared_ptr<BaseModel>&) {
    // Any other target leaves the cell's views as they were.
    if (!screen::is(target, screen::QVMModifyLoginPasswordViewController())) return;
    leftImageView_->setImage(gfx::Image::named("plaint"));
    contentLabel_->setText("建议定期修改登录密码，以保障账户安全");
}

void QVMIconTextInfoCell::configAddBankInfo() {
    leftImageView_->setImage(gfx::Image::named("openAccountXuanKuang"));
    contentLabel_->setTextColor(ext::colorWithHEX(0x37434F));
    contentLabel_->setAttributedText(agreementAttributeString(std::string("我已阅读并同意") + kAgreementName));
    contentLabel_->setUserInteractionEnabled(true);
    // The flag stops repeated calls, such as when the cell is configured again, from adding a
    // second recognizer that would run clickBlock twice.
    if (tapAttached_) return;
    tapAttached_ = true;
    std::weak_ptr<QVMIconTextInfoCell> weak = std::static_pointer_cast<QVMIconTextInfoCell>(self());
    contentLabel_->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto cell = weak.lock()) cell->labelClick();
    }));
}

gfx::AttributedString QVMIconTextInfoCell::agreementAttributeString(const std::string& text) {
    gfx::AttributedString out(text);
    size_t at = text.find(kAgreementName);
    // When the name is absent, the text is returned with no coloured range.
    if (at == std::string::npos) return out;
    // Ranges count UTF-16 units.
    size_t start = fnd::text::utf16Index(text, at);
    // find gives a byte offset, which is converted here. For example, seven three-byte characters
    // before the name give byte 21 and start 7.
    size_t length = fnd::text::utf16Length(kAgreementName);
    out.addColor(gfx::Range{start, length}, ext::colorWithHEX(0x1D9BE7));
    return out;
}

void QVMIconTextInfoCell::labelClick() {
    if (clickBlock) {
        // The block runs from a copy, so it may replace clickBlock while it runs.
        auto block = clickBlock;
        block();
    }
}
