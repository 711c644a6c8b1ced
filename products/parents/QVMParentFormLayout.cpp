/*
 * Lays out and moves the parents' form screens. placeRowIcon pins a row's icon inside the cell's
 * content view and returns its size constraints. scrollTableTo animates only the table's vertical
 * offset. addTapToView puts a tap recognizer on a screen's root view that runs the given action.
 */
#include "products/parents/QVMParentFormLayout.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "shell/base/KKTableViewController.h"

namespace parents {

std::pair<ui::LayoutConstraintPtr, ui::LayoutConstraintPtr> placeRowIcon(ui::TableViewCell& cell,
                                                                         const std::shared_ptr<ui::ImageView>& icon) {
    using A = ui::LayoutAttribute;
    auto content = cell.contentView();
    // The constraints below place the icon, so its frame must not add autoresizing constraints of
    // its own.
    icon->setTranslatesAutoresizingMaskIntoConstraints(false);
    icon->setContentMode(ui::ContentMode::ScaleAspectFit);
    auto equal = [](const ui::ViewPtr& a, A attr, const ui::ViewPtr& b, A other, double constant) {
        return ui::LayoutConstraint::constraintWithItem(a, attr, ui::LayoutRelation::Equal, b, other, 1, constant);
    };
    auto width = equal(icon, A::Width, nullptr, A::NotAnAttribute, kRowIconSide);
    auto height = equal(icon, A::Height, nullptr, A::NotAnAttribute, kRowIconSide);
    ui::LayoutConstraint::activateConstraints({
        equal(icon, A::Left, content, A::Left, kRowIconLeft),
        equal(icon, A::CenterY, content, A::CenterY, 0),
        width,
        height,
    });
    // Width and height come back already active, so a caller can change the icon's side later by
    // editing their constants.
    return {width, height};
}

void scrollTableTo(ui::TableView& table, double height) {
    // The animation block holds the table through a shared pointer, so the table stays alive until
    // the block runs.
    auto target = std::static_pointer_cast<ui::TableView>(table.self());
    ui::View::animateWithDuration(kScrollDuration, [target, height] {
        // The current x is read inside the block and written back, so only y changes.
        target->setContentOffset({target->contentOffset().x, height});
    });
}

void addTapToView(KKTableViewController& screen, std::function<void()> action) {
    // The recognizer's own argument is ignored; the moved-in action runs on each tap.
    screen.view()->addGestureRecognizer(
        ui::TapGestureRecognizer::create([action = std::move(action)](ui::GestureRecognizer&) { action(); }));
}

} // namespace parents
