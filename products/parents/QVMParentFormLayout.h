#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "platform/ui/LayoutConstraint.h"

class KKTableViewController;
namespace ui {
class ImageView;
class TableView;
class TableViewCell;
} // namespace ui

// What the parents' forms share: the look of a row's icon, the animated
// scroll that keeps a field above the keyboard and the tap that ends editing.
namespace parents {

constexpr double kRowIconLeft = 15;
constexpr double kRowIconSide = 20;
// Where the row's field or label begins.
constexpr double kRowTextLeft = 48;
constexpr double kScrollDuration = 0.4;

// Places the row's icon 15 points in, vertically centred, 20 points square;
// gives its width and height constraints.
std::pair<ui::LayoutConstraintPtr, ui::LayoutConstraintPtr> placeRowIcon(ui::TableViewCell& cell,
                                                                         const std::shared_ptr<ui::ImageView>& icon);

// Moves the table's content to the height (its x kept) in 0.4 s.
void scrollTableTo(ui::TableView& table, double height);

// A tap anywhere on the screen's view (but on a control) runs `action`.
void addTapToView(KKTableViewController& screen, std::function<void()> action);
// The same with a member of the screen, while the screen lives.
template <class Screen>
void addEndEditingTap(Screen& screen, void (Screen::*action)()) {
    std::weak_ptr<Screen> weak = std::static_pointer_cast<Screen>(screen.self());
    addTapToView(screen, [weak, action] {
        if (auto s = weak.lock()) ((*s).*action)();
    });
}

} // namespace parents
