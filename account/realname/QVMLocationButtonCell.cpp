/*
 * Lays out a text button in a row and forwards its taps. loadInterface creates the button and pins
 * its right edge to the content view with one trailing constraint. showLeft moves the button by
 * changing that constraint. The title comes from config, or from updateCellWithSource on the
 * real-name screen. A tap runs the framework's detail callback first, then buttonClickBlock.
 */
#include "account/realname/QVMLocationButtonCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/ui/Button.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMCellInterface.h"

QVM_REGISTER_CELL_FILE(QVMLocationButtonCell);

namespace {
constexpr double kButtonWidth = 100;
constexpr double kButtonHeight = 30;
} // namespace

void QVMLocationButtonCell::loadInterface() {
    const auto& content = contentView();
    // The button is vertically centred: its top is half of the row height minus the button's 30
    // points.
    btn_ = ui::Button::create(ui::Rect(0, (kCellHeight - kButtonHeight) / 2, kButtonWidth, kButtonHeight));
    btn_->titleLabel()->setFont(gfx::Font::systemFont(14));
    btn_->setTitleColor(ext::colorWithHEX(0x1D9BE7), ui::ControlStateNormal);
    btn_->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Right);
    content->addSubview(btn_);
    // The constraint reads content.trailing = btn.trailing + constant, so the constant is how far
    // the button's right edge sits from the row's right edge.
    btnTrailingConstraint_ =
        ui::LayoutConstraint::constraintWithItem(content, ui::LayoutAttribute::Trailing, ui::LayoutRelation::Equal,
                                                 btn_, ui::LayoutAttribute::Trailing, 1, kMargin);
    content->addConstraint(btnTrailingConstraint_);
}

void QVMLocationButtonCell::awakeFromNib() {
    KKTableViewBaseCell::awakeFromNib();
    hidenBottomLine();
    // The tap handler holds only a weak pointer, so the button does not keep its cell alive. A tap
    // after the cell is gone does nothing.
    std::weak_ptr<QVMLocationButtonCell> weak = std::static_pointer_cast<QVMLocationButtonCell>(self());
    btn_->addTarget(self(), "btnClick", ui::ControlEventTouchUpInside, [weak] {
        if (auto cell = weak.lock()) cell->btnClick();
    });
}

void QVMLocationButtonCell::updateCellWithSource(const std::shared_ptr<BaseModel>&) {
    // On other screens the title and position are left as they were.
    if (!screen::is(target, screen::QVMRealNameAuthenticatingViewController())) return;
    showLeft(false);
    btn_->setTitle(kSkipTitle, ui::ControlStateNormal);
}

void QVMLocationButtonCell::showLeft(bool left) {
    // The width is read at call time. With a 375-point row, true gives 355, which puts the
    // button's right edge 20 points from the row's left edge.
    btnTrailingConstraint_->setConstant(left ? bounds().width() - kMargin : kMargin);
}

void QVMLocationButtonCell::config() {
    showLeft(false);
    btn_->setTitle("收不到验证码?", ui::ControlStateNormal);
}

void QVMLocationButtonCell::btnClick() {
    callDetail(std::any(source), std::any(), indexPath);
    if (buttonClickBlock) {
        // The block is copied before it is called, so it survives even if the call reassigns
        // buttonClickBlock.
        auto block = buttonClickBlock;
        block();
    }
}
