/*
 * Wraps the subsidy card in a table cell. create sets the reuse identifier and turns off the
 * selection style. It then adds the lazily made white card and pins it with 15-point top and
 * bottom margins and 10-point side margins.
 */
#include "products/parents/QVMSubsidyInfoCell.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/ui/LayoutConstraint.h"
#include "products/parents/QVMSubsidyInfoView.h"

FND_REGISTER_CLASS(QVMSubsidyInfoCell);

std::shared_ptr<QVMSubsidyInfoCell> QVMSubsidyInfoCell::create(const std::string& reuseIdentifier) {
    auto cell = std::make_shared<QVMSubsidyInfoCell>();
    cell->setReuseIdentifier(reuseIdentifier);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->contentView()->addSubview(cell->infoView());
    cell->layoutPageSubviews();
    return cell;
}

std::shared_ptr<QVMSubsidyInfoView> QVMSubsidyInfoCell::infoView() {
    if (!infoView_) {
        infoView_ = QVMSubsidyInfoView::create();
        // The white background is set once, when the card is first made.
        infoView_->setBackgroundColor(ext::colorWithHEX(0xFFFFFF));
    }
    return infoView_;
}

void QVMSubsidyInfoCell::layoutPageSubviews() {
    using A = ui::LayoutAttribute;
    auto content = contentView();
    auto card = infoView();
    card->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto pin = [&](A attr, double inset) {
        // Each inset is added to the content view's edge, so the bottom and right insets are
        // negative to pull the card inward.
        return ui::LayoutConstraint::constraintWithItem(card, attr, ui::LayoutRelation::Equal, content, attr, 1, inset);
    };
    ui::LayoutConstraint::activateConstraints(
        {pin(A::Top, 15), pin(A::Left, 10), pin(A::Bottom, -15), pin(A::Right, -10)});
}

void QVMSubsidyInfoCell::setHighlighted(bool on, bool animated) {
    QVMBaseCell::setHighlighted(on, animated);
    // The grey is set after the base call on every change, whether on is true or false.
    contentView()->setBackgroundColor(ext::colorWithHEX(0xF2F2F2));
}
