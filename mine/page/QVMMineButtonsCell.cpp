/*
 * Keeps the row's buttons in the order they were added, so a button's index is its place in the
 * subclass's build loop. Subclasses use that index to write each holding, and updatePageSubviews
 * relays the login state to every button.
 */
#include "mine/page/QVMMineButtonsCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/session/QVMUser.h"
#include "mine/page/QVMMineCellButton.h"

FND_REGISTER_CLASS(QVMMineButtonsCell);

std::shared_ptr<QVMMineCellButton> QVMMineButtonsCell::buttonWithIndex(long index) const {
    // A negative index or one past the end gives nullptr. For example, index 2 in a two-button row
    // returns nothing.
    if (index < 0 || static_cast<size_t>(index) >= buttons_.size()) return nullptr;
    return buttons_[static_cast<size_t>(index)];
}

void QVMMineButtonsCell::updatePageSubviews() {
    // The login state is read once and the same value goes to every button.
    const bool logined = QVMUser::sharedUser()->isLogin();
    for (const auto& button : buttons_) button->updateSubviewsFrame(logined);
}

void QVMMineButtonsCell::addButton(const ui::Rect& frame, const std::string& title, gfx::ImagePtr icon) {
    auto button = QVMMineCellButton::create(frame);
    button->setBackgroundColor(ui::Color::whiteColor());
    button->setIcon(std::move(icon));
    button->setTitle(title);
    // The button is stored before it is shown, so buttons() and the subviews keep the same order.
    buttons_.push_back(button);
    contentView()->addSubview(button);
}

ui::ViewPtr QVMMineButtonsCell::addSeparator(const ui::Rect& frame) {
    auto line = ui::View::create(frame);
    line->setBackgroundColor(ext::colorWithHEX(0xF2F2F2));
    contentView()->addSubview(line);
    return line;
}
