#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "products/wealth/QVMWealthListViewController.h"

class QVMFundModel;

// The fund list of the wealth tab: a filter bar with three menus (fund type,
// the return to sort by, risk) over the funds, twenty per page, one per
// section. Money-market and finance funds sort by yield, so the sort menu
// switches with the fund type. Until the user picks a sort, the first reply
// names the one the server applied and the list adopts it. It loads page 1
// whenever it is shown, refreshes on a pull and pages on a pull past the end,
// and leads a buy through login and real name to the H5 pay page; a row
// opens the fund's H5 archive. Only the latest request's reply is applied.
class QVMFundViewController : public QVMWealthListViewController {
    FND_CLASS(QVMFundViewController, QVMWealthListViewController)

public:
    static constexpr long long kPageSize = 20;
    static constexpr const char* kBuyEvent = "zoq_click_jjlb_gm";
    static constexpr const char* kArchiveEvent = "zoq_click_jjlb_gmxq";
    static constexpr const char* kPayPath = "/m/fjq/pay/fund_pay.do";
    static constexpr const char* kArchivePath = "/m/archives/fund/";

    static std::shared_ptr<QVMFundViewController> create();
    QVMFundViewController() = default;

    // Built anew on each call.
    std::vector<std::vector<TitlePair>> topViewTwoSpecialArray() const;

    int64_t firstListSelect = -1;
    Text secondListSelect;
    int64_t secondListIndexSelect = -1;
    Text thirdListSelect;
    std::string producttype = "1";
    bool isSpecialList = false;
    int64_t fundCurrentPage = 1;
    int64_t fundLastPage = 0;
    std::vector<std::shared_ptr<QVMFundModel>> dataArray;

    // How many first loads the process has seen: 0, then 1 for good.
    static int64_t firstLoadCount();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Every filter back to its first state, then page 1 again.
    void resetOriginState();

    // List mechanics.
    void refreshMyTableViewList() override;
    void requestFundList();
    void doWithResponseData(const nlohmann::json& reply);
    void getSecondIndexFromData();
    void extraAddParameter(const std::vector<std::shared_ptr<QVMFundModel>>& funds) const;
    void changeTopViewTitleWithSection(int section, const std::string& title);

    // Each records its row's analytics key and answers its value.
    int64_t filterFirstListSelect(int64_t row);
    std::string filterSecondListSelect(int64_t row);
    Text filterThirdListSelect(int64_t row);

    // Buy and archive.
    void buyFund(const std::shared_ptr<QVMFundModel>& fund);
    void showUserCerticate(const std::shared_ptr<QVMFundModel>& fund);
    void goH5Pay(const std::shared_ptr<QVMFundModel>& fund);

    // Drop-down delegate.
    void didSelectRowAtIndexPath(QVMDropDownView&, const ui::IndexPath& indexPath) override;

    // Table data source and delegate.
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

protected:
    int64_t currentPage() const override { return fundCurrentPage; }
    int64_t lastPage() const override { return fundLastPage; }
    void setPages(int64_t current, int64_t last) override {
        fundCurrentPage = current;
        fundLastPage = last;
    }
    size_t itemCount() const override { return dataArray.size(); }
    void clearItems() override { dataArray.clear(); }
    void resetFilters() override;
    void registerCells(ui::TableView& table) override;
    int64_t firstLoads() const override { return firstLoadCount(); }
    std::vector<std::string> menuTitles() const override;
    std::vector<std::vector<TitlePair>> menuItems() const override;
    const std::vector<std::vector<TitlePair>>& menusInForce() override;
    void applyReply(const nlohmann::json& reply) override { doWithResponseData(reply); }

private:
    std::weak_ptr<QVMFundViewController> weakList();
    // The fund of a section, or none past the end of the list.
    std::shared_ptr<QVMFundModel> fundAt(int section) const;

    std::vector<std::vector<TitlePair>> specialMenus_;
};
