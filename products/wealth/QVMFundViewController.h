#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/TableView.h"
#include "shell/base/QVMBaseViewController.h"
#include "shell/widgets/QVMDropDownView.h"

class QVMFundModel;

// The fund list of the wealth tab: a filter bar with three menus (fund type,
// the return to sort by, risk) over the funds, twenty per page, one per
// section. Money-market and finance funds sort by yield, so the sort menu
// switches with the fund type. Until the user picks a sort, the first reply
// names the one the server applied and the list adopts it. It loads page 1
// whenever it is shown, refreshes on a pull and pages on a pull past the end,
// and leads a buy through login and real name to the H5 pay page; a row
// opens the fund's H5 archive. Only the latest request's reply is applied.
class QVMFundViewController : public QVMBaseViewController,
                              public QVMDropDownViewDataSource,
                              public QVMDropDownViewDelegate,
                              public ui::TableViewDataSource,
                              public ui::TableViewDelegate {
    FND_CLASS(QVMFundViewController, QVMBaseViewController)

public:
    using Text = std::optional<std::string>;
    // A menu item: its title and its position text.
    using TitlePair = std::pair<std::string, std::string>;

    static constexpr long long kPageSize = 20;
    static constexpr double kFilterBarHeight = 42;
    static constexpr double kSectionHeaderHeight = 10;
    static constexpr const char* kBuyEvent = "zoq_click_jjlb_gm";
    static constexpr const char* kArchiveEvent = "zoq_click_jjlb_gmxq";
    static constexpr const char* kPayPath = "/m/fjq/pay/fund_pay.do";
    static constexpr const char* kArchivePath = "/m/archives/fund/";

    static std::shared_ptr<QVMFundViewController> create();
    QVMFundViewController() = default;

    // Made on first use.
    const std::shared_ptr<QVMDropDownView>& dropDownView();
    const std::vector<TitlePair>& topViewTitleArray();
    const std::vector<std::vector<TitlePair>>& topViewInfoArray();
    // Built anew on each call.
    std::vector<std::vector<TitlePair>> topViewTwoSpecialArray() const;
    const std::shared_ptr<ui::TableView>& myTableView();

    int64_t firstListSelect = -1;
    Text secondListSelect;
    int64_t secondListIndexSelect = -1;
    Text thirdListSelect;
    std::string producttype = "1";
    bool isSpecialList = false;
    int64_t fundCurrentPage = 1;
    int64_t fundLastPage = 0;
    std::vector<std::shared_ptr<QVMFundModel>> dataArray;
    // "data" of the last reply applied (null before any).
    const nlohmann::json& data() const;

    // How many first loads the process has seen: 0, then 1 for good.
    static int64_t firstLoadCount();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Every filter back to its first state, then page 1 again.
    void resetOriginState();
    void closeMenu();

    // List mechanics.
    void refreshData();
    void loadMoreData();
    void cleanPageData();
    bool isClearData() const { return fundCurrentPage == 1 && fundLastPage == 0; }
    bool canLoadMore() const { return fundLastPage == fundCurrentPage - 1; }
    void endRefresh();
    void refreshMyTableViewList();
    void requestFundList();
    void doWithResponseData(const nlohmann::json& reply);
    void getSecondIndexFromData();
    void extraAddParameter(const std::vector<std::shared_ptr<QVMFundModel>>& funds) const;
    void refreshCurrentView();
    void changeTopViewTitleWithSection(int section, const std::string& title);

    // Each records its row's analytics key and answers its value.
    int64_t filterFirstListSelect(int64_t row);
    std::string filterSecondListSelect(int64_t row);
    Text filterThirdListSelect(int64_t row);

    // Buy and archive.
    void buyFund(const std::shared_ptr<QVMFundModel>& fund);
    void showUserCerticate(const std::shared_ptr<QVMFundModel>& fund);
    void goH5Pay(const std::shared_ptr<QVMFundModel>& fund);

    // Drop-down data source and delegate.
    int numberOfSections(QVMDropDownView&) override;
    int numberOfRowsInSection(QVMDropDownView&, int section) override;
    QVMDropDownItemPtr itemForRowAtIndexPath(QVMDropDownView&, const ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForSection(QVMDropDownView&, int section) override;
    void didSelectRowAtIndexPath(QVMDropDownView&, const ui::IndexPath& indexPath) override;

    // Table data source and delegate.
    int numberOfSections(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int) override;
    std::optional<double> heightForFooterInSection(ui::TableView&, int) override;
    ui::ViewPtr viewForHeaderInSection(ui::TableView&, int) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

private:
    std::weak_ptr<QVMFundViewController> weakList();
    void installFooter();
    const std::vector<std::vector<TitlePair>>& menusInForce();
    // The fund of a section, or none past the end of the list.
    std::shared_ptr<QVMFundModel> fundAt(int section) const;

    std::shared_ptr<QVMDropDownView> dropDownView_;
    std::vector<TitlePair> topViewTitleArray_;
    std::vector<std::vector<TitlePair>> topViewInfoArray_;
    std::vector<std::vector<TitlePair>> specialMenus_;
    std::shared_ptr<ui::TableView> myTableView_;
    std::shared_ptr<const nlohmann::json> data_;
    // Numbers the requests; a reply to any but the latest is dropped.
    uint64_t requestGeneration_ = 0;
};
