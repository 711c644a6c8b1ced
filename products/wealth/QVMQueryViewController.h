#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "products/wealth/QVMWealthListViewController.h"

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
class QVMQueryViewController : public QVMWealthListViewController {
    FND_CLASS(QVMQueryViewController, QVMWealthListViewController)

public:
    static constexpr long long kPageSize = 10;
    static constexpr double kTickInterval = 1.0;
    static constexpr const char* kBuyEvent = "zoq_click_tpklb_gm";
    static constexpr const char* kDetailEvent = "zoq_click_tpklb_gmxq";
    static constexpr const char* kPayPath = "/m/tpk/pay/contract_pay.do";
    static constexpr const char* kDetailPath = "/m/tpk/contract/detail.do";

    // The product's H5 detail page, the home page's way in as well.
    static std::string detailURL(const std::string& encryptId);

    static std::shared_ptr<QVMQueryViewController> create();
    QVMQueryViewController() = default;
    ~QVMQueryViewController() override;

    // The codes of the menus' choices; none is "全部".
    Text cplx, tzqx, nhsy;
    int64_t tpkCurrentPage = 1;
    int64_t tpkLastPage = 0;
    std::vector<std::shared_ptr<QVMQueryModel>> tpkDataArray;
    const std::shared_ptr<fnd::Timer>& timer() const { return timer_; }

    // How many first loads the process has seen: 0, then 1 for good.
    static int64_t firstLoadCount();

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // Filters back to "全部" and page 1 again; the reply replaces the list.
    void resetOriginState();

    // List mechanics.
    void refreshMyTableViewList() override;
    void requestTPKQueryList();
    void doWithTPKResponseData(const nlohmann::json& reply);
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

    // Drop-down delegate.
    void didSelectRowAtIndexPath(QVMDropDownView&, const ui::IndexPath& indexPath) override;

    // Table data source and delegate.
    std::shared_ptr<ui::TableViewCell> cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
    void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) override;

protected:
    int64_t currentPage() const override { return tpkCurrentPage; }
    int64_t lastPage() const override { return tpkLastPage; }
    void setPages(int64_t current, int64_t last) override {
        tpkCurrentPage = current;
        tpkLastPage = last;
    }
    size_t itemCount() const override { return tpkDataArray.size(); }
    void clearItems() override { tpkDataArray.clear(); }
    void resetFilters() override { cplx = tzqx = nhsy = std::nullopt; }
    void registerCells(ui::TableView& table) override;
    int64_t firstLoads() const override { return firstLoadCount(); }
    std::vector<std::string> menuTitles() const override;
    std::vector<std::vector<TitlePair>> menuItems() const override;
    void applyReply(const nlohmann::json& reply) override { doWithTPKResponseData(reply); }

private:
    std::weak_ptr<QVMQueryViewController> weakList();
    void stopTimer();
    // The product of a section, or none past the end of the list.
    std::shared_ptr<QVMQueryModel> productAt(int section) const;

    std::shared_ptr<fnd::Timer> timer_;
};
