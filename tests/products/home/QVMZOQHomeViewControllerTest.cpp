/*
 * Drives the home page inside the launched app. open() can mark the coach mark as seen, launches
 * the app, closes the launch advert if one is shown and lets the UI settle. Helpers reach the tab
 * bar's navigation stacks, the home and wealth screens, home rows by cell class and the row
 * actions from the page's data source. The tests check the requests sent on first appearance, the
 * tracking keys and destinations of each row action, the entry-slot rules, how the search bar
 * follows scrolling, the coach mark's stored flag and the message badge after loads.
 */
#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+PercentEncoding.h"
#include "core/store/QVMNoticeModel.h"
#include "core/store/QVMSqliteManager.h"
#include "mine/messages/QVMMessageViewController.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/Badge.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "products/home/QVMAdScrollViewCell.h"
#include "products/home/QVMFNCell.h"
#include "products/home/QVMFNDetailModel.h"
#include "products/home/QVMFundCollectionViewCell.h"
#include "products/home/QVMHomeHandler.h"
#include "products/home/QVMHomeModel.h"
#include "products/home/QVMHomeNoticeCell.h"
#include "products/home/QVMHomeSearchView.h"
#include "products/home/QVMRecommendCell.h"
#include "products/home/QVMSMVCell.h"
#include "products/home/QVMT0Cell.h"
#include "products/home/QVMTPKCell.h"
#include "products/home/QVMZOQHomeViewController.h"
#include "products/wealth/QVMFinanceComponentViewController.h"
#include "products/wealth/QVMSearchFundViewController.h"
#include "shell/advert/QVMShadeGuideView.h"
#include "shell/advert/ZOQAirAdView.h"
#include "shell/scan/ScanViewController.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "shell/widgets/QVMLRCell.h"
#include "tests/products/home/HomeFixture.h"

