/*
 * Hosts a table fed by a KKTableViewDataSourceProtocol: viewDidLoad installs an empty data source,
 * a subclass then installs its filled one, and each delegate question goes to whatever data source
 * the table holds, with a neutral answer when it has none or declines.
 */
#include "shell/base/KKTableViewController.h"

#include "platform/foundation/RunLoop.h"

FND_REGISTER_CLASS(KKTableViewController);

void KKTableViewController::viewDidLoad() {
    QVMListTableViewController::viewDidLoad();
    showHeader(false);
    showFooter(false);
    // These are two separate objects: until a subclass installs originDataSource, the table shows
    // the empty one, which reports one section with no rows.
    originDataSource = KKTableViewDataSource::create();
    setDataSource(KKTableViewDataSource::create());
}

void KKTableViewController::setDataSource(std::shared_ptr<KKTableViewDataSourceProtocol> dataSource) {
    if (!dataSource) return;
    dataSource_ = std::move(dataSource);
    if (!tableView) return;
    tableView->setDataSource(dataSource_);
    // The controller becomes the delegate so the overrides below receive the table's layout
    // questions.
    tableView->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(self()));
    // On the next turn, after the caller's viewDidLoad; a screen gone by then is left alone.
    std::weak_ptr<ui::TableView> table = tableView;
    fnd::MainQueue::async([table] {
        if (auto t = table.lock()) t->reloadData();
    });
}

std::shared_ptr<KKTableViewDataSourceProtocol> KKTableViewController::tableSource(ui::TableView& table) const {
    // Reads the table's own data source, not dataSource_; a source of another type gives null.
    return std::dynamic_pointer_cast<KKTableViewDataSourceProtocol>(table.dataSource());
}

std::optional<double> KKTableViewController::heightForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    auto source = tableSource(table);
    auto answer = source ? source->heightForRowAtIndexPath(table, ip) : std::nullopt;
    // A declined height becomes 0, not the table's default; with no source at all, every row is 0
    // high.
    return answer.value_or(0);
}

std::optional<double> KKTableViewController::heightForHeaderInSection(ui::TableView& table, int section) {
    auto source = tableSource(table);
    auto answer = source ? source->heightForHeaderInSection(table, section) : std::nullopt;
    return answer.value_or(0);
}

std::optional<double> KKTableViewController::heightForFooterInSection(ui::TableView& table, int section) {
    auto source = tableSource(table);
    auto answer = source ? source->heightForFooterInSection(table, section) : std::nullopt;
    return answer.value_or(0);
}

ui::ViewPtr KKTableViewController::viewForHeaderInSection(ui::TableView& table, int section) {
    auto source = tableSource(table);
    auto answer = source ? source->viewForHeaderInSection(table, section) : std::nullopt;
    // A declined view becomes null, so the section shows no view.
    return answer.value_or(nullptr);
}

ui::ViewPtr KKTableViewController::viewForFooterInSection(ui::TableView& table, int section) {
    auto source = tableSource(table);
    auto answer = source ? source->viewForFooterInSection(table, section) : std::nullopt;
    return answer.value_or(nullptr);
}

void KKTableViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    if (auto source = tableSource(table)) source->didSelectRowAtIndexPath(table, ip);
}
