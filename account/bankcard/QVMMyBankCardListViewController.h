#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "account/bankcard/QVMBankLogoBgModel.h"
#include "core/network/QVMLatestRequest.h"
#include "shell/base/QVMBaseTableViewController.h"

class QVMBankModel;

// "我的银行卡": the bound cards, each drawn in its bank's colours, then a row
// that adds a card. Cards and bank configuration load again at every
// appearance.
class QVMMyBankCardListViewController : public QVMBaseTableViewController {
    FND_CLASS(QVMMyBankCardListViewController, QVMBaseTableViewController)

public:
    static constexpr const char* kTitle = "我的银行卡";
    static constexpr const char* kLoadFailure = "获取信息失败";
    static constexpr uint32_t kBackgroundColor = 0x20272E;

    QVMMyBankCardListViewController() = default;

    std::vector<std::shared_ptr<QVMBankModel>> bankList;
    QVMBankLogoBgList bankLogoBgList;
    // The back button runs only this; set by the opener.
    std::function<void()> leftClickBlock;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void registerCell();
    // The cards, then (once they arrived) the bank configuration.
    void requestNet();
    void leftButtonClick() override;

    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;

private:
    bool isAddRow(const ui::IndexPath& indexPath) const {
        return indexPath.row == static_cast<int>(bankList.size());
    }
    // Each appearance starts a new chain; replies of an older one are dropped.
    QVMLatestRequest requests_;
};
