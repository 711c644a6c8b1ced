#pragma once

#include <memory>

#include "platform/ui/TableView.h"
#include "shell/base/QVMBaseViewController.h"

// A base screen with a full-size grouped table on the grey background,
// without separators; the screen is the table's data source and delegate.
class QVMBaseTableViewController : public QVMBaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate {
    FND_CLASS(QVMBaseTableViewController, QVMBaseViewController)

public:
    QVMBaseTableViewController() = default;

    std::shared_ptr<ui::TableView> tableView;

    void viewDidLoad() override;
    // Single-line separators in the outer line colour, no inset.
    void showBottomLine();

    // Default answers, overridden by subclasses.
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int section) override;
    std::optional<double> heightForFooterInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

protected:
    // The single-precision 0.01 that keeps the grouped table from adding its spacing.
    static constexpr float kNoSpacing = 0.01f;
};
