#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/network/QVMLatestRequest.h"
#include "core/network/QVMNetworkClient.h"
#include "platform/ui/TableView.h"
#include "shell/base/QVMBaseViewController.h"
#include "shell/widgets/QVMDropDownView.h"

// What the two lists of the wealth tab share: a filter bar of three menus
// over a grouped table with one item per section, pages loaded on a pull and
// on a pull past the end (the footer only while more pages follow; a
// load-more only once the list shows the last page asked for and no page 1
// is out), the loading states, and a buy led through login and real name.
// Only the latest request's reply is applied. Each list brings its menus,
// request, models, cells and analytics events.
class QVMWealthListViewController : public QVMBaseViewController,
                                    public QVMDropDownViewDataSource,
                                    public QVMDropDownViewDelegate,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
    FND_CLASS(QVMWealthListViewController, QVMBaseViewController)

public:
    using Text = std::optional<std::string>;
    // A menu item: its title and its position text.
    using TitlePair = std::pair<std::string, std::string>;

    static constexpr double kFilterBarHeight = 42;
    static constexpr double kSectionHeaderHeight = 10;

    // Made on first use.
    const std::shared_ptr<QVMDropDownView>& dropDownView();
    const std::vector<TitlePair>& topViewTitleArray();
    const std::vector<std::vector<TitlePair>>& topViewInfoArray();
    const std::shared_ptr<ui::TableView>& myTableView();

    // "data" of the last reply applied (null before any).
    const nlohmann::json& data() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void closeMenu();

    // List mechanics.
    void refreshData();
    void loadMoreData();
    void cleanPageData();
    bool isClearData() const { return currentPage() == 1 && lastPage() == 0; }
    bool canLoadMore() const { return lastPage() == currentPage() - 1; }
    void endRefresh();
    virtual void refreshMyTableViewList() = 0;
    void refreshCurrentView();

    // Drop-down data source and delegate.
    int numberOfSections(QVMDropDownView&) override;
    int numberOfRowsInSection(QVMDropDownView&, int section) override;
    QVMDropDownItemPtr itemForRowAtIndexPath(QVMDropDownView&, const ui::IndexPath& indexPath) override;
    std::optional<std::string> titleForSection(QVMDropDownView&, int section) override;

    // Table data source and delegate.
    int numberOfSections(ui::TableView&) override;
    int numberOfRowsInSection(ui::TableView&, int section) override;
    std::optional<double> heightForHeaderInSection(ui::TableView&, int) override;
    std::optional<double> heightForFooterInSection(ui::TableView&, int) override;
    ui::ViewPtr viewForHeaderInSection(ui::TableView&, int) override;

protected:
    static constexpr int kMenuCount = 3;

    // The list's own state: its page counters and items.
    virtual int64_t currentPage() const = 0;
    virtual int64_t lastPage() const = 0;
    virtual void setPages(int64_t current, int64_t last) = 0;
    virtual size_t itemCount() const = 0;
    virtual void clearItems() = 0;
    // Every filter back to its first state (no menu is touched).
    virtual void resetFilters() = 0;
    virtual void registerCells(ui::TableView& table) = 0;
    // The process-wide count of first loads of this list.
    virtual int64_t firstLoads() const = 0;
    // The bar's titles, in menu order, and each menu's item titles.
    virtual std::vector<std::string> menuTitles() const = 0;
    virtual std::vector<std::vector<TitlePair>> menuItems() const = 0;
    // The menus the bar lists now.
    virtual const std::vector<std::vector<TitlePair>>& menusInForce() { return topViewInfoArray(); }

    // Each item's title with its position.
    template <typename Items>
    static std::vector<TitlePair> titlesOf(const Items& items) {
        std::vector<TitlePair> out;
        for (const auto& item : items) out.emplace_back(item.title, std::to_string(out.size()));
        return out;
    }
    // The key a menu's title goes with.
    static const char* sectionKey(int section);

    void selectFirstRows();
    // The first load of the process: page 1 under the waiting indicator.
    void loadFirstPage();
    // Sends the page with `send`; its reply, if still the latest, reaches applyReply.
    void requestPage(const std::function<void(QVMResponseBlock)>& send);
    virtual void applyReply(const nlohmann::json& reply) = 0;
    // Applies a page reply: `addPage` gets the reply's list and whether it
    // replaces the items (page 1, or not the page after the last one).
    void applyPageReply(const nlohmann::json& reply, const std::function<void(const nlohmann::json&, bool)>& addPage);
    // After a filter change: the list empties at once and page 1 is asked for.
    void reloadForFilters();

    // Login where needed, then `certify`.
    void buyAfterLogin(std::function<void()> certify);
    // Real name where needed, then `pay`; leaving the real-name screen pops it.
    void payAfterCertification(std::function<void()> pay);

    std::vector<TitlePair> topViewTitleArray_;
    // Null until first asked for.
    std::shared_ptr<ui::TableView> myTableView_;

private:
    std::weak_ptr<QVMWealthListViewController> weakList();
    void installFooter();
    // A load-more that got no page: the next pull asks for that page again.
    void forgetPageAsked();

    std::shared_ptr<QVMDropDownView> dropDownView_;
    std::vector<std::vector<TitlePair>> topViewInfoArray_;
    std::shared_ptr<const nlohmann::json> data_;
    // A reply to any but the latest request is dropped; a page-1 load drops
    // every load-more still out.
    QVMLatestRequest requests_;
    // Page 1 asked for and not answered yet.
    bool pageOneOut_ = false;
    // The last page the list shows (0: none).
    int64_t shownPage_ = 0;
};
