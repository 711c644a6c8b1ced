#pragma once

#include <any>
#include <memory>
#include <optional>

#include "platform/ui/IndexPath.h"
#include "shell/base/KKTableViewController.h"

class QVMHomeHandler;
class QVMHomeSearchView;
class QVMNoticeModel;
class QVMShadeGuideView;

// The home tab's root: the home table that QVMHomeHandler builds, under the
// search bar that takes the navigation bar's place while the page shows.
// Every appearance and every pull reloads; each finished load replaces the
// table and sets the unread badge from the notice store. Row taps lead to
// H5 pages, the wealth tab's two lists, the robo-advisor tab, fund search,
// the message centre and the scanner.
class QVMZOQHomeViewController : public KKTableViewController {
    FND_CLASS(QVMZOQHomeViewController, KKTableViewController)

public:
    static constexpr const char* kShadeShowedKey = "kQVMHomeShadeViewShowed";
    static constexpr const char* kInEvent = "zoq_shouye_in";
    static constexpr const char* kOutEvent = "zoq_shouye_out";
    // The H5 pages opened here (paths on the API base).
    static constexpr const char* kSMVPagePath = "/m/smv/product_detail.do";
    static constexpr const char* kT0PagePath = "/m/fund/t0fund.do";
    static constexpr const char* kFourthEntryPath = "/m/kestu/index.do";
    // The bar's look changes over the first 20 points of scrolling.
    static constexpr double kBarScrollRange = 20;
    static constexpr double kSearchBarHeight = 64;

    QVMZOQHomeViewController() = default;

    std::shared_ptr<QVMHomeHandler> handler;
    // Made on first use from its interface file.
    const std::shared_ptr<QVMHomeSearchView>& searchView();
    // The coach mark while it shows.
    std::shared_ptr<QVMShadeGuideView> guideView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    std::optional<double> heightForFooterInSection(ui::TableView& table, int section) override;
    void refreshData() override;

    void registerTableViewCell();
    void initSearchView();
    // Stores the announcements and shows the badge while any stored notice is unread.
    void doWithNoticeDb(const std::vector<std::shared_ptr<QVMNoticeModel>>& notices);
    void oneLocalClickAction();
    void twoLocalClickAction();
    void threeLocalClickAction();

private:
    using Detail = std::optional<double>;
    std::weak_ptr<QVMZOQHomeViewController> weakHome() {
        return std::static_pointer_cast<QVMZOQHomeViewController>(self());
    }
    void attachActions();
    void loadFinished();
    // Status bar and bar look for a table offset.
    void followOffset(double y);

    // Row actions.
    void fixedTermTapped(const std::any& row);
    void fundTapped(const std::any& row, Detail n);
    void headingTapped(const std::any& row);
    void entryTapped(const std::any& row, Detail n);
    void noticeTapped(const std::any& row, Detail n);
    void bannerTapped(const std::any& row, Detail n);
    void recommendTapped(const std::any& product, Detail n);

    // Tab 1 with its root screen on top, then that list.
    void showWealthList(bool funds);
    void pushScreen(const ui::ViewControllerPtr& screen);

    std::shared_ptr<QVMHomeSearchView> searchView_;
};
