#pragma once

#include <memory>

#include "platform/ui/TableView.h"
#include "shell/base/QVMBaseViewController.h"

class QVMSubsidyHeaderView;
class QVMSubsidySettingBottomView;

// Data source and delegate of the subsidy settings' table: one row, the card.
class QVMSubsidySettingProtocol : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    int numberOfSections(ui::TableView&) override { return 1; }
    int numberOfRowsInSection(ui::TableView&, int) override { return 1; }
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
};

// A parent's subsidy plan ("父母理财"): the red head, the card of its terms
// and the stop and change buttons. Every value is a fixed sample; nothing is
// loaded or kept, and no control has an action.
class QVMSubsidySettingViewController : public QVMBaseViewController {
    FND_CLASS(QVMSubsidySettingViewController, QVMBaseViewController)

public:
    static constexpr const char* kTitle = "父母理财";
    static constexpr double kRowHeight = 315;

    QVMSubsidySettingViewController() = default;

    // Each made on first use.
    std::shared_ptr<ui::TableView> tableView();
    std::shared_ptr<QVMSubsidyHeaderView> headerView();
    std::shared_ptr<QVMSubsidySettingBottomView> bottomView();
    std::shared_ptr<QVMSubsidySettingProtocol> protocol();

    void viewDidLoad() override;
    void layoutPageSubviews();

private:
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<QVMSubsidyHeaderView> headerView_;
    std::shared_ptr<QVMSubsidySettingBottomView> bottomView_;
    std::shared_ptr<QVMSubsidySettingProtocol> protocol_;
};