namespace {

using harness::UIDriver;
using nlohmann::json;
using State = QVMFinanceComponentViewController::State;
using IP = std::optional<ui::IndexPath>;

// The home page inside the launched app.
class HomePageTest : public HomeTest {
protected:
    void open(bool coachMarkSeen = true) {
        // By default the flag is set so the guide does not cover the page; open(false) leaves
        // whatever is stored.
        if (coachMarkSeen) defaults()->setBool(true, QVMZOQHomeViewController::kShadeShowedKey);
        launch();
        // The advert sits over the tabs when present, so it is closed before any test touches the
        // page.
        if (auto ad = tabs()->adView()) ad->didPressedCloseButton();
        runFor(1);
        settle();
    }
    std::shared_ptr<QVMTabBarController> tabs() { return delegate_->tabController(); }
    std::shared_ptr<ui::NavigationController> nav(size_t tab) {
        return std::dynamic_pointer_cast<ui::NavigationController>(tabs()->viewControllers()[tab]);
    }
    std::shared_ptr<QVMZOQHomeViewController> page() {
        return std::dynamic_pointer_cast<QVMZOQHomeViewController>(nav(0)->viewControllers().front());
    }
    std::shared_ptr<QVMFinanceComponentViewController> wealth() {
        return std::dynamic_pointer_cast<QVMFinanceComponentViewController>(nav(1)->viewControllers().front());
    }
    size_t count(const std::string& key) { return recordedCount(key); }
    // The home row of a cell class (the first of them).
    BaseViewModelPtr row(const fnd::ClassInfo& cellClass, size_t nth = 0) {
        // Walks all sections in order and returns the nth match, counting from zero. For example,
        // nth = 1 for QVMLRCell skips the funds heading in section 2 and returns the fixed-term
        // heading in section 3. nth is only decremented on a class match because &&
        // short-circuits.
        for (const auto& section : *page()->handler->dataArray)
            for (const auto& r : section)
                if (r->cellClass == &cellClass && nth-- == 0) return r;
        // A null result means fewer than nth + 1 rows of that class exist.
        return nullptr;
    }
    KKBaseActionPtr action(const fnd::ClassInfo& cellClass) {
        return page()->originDataSource->actionForClass(cellClass);
    }
    // The address of the H5 page on top of the home stack, else "".
    std::string topPage() {
        // Runs the loop first so that a push started by the last action has taken effect.
        runFor(1);
        auto web = std::dynamic_pointer_cast<QVMBaseWebViewController>(nav(0)->topViewController());
        return web ? web->url : "";
    }
    // Back to the home page on tab 0.
    void reset() {
        // Pops without animation and reselects tab 0, so each case starts from the bare home page.
        nav(0)->popToRootViewControllerAnimated(false);
        tabs()->setSelectedIndex(0);
        runFor(1);
        settle();
    }
    // Pages under the API base are built here; others are built on baseURL, so each expected
    // address names its own base.
    std::string api(const std::string& path) { return service().apiBase() + path; }
    // A null badge means the message button shows none.
    std::shared_ptr<ui::BadgeView> badge() { return ui::badgeOf(page()->searchView()->messageBtn); }
};

// The first appearance loads twice, so each of the five paths is requested twice. Only advert
// requests with no parentcode or with the banner code are counted, which leaves out advert
// requests for other slots.
TEST_F(HomePageTest, TheFirstAppearanceLoadsTwiceAndFillsTheTable) {
    open();
    for (const char* path : {"/mapi/tpk/appAdvert/queryAdvert", "/cms/notice/homepageList", "/cms/notice/historyList",
                             "/mapi/fjq/fund/hotProduct", "/zoq/static/app/config/fn/fn_detail_config.json"}) {
        size_t n = 0;
        for (const auto& r : requests(path))
            if (r.param("parentcode").empty() || r.param("parentcode") == "yxgl_advertinfo_tpk_app_banner") ++n;
        EXPECT_EQ(n, 2u) << path;
    }
    EXPECT_EQ(page()->handler->loadCount(), 2u);
    // Two loads still record only one entry event.
    EXPECT_EQ(count(QVMZOQHomeViewController::kInEvent), 1u);
    auto& table = *page()->tableView;
    EXPECT_EQ(table.numberOfSections(), 6);
    EXPECT_TRUE(UIDriver::findByText("推荐"));
    EXPECT_TRUE(UIDriver::findByText("新手专享"));
    // The bar replaces the navigation bar; the last section has a 10-point footer.
    EXPECT_TRUE(nav(0)->isNavigationBarHidden());
    EXPECT_TRUE(UIDriver::isVisible(page()->searchView()));
    // Only the last section gets the 10-point footer; other sections such as section 2 get 0.01.
    EXPECT_EQ(page()->heightForFooterInSection(table, 5), 10);
    EXPECT_FLOAT_EQ(static_cast<float>(*page()->heightForFooterInSection(table, 2)), 0.01f);
    // Leaving the page gives the navigation bar back.
    tabs()->setSelectedIndex(3);
    runFor(1);
    EXPECT_FALSE(nav(0)->isNavigationBarHidden());
    EXPECT_TRUE(page()->searchView()->isHidden());
    EXPECT_EQ(count(QVMZOQHomeViewController::kOutEvent), 1u);
}

TEST_F(HomePageTest, EveryRowActionRecordsItsKeyAndOpensItsPlace) {
    open();
    const std::string origin = service().baseURL();
    // Each case names the tracking keys it must fire, then at most one destination: an H5 address,
    // a native screen on tab 0, or another tab with the wealth list's state.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> keys;
        std::string page;                         // an H5 address on tab 0
        const fnd::ClassInfo* screen = nullptr;   // or a native screen on tab 0
        std::optional<size_t> tab = std::nullopt; // or a tab
        std::optional<State> list = std::nullopt; // and the wealth tab's list
    };
    // detail passes a fixed first argument. rowDetail looks up the row only when the action runs,
    // so it sees the rows rebuilt after each reset. cls is bound by reference to a class record
    // that outlives the cases.
    auto detail = [&](const fnd::ClassInfo& cls, std::any first, long n) {
        return [&, first, n, &cls = cls] { action(cls)->detailBlock(first, n, std::nullopt); };
    };
    auto rowDetail = [&](const fnd::ClassInfo& cls, long n, size_t nth = 0) {
        return [&, n, nth, &cls = cls] { action(cls)->detailBlock(row(cls, nth), n, std::nullopt); };
    };
    // tap always passes index path {0, 0} together with the found row.
    auto tap = [&](const fnd::ClassInfo& cls, size_t nth) {
        return [&, nth, &cls = cls] { action(cls)->tapBlock(row(cls, nth), {}, ui::IndexPath{0, 0}); };
    };
    // The new-users dictionary is handed to the recommend card directly; its encryptId appears
    // URL-encoded in the expected address.
    const auto newUsers = std::make_shared<const json>(json{{"encryptId", "TmV3YmllMDAx+/="}});
    // Cases with an empty key list or an empty page expect no key and no page. Examples are a
    // ticker notice without a page and a banner index past the end of the carousel.
    std::vector<Case> cases = {
        {"fixed-term row",
         tap(QVMTPKCell::classInfo(), 0),
         {},
         api("/m/tpk/contract/detail.do?encryptId=" + ext::urlEncode("Q1ZN+dHBr/MDAx="))},
        {"third fund",
         rowDetail(QVMFundCollectionViewCell::classInfo(), 2),
         {"zoq_click_sy_jjtj3"},
         api("/m/archives/fund/000030")},
        {"T+0 row", tap(QVMT0Cell::classInfo(), 0), {"zoq_click_t0jijin"}, api("/m/fund/t0fund.do")},
        {"funds heading", tap(QVMLRCell::classInfo(), 0), {"zoq_click_jj_more"}, "", nullptr, 1, State::Fund},
        {"fixed-term heading", tap(QVMLRCell::classInfo(), 1), {"zoq_click_tpk_more"}, "", nullptr, 1, State::Query},
        {"entry 1", rowDetail(QVMFNCell::classInfo(), 1), {"zoq_click_sy_tpk"}, "", nullptr, 1, State::Query},
        {"entry 2", rowDetail(QVMFNCell::classInfo(), 2), {"zoq_click_sy_jijin"}, "", nullptr, 1, State::Fund},
        {"entry 3", rowDetail(QVMFNCell::classInfo(), 3), {"zoq_click_sy_zn"}, "", nullptr, 2},
        {"entry 4",
         rowDetail(QVMFNCell::classInfo(), 4),
         {"zoq_click_sy_ks", "zoq_click_gg_xq"},
         origin + "/m/kestu/index.do"},
        {"first ticker notice",
         rowDetail(QVMHomeNoticeCell::classInfo(), 0),
         {"zoq_clic_sy_xx2"},
         origin + "/m/notice/detail.do?id=2003"},
        {"ticker notice without a page", rowDetail(QVMHomeNoticeCell::classInfo(), 1), {}, ""},
        {"first banner",
         rowDetail(QVMAdScrollViewCell::classInfo(), 0),
         {"zoq_click_sybanner_1"},
         api("/m/tpk/contract/detail.do?encryptId=" + ext::urlEncode("TmV3YmllMDAx+/="))},
        {"second banner",
         rowDetail(QVMAdScrollViewCell::classInfo(), 1),
         {"zoq_click_sybanner_2"},
         api("/m/smv/product_detail.do")},
        {"banner past the end", rowDetail(QVMAdScrollViewCell::classInfo(), 2), {}, ""},
        {"new users' card",
         detail(QVMRecommendCell::classInfo(), newUsers, 1),
         {"zoq_click_sy_tj1"},
         api("/m/tpk/contract/detail.do?encryptId=" + ext::urlEncode("TmV3YmllMDAx+/="))},
        {"seven-day card",
         detail(QVMRecommendCell::classInfo(), newUsers, 2),
         {"zoq_click_sy_tj2"},
         api("/m/smv/product_detail.do")},
        {"seven-day row",
         detail(QVMSMVCell::classInfo(), {}, 2),
         {"zoq_click_sy_tj3"},
         api("/m/smv/product_detail.do")},
        {"search field",
         [&] { page()->searchView()->touchFieldBlock(); },
         {"zoq_click_sy_ss"},
         "",
         &QVMSearchFundViewController::classInfo()},
        {"message button",
         [&] { UIDriver::tapOrCoveringButton(page()->searchView()->messageBtn); },
         {"zoq_clic_sy_xx1"},
         "",
         &QVMMessageViewController::classInfo()},
        {"scan button",
         [&] { UIDriver::tap(page()->searchView()->scanBtn); },
         {"zoq_clic_sy_sys"},
         "",
         &ScanViewController::classInfo()},
    };
    // The union of every key the cases use, so a key fired by the wrong action shows up as an
    // unexpected rise.
    const std::vector<std::string> allKeys = {
        "zoq_click_sy_jjtj3",   "zoq_click_t0jijin",    "zoq_click_jj_more", "zoq_click_tpk_more", "zoq_click_sy_tpk",
        "zoq_click_sy_jijin",   "zoq_click_sy_zn",      "zoq_click_sy_ks",   "zoq_click_gg_xq",    "zoq_clic_sy_xx2",
        "zoq_click_sybanner_1", "zoq_click_sybanner_2", "zoq_click_sy_tj1",  "zoq_click_sy_tj2",   "zoq_click_sy_tj3",
        "zoq_click_sy_ss",      "zoq_clic_sy_xx1",      "zoq_clic_sy_sys"};
    for (const auto& c : cases) {
        std::map<std::string, size_t> before;
        // Counts are taken before each action, so only the rise it causes is checked, whatever
        // earlier cases recorded.
        for (const auto& k : allKeys) before[k] = count(k);
        c.act();
        settle();
        for (const auto& k : allKeys) {
            const bool expected = std::find(c.keys.begin(), c.keys.end(), k) != c.keys.end();
            EXPECT_EQ(count(k) - before[k], expected ? 1u : 0u) << c.name << ": " << k;
        }
        EXPECT_EQ(topPage(), c.page) << c.name;
        if (c.screen) {
            EXPECT_TRUE(nav(0)->topViewController()->isKindOfClass(*c.screen)) << c.name;
        }
        // A case that names no tab expects to stay on tab 0.
        EXPECT_EQ(tabs()->selectedIndex(), c.tab.value_or(0)) << c.name;
        if (c.list) {
            EXPECT_EQ(wealth()->state(), *c.list) << c.name;
        }
        reset();
    }
}

