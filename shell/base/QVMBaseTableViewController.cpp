/*
 * Builds a screen whose full-size grouped table uses the screen itself as delegate and data
 * source, on a grey background with no separators until showBottomLine switches them on.
 * viewDidLoad must run before showBottomLine, which uses tableView without checking it. The
 * data-source answers are inert defaults for subclasses to replace.
 */
#include "shell/base/QVMBaseTableViewController.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"

FND_REGISTER_CLASS(QVMBaseTableViewController);

namespace {
constexpr uint32_t kBackgroundColor = 0xF2F2F2;
constexpr uint32_t kSeparatorColor = 0xDFDFDF;
} // namespace

void QVMBaseTableViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    tableView = ui::TableView::create(ui::Rect(), ui::TableViewStyle::Grouped);
    auto me = self();
    // self() is cast to each interface the class inherits, so both casts give the same screen
    // object.
    tableView->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(me));
    tableView->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(me));
    view()->addSubview(tableView);
    tableView->setBackgroundColor(ext::colorWithHEX(kBackgroundColor));
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Pinned to all four edges. Done with the autoresizing mask: the layout
    // pass would let edge constraints to the screen's view resize that view.
    tableView->setFrame(view()->bounds());
    tableView->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
}

void QVMBaseTableViewController::showBottomLine() {
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    tableView->setSeparatorColor(ext::colorWithHEX(kSeparatorColor));
    // Zero insets make each separator span the full row width.
    tableView->setSeparatorInset(ui::EdgeInsets{0, 0, 0, 0});
}

int QVMBaseTableViewController::numberOfRowsInSection(ui::TableView&, int) { return 0; }

std::shared_ptr<ui::TableViewCell> QVMBaseTableViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                                     const ui::IndexPath&) {
    return nullptr;
}

std::optional<double> QVMBaseTableViewController::heightForHeaderInSection(ui::TableView&, int) {
    // Converting the float gives its single-precision value as a double, slightly under 0.01,
    // rather than the double 0.01.
    return static_cast<double>(kNoSpacing);
}

std::optional<double> QVMBaseTableViewController::heightForFooterInSection(ui::TableView&, int) {
    return static_cast<double>(kNoSpacing);
}

void QVMBaseTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    // The row is deselected at once and without animation, so a tapped row is not left
    // highlighted; subclasses that override this keep the highlight unless they call it.
    table.deselectRowAtIndexPath(indexPath, false);
}
