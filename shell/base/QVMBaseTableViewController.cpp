#include "shell/base/QVMBaseTableViewController.h"

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/ui/LayoutConstraint.h"

FND_REGISTER_CLASS(QVMBaseTableViewController);

namespace {
constexpr uint32_t kBackgroundColor = 0xF2F2F2;
constexpr uint32_t kSeparatorColor = 0xDFDFDF;
} // namespace

void QVMBaseTableViewController::viewDidLoad() {
    QVMBaseViewController::viewDidLoad();
    tableView = ui::TableView::create(ui::Rect(), ui::TableViewStyle::Grouped);
    auto me = self();
    tableView->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(me));
    tableView->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(me));
    view()->addSubview(tableView);
    tableView->setBackgroundColor(ext::colorWithHEX(kBackgroundColor));
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView->setTranslatesAutoresizingMaskIntoConstraints(false);
    const std::map<std::string, ui::ViewPtr> views{{"view", tableView}};
    auto vertical = ui::LayoutConstraint::constraintsWithVisualFormat("V:|-0-[view]-0-|", {}, views);
    auto horizontal = ui::LayoutConstraint::constraintsWithVisualFormat("H:|-0-[view]-0-|", {}, views);
    view()->addConstraints(vertical);
    view()->addConstraints(horizontal);
}

void QVMBaseTableViewController::showBottomLine() {
    tableView->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    tableView->setSeparatorColor(ext::colorWithHEX(kSeparatorColor));
    tableView->setSeparatorInset(ui::EdgeInsets{0, 0, 0, 0});
}

int QVMBaseTableViewController::numberOfRowsInSection(ui::TableView&, int) { return 0; }

std::shared_ptr<ui::TableViewCell> QVMBaseTableViewController::cellForRowAtIndexPath(ui::TableView&,
                                                                                     const ui::IndexPath&) {
    return nullptr;
}

std::optional<double> QVMBaseTableViewController::heightForHeaderInSection(ui::TableView&, int) {
    return static_cast<double>(kNoSpacing);
}

std::optional<double> QVMBaseTableViewController::heightForFooterInSection(ui::TableView&, int) {
    return static_cast<double>(kNoSpacing);
}

void QVMBaseTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRowAtIndexPath(indexPath, false);
}