// With exactly four entries, only the h5 entry in these cases opened anything; the native kinds in
// slots 1, 2 and 4 did nothing. With three, five or no entries, the slots fall back to fixed
// behaviour: slot 4 opens the fixed page, slot 1 selects tab 1 and slot 3 selects tab 2.
TEST_F(HomePageTest, EntrySlotsActOnlyForTheirKindWhenTheFileHasFourEntries) {
    open();
    // Builds a bare row whose model holds only the entry list, so the action sees nothing else.
    auto entriesRow = [](std::vector<std::pair<const char*, const char*>> entries) {
        auto model = std::make_shared<QVMHomeModel>();
        for (const auto& [kind, link] : entries) {
            auto e = std::make_shared<QVMFNDetailModel>();
            e->type = kind;
            e->linkUrl = link;
            model->fnDetailArray.push_back(e);
        }
        auto r = std::make_shared<BaseViewModel>();
        r->baseModel = model;
        return r;
    };
    // link must outlive cases, because the h5 case keeps a pointer from link.c_str().
    const std::string link = service().baseURL() + "/m/demo/index.do";
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> entries;
        long slot;
        std::optional<size_t> tab;
        std::string page;
    } cases[] = {
        {"slot 1 of a list led by jijin", {{"jijin", ""}, {"tpk", ""}, {"zn", ""}, {"h5", ""}}, 1, 0, ""},
        {"slot 2 of a list led by jijin", {{"jijin", ""}, {"tpk", ""}, {"zn", ""}, {"h5", ""}}, 2, 0, ""},
        {"an h5 entry in slot 1", {{"h5", link.c_str()}, {"jijin", ""}, {"zn", ""}, {"tpk", ""}}, 1, 0, link},
        {"a native kind in slot 4", {{"tpk", ""}, {"jijin", ""}, {"zn", ""}, {"tpk", ""}}, 4, 0, ""},
        {"three entries: slot 4 is the fixed page",
         {{"tpk", ""}, {"jijin", ""}, {"zn", ""}},
         4,
         0,
         api("/m/kestu/index.do")},
        {"five entries: slot 1 is the fixed entry",
         {{"h5", ""}, {"h5", ""}, {"h5", ""}, {"h5", ""}, {"h5", ""}},
         1,
         1,
         ""},
        {"no list: slot 3", {}, 3, 2, ""},
    };
    for (const auto& c : cases) {
        action(QVMFNCell::classInfo())->detailBlock(entriesRow(c.entries), c.slot, std::nullopt);
        settle();
        EXPECT_EQ(tabs()->selectedIndex(), c.tab.value_or(0)) << c.name;
        EXPECT_EQ(topPage(), c.page) << c.name;
        reset();
    }
}

