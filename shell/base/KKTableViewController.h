#pragma once

#include <memory>

#include "shell/base/KKTableViewDataSource.h"
#include "shell/base/QVMListTableViewController.h"

// A table screen driven by a KKTableViewDataSource. In its viewDidLoad (after
// this one) a subclass registers its cell classes, sets the rows of
// originDataSource, attaches callbacks per cell class and installs it with
// setDataSource, which shows the rows on the next turn.
class KKTableViewController : public QVMListTableViewController {
    FND_CLASS(KKTableViewController, QVMListTableViewController)

public:
    KKTableViewController() = default;

    // Row data a subclass may keep; the framework does not read it.
    KKSectionsPtr dataArray;
    // The data source a subclass fills.
    KKTableViewDataSourcePtr originDataSource;
    // Declared for subclasses; the framework does not use it.
    std::weak_ptr<ui::TableViewDelegate> tableDelegate;

    void viewDidLoad() override;

    const std::shared_ptr<KKTableViewDataSourceProtocol>& dataSource() const { return dataSource_; }
    // Ignored when null; otherwise installs it and queues a reload.
    void setDataSource(std::shared_ptr<KKTableViewDataSourceProtocol> dataSource);

    // Forwarded to the table's data source when it answers, else neutral.
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView&, int section) override;
    ui::ViewPtr viewForHeaderInSection(ui::TableView&, int section) override;
    ui::ViewPtr viewForFooterInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

private:
    std::shared_ptr<KKTableViewDataSourceProtocol> tableSource(ui::TableView& table) const;

    std::shared_ptr<KKTableViewDataSourceProtocol> dataSource_;
};
