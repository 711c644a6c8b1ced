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

class QVMQueryModel;
namespace fnd {
class Timer;
}

// The fixed-term product list of the wealth tab: a filter bar with three
// menus (kind, term, rate) over the products, ten per page, one per section.
// It loads page 1 whenever it is shown (with the waiting indicator only the
// first time in the process), refreshes on a pull and pages on a pull past
// the end, counts down the rows before their sale once a second while shown,
// and leads a buy through login and real name to the H5 pay page; a row
// opens the product's H5 detail page. Only the latest request's reply is
// applied: an older one that arrives later is dropped.
class QVMQueryViewController : public QVMBaseViewController,
                               public QVMDropDownViewDataSource,
                               public QVMDropDownViewDelegate,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
    FND_CLASS(QVMQueryViewController, QVMBaseViewController)

public:
    using Text = std::optional<std::string>;
    // A menu item: its title and its position text.
    using TitlePair = std::pair<std::string, std::string>;

    static constexpr long long kPageSize = 10;
    static constexpr double kFilterBarHeight = 42;
    static constexpr double kSectionHeaderHeight = 10;
    static constexpr double kTickInterval = 1.0;
    static constexpr const char* kBuyEvent = "zoq_click_tpklb_gm";
    static constexpr const char* kDetailEvent = "zoq_click_tpklb_gmxq";
    static constexpr const char* kPayPath = "/m/tpk/pay/contract_pay.do";
    static constexpr const char* kDetailPath = "/m/tpk/contract/detail.do";

    static std::shared_ptr<QVMQueryViewController> create();
    QVMQueryViewController() = default;
    ~QVMQueryViewController() override;

    // Made on first use.
    const std::shared_ptr<QVMDropDownView>& dropDownView();
    const std::vector<TitlePair>& topViewTitleArray();
    const std::vector<std::vector<TitlePair>>& topViewInfoArray();
    const std::shared_ptr<ui::TableView>& myTableView();

    // The codes of the menus' choices; none is "全部".
    Text cplx, tzqx, nhsy;
    int64_t tpkCurrentPage = 1;
    int64_t tpkLastPage = 0;
    std::vector<std::shared_ptr<QVMQueryModel>> tpkDataArray;
    // "data" of the last reply applied (null before any).
    const nlohmann::json& data() const;
    const std::shared_ptr<fnd::Timer>& timer() const { return timer_; }

    // How many first loads the process has seen: 0, then 1 for good.
    static int64_t firstLoadCount();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Filters back to "全部" and page 1 again; the reply replaces the list.
    void resetOriginState();
    void closeMenu();

    // List mechanics.
    void refreshData();
    void loadMoreData();
    void cleanPageData();
    bool isClearData() const { return tpkCurrentPage == 1 && tpkLastPage == 0; }
    bool canLoadMore() const { return tpkCurrentPage == tpkLastPage + 1; }
    void endRefresh();
    void refreshMyTableViewList();
    void requestTPKQueryList();
    void doWithTPKResponseData(const nlohmann::json& reply);
    void refreshCurrentView();
    void timeAction();

    // Buy and detail.
    void buyProduct(const std::shared_ptr<QVMQueryModel>& product);
    void showUserCerticate(const std::shared_ptr<QVMQueryModel>& product);
    void goH5Pay(const std::string& encryptId);
    void didCellSelectWithModel(const std::shared_ptr<QVMQueryModel>& product);

    // Each records its row's analytics key and answers its code; a row
    // outside the menu answers none and records nothing.
    Text tpkFilterFirstListSelect(int row);
    Text tpkFilterSecondListSelect(int row);
    Text tpkFilterThirdListSelect(int row);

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
    std::weak_ptr<QVMQueryViewController> weakList();
    void installFooter();
    void stopTimer();
    // The product of a section, or none past the end of the list.
    std::shared_ptr<QVMQueryModel> productAt(int section) const;

    std::shared_ptr<QVMDropDownView> dropDownView_;
    std::vector<TitlePair> topViewTitleArray_;
    std::vector<std::vector<TitlePair>> topViewInfoArray_;
    std::shared_ptr<ui::TableView> myTableView_;
    std::shared_ptr<const nlohmann::json> data_;
    std::shared_ptr<fnd::Timer> timer_;
    // Numbers the requests; a reply to any but the latest is dropped.
    uint64_t requestGeneration_ = 0;
};