// A search screen is pushed on the wealth tab first. The funds heading tap must pop back to the
// wealth tab's own root and set its list to Fund instead of acting on the top screen.
TEST_F(HomePageTest, TheWealthCallsReachOnlyTheWealthTabsOwnScreen) {
    open();
    tabs()->setSelectedIndex(1);
    runFor(1);
    nav(1)->pushViewController(QVMSearchFundViewController::create(), false);
    tabs()->setSelectedIndex(0);
    runFor(1);
    settle();
    action(QVMLRCell::classInfo())->tapBlock(row(QVMLRCell::classInfo(), 0), {}, ui::IndexPath{2, 0});
    runFor(1);
    EXPECT_EQ(tabs()->selectedIndex(), 1u);
    EXPECT_EQ(nav(1)->viewControllers().size(), 1u);
    EXPECT_EQ(wealth()->state(), State::Fund);
}

// The values seen: at offset −5 the bar is hidden with light status text. At 10 it is visible at
// alpha 0.5 with the "scanfn" image and still light. At 21 it has alpha 0.9, the "scanoverfn"
// image and dark status text.
TEST_F(HomePageTest, TheBarFollowsTheScrollOffset) {
    open();
    auto home = page();
    auto& table = *home->tableView;
    auto app = application();
    const auto& bar = home->searchView();
    table.setContentOffset({0, -5});
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::LightContent);
    table.setContentOffset({0, 10});
    EXPECT_FALSE(bar->isHidden());
    EXPECT_NEAR(bar->backgroundColor()->alpha(), 0.5, 1e-9);
    EXPECT_EQ(bar->scanBtn->currentImage()->name(), "scanfn");
    EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::LightContent);
    table.setContentOffset({0, 21});
    EXPECT_NEAR(bar->backgroundColor()->alpha(), 0.9, 1e-9);
    EXPECT_EQ(bar->scanBtn->currentImage()->name(), "scanoverfn");
    EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::Default);
    // Coming back to a page scrolled far down sets the dark bar at once.
    table.setContentOffset({0, 100});
    tabs()->setSelectedIndex(3);
    runFor(1);
    // Leaving the page restores light status text.
    EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::LightContent);
    tabs()->setSelectedIndex(0);
    // No loop run follows the switch back, so the dark style must be set as soon as the page is
    // reselected.
    EXPECT_EQ(app->statusBarStyle(), ui::StatusBarStyle::Default);
}

