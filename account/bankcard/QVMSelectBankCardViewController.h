#pragma once

#include <memory>
#include <vector>

#include "account/bankcard/QVMBankLogoBgModel.h"
#include "shell/base/QVMBaseTableViewController.h"

class QVMBankModel;

// "选择支付银行卡": the card holder, then the banks that can be bound; a bank
// leads to the card form. The banks load again at every appearance.
class QVMSelectBankCardViewController : public QVMBaseTableViewController {
    FND_CLASS(QVMSelectBankCardViewController, QVMBaseTableViewController)

public:
    static constexpr const char* kTitle = "选择支付银行卡";
    static constexpr double kFooterHeight = 50;

    QVMSelectBankCardViewController() = default;

    std::vector<std::shared_ptr<QVMBankModel>> dataArray;
    // Set by the opener; none from the parents' form (every bank shows the default logo).
    QVMBankLogoBgList bankLogoBgList;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void registerCell();
    // A failed request empties the list.
    void requestNet();

    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForFooterInSection(ui::TableView&, int section) override;
    ui::ViewPtr viewForFooterInSection(ui::TableView&, int section) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
};