TEST_F(HomePageTest, TheCoachMarkShowsOnceUntilItIsDismissed) {
    // open(false) keeps the stored flag, so the guide appears; the flag stays false until the
    // guide is tapped.
    open(false);
    auto guide = page()->guideView;
    ASSERT_TRUE(guide);
    EXPECT_TRUE(UIDriver::isVisible(guide));
    EXPECT_FALSE(defaults()->boolForKey(QVMZOQHomeViewController::kShadeShowedKey));
    ASSERT_TRUE(UIDriver::tap(guide));
    runFor(1);
    EXPECT_FALSE(page()->guideView);
    EXPECT_TRUE(defaults()->boolForKey(QVMZOQHomeViewController::kShadeShowedKey));
    // A later start shows none.
    open(false);
    EXPECT_FALSE(page()->guideView);
    EXPECT_TRUE(UIDriver::findAll<QVMShadeGuideView>().empty());
}

TEST_F(HomePageTest, TheBadgeFollowsTheStoreAfterEachLoad) {
    open();
    auto store = QVMSqliteManager::sharedManager();
    // The store holds the ten announcements, not the carousel notices.
    ASSERT_EQ(store->getLocalAds().size(), 10u); // the announcements, not the carousel
    ASSERT_TRUE(badge());
    // Read marks clear the badge only when a load has finished.
    for (const auto& n : store->getLocalAds()) store->readAdsWithModel(*n);
    EXPECT_TRUE(badge());
    // The badge is recomputed from the store only when a load finishes, hence refreshData followed
    // by settle.
    page()->refreshData();
    settle();
    EXPECT_FALSE(badge());
    // A new announcement brings it back; one already stored stays read.
    setNotices("announcements", json::array({{{"id", 1013}, {"title", "新公告"}}, {{"id", 1012}, {"title", "旧"}}}));
    page()->refreshData();
    settle();
    EXPECT_TRUE(badge());
    EXPECT_EQ(store->getLocalAds().size(), 11u);

    // A ticker notice whose id is stored is marked read by its tap, even without a page.
    setNotices("carousel", json::array({{{"id", 1013}, {"title", "新公告"}, {"url", "#"}}}));
    page()->refreshData();
    settle();
    action(QVMHomeNoticeCell::classInfo())->detailBlock(row(QVMHomeNoticeCell::classInfo()), 0L, std::nullopt);
    EXPECT_EQ(store->getLocalAds().front()->readed, "1");
    EXPECT_EQ(topPage(), "");
    EXPECT_TRUE(badge()); // until the next load
    page()->refreshData();
    settle();
    EXPECT_FALSE(badge());
}

// Marking everything read in the message centre leaves the badge alone. Popping back starts a load
// at once, as loadCount shows, but the badge only clears when that load finishes.
TEST_F(HomePageTest, ReadMarksOfTheMessageCentreClearTheBadgeWhenTheReturnLoadEnds) {
    open();
    ASSERT_TRUE(badge());
    ASSERT_TRUE(UIDriver::tapOrCoveringButton(page()->searchView()->messageBtn));
    runFor(1);
    auto centre = std::dynamic_pointer_cast<QVMMessageViewController>(nav(0)->topViewController());
    ASSERT_TRUE(centre);
    centre->allRead();
    EXPECT_TRUE(badge()); // the centre never touches it
    const auto loads = page()->handler->loadCount();
    nav(0)->popViewControllerAnimated(false);
    EXPECT_EQ(page()->handler->loadCount(), loads + 1); // the appearance starts a load
    EXPECT_TRUE(badge());                                // not at once
    settle();
    EXPECT_FALSE(badge());
}

} // namespace
