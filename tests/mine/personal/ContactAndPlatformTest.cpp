/*
 * Exercises the contact-us page, the platform-information page and the mine page's left bar item
 * through MineScreenTest, checking what each row shows, what a tap records and what it opens. Each
 * test pushes or shows a screen, looks up cells through the fixture's helpers and taps them with
 * tapView. It then advances time with runFor, settle or waitFor before it reads top(), the
 * application's opened and queried URLs, and recordedCount for event keys. Within one test the
 * application keeps every canOpenURL query and opened URL, so later checks count cumulatively
 * across taps.
 */
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/network/QVMConfig.h"
#include "mine/page/QVMMineViewController.h"
#include "mine/personal/QVMContactUSCell.h"
#include "mine/personal/QVMContactUSViewController.h"
#include "mine/personal/QVMMinePlatformCell.h"
#include "mine/personal/QVMMinePlatformFooterView.h"
#include "mine/personal/QVMMinePlatformViewController.h"
#include "mine/personal/QVMPersonalViewController.h"
#include "mine/personal/QVMServiceContact.h"
#include "mine/settings/QVMSettingViewController.h"
#include "Tool/Category/NSString/NSString+Size.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "shell/app/QVMTabBarController.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "tests/mine/MineScreenFixture.h"

namespace {

using harness::UIDriver;

// Adds only cell and view lookups to MineScreenTest and keeps no state of its own.
class ContactAndPlatformTest : public MineScreenTest {
protected:
    // dynamic_pointer_cast yields null when the cell at (s, r) is missing or of another class, and
    // callers catch that with ASSERT_TRUE.
    std::shared_ptr<QVMContactUSCell> contactCell(const std::shared_ptr<QVMContactUSViewController>& page, int s,
                                                  int r) {
        return std::dynamic_pointer_cast<QVMContactUSCell>(page->tableView->cellForRowAtIndexPath({s, r}));
    }
    // The platform table has one section, so only the row is taken; here tableView is a method,
    // while on the contact page it is a field.
    std::shared_ptr<QVMMinePlatformCell> platformCell(const std::shared_ptr<QVMMinePlatformViewController>& page,
                                                      int r) {
        return std::dynamic_pointer_cast<QVMMinePlatformCell>(page->tableView()->cellForRowAtIndexPath({0, r}));
    }
    // The dial views a page holds.
    static std::vector<std::shared_ptr<QVMDialWebView>> dialViews(const ui::ViewPtr& view) {
        std::vector<std::shared_ptr<QVMDialWebView>> out;
        // Only direct subviews are scanned, in subview order, so a dial view nested deeper would
        // not be found.
        for (auto& v : view->subviews())
            if (auto d = std::dynamic_pointer_cast<QVMDialWebView>(v)) out.push_back(d);
        return out;
    }
};

// Checks every contact row's icon, caption, value, icon size and row height, and that only the
// hotline row is highlightable and coloured.
TEST_F(ContactAndPlatformTest, ContactRowsShowTheChannelsAndOnlyTheHotlineLooksActive) {
    auto page = push<QVMContactUSViewController>();
    EXPECT_EQ(page->title(), "联系我们");
    struct Row {
        int section, row;
        const char* icon;
        const char* caption;
        std::string value;
        double iconWidth, iconHeight;
        bool highlight;
    };
    // The icon sizes are in points, and highlight is true for the first row only.
    const std::vector<Row> rows = {
        {0, 0, "custom-service", "客服电话", "400-860-1718", 20, 18, true},
        {0, 1, "myqq", "在线客服", "800018601", 18, 20, false},
        {0, 2, "mail", "客服邮箱", "service@helantong.example", 20, 18, false},
        {1, 0, "mywechat", "微信公众号", "禾澜通理财", 23, 19, false},
        {1, 1, "mysina", "新浪微博", "禾澜通官方微博", 23, 19, false},
    };
    ASSERT_EQ(page->tableView->numberOfSections(), 2);
    EXPECT_EQ(page->tableView->numberOfRowsInSection(0), 3);
    EXPECT_EQ(page->tableView->numberOfRowsInSection(1), 2);
    // The default colour is read from a non-hotline row, so the other rows are compared with the
    // cell's own default rather than a fixed value.
    const auto defaultColor = contactCell(page, 0, 1)->rightLabel()->textColor();
    // A reload deals the cells out to other rows: each row keeps its own look.
    for (bool reloaded : {false, true}) {
        // The second pass catches a cell reused from the hotline row that keeps its blue text or
        // its highlight.
        if (reloaded) page->tableView->reloadData();
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(r.caption) + (reloaded ? " after a reload" : ""));
            auto cell = contactCell(page, r.section, r.row);
            ASSERT_TRUE(cell);
            EXPECT_EQ(cell->leftImageView()->image(), gfx::Image::named(r.icon));
            EXPECT_EQ(cell->leftLabel()->text(), r.caption);
            EXPECT_EQ(cell->rightLabel()->text(), r.value);
            EXPECT_EQ(cell->leftImageView()->frame().size, ui::Size(r.iconWidth, r.iconHeight));
            EXPECT_EQ(cell->highlightEnabled(), r.highlight);
            // 0x1889CD is expected on the hotline value only; every other row must match the
            // default taken above.
            EXPECT_EQ(cell->rightLabel()->textColor(), r.highlight ? ext::colorWithHEX(0x1889CD) : defaultColor);
            EXPECT_EQ(page->tableView->rectForRowAtIndexPath({r.section, r.row}).height(), 59);
        }
    }
    // The first section gets a 20-point header and the second a 10-point one.
    EXPECT_EQ(page->tableView->rectForHeaderInSection(0).height(), 20);
    EXPECT_EQ(page->tableView->rectForHeaderInSection(1).height(), 10);
    EXPECT_EQ(page->tableView->headerViewForSection(1)->backgroundColor(), ext::colorWithHEX(0xF2F2F2));
    // The bottom line sits on the row's last point.
    auto hotline = contactCell(page, 0, 0);
    // The rows are 59 points tall, so a line ending at maxY 59 lies along the row's bottom edge.
    EXPECT_EQ(hotline->bottomLine()->frame().maxY(), 59);
}

// Non-hotline rows must do nothing on tap; the hotline asks for confirmation and records its key
// on every tap, whatever the answer.
TEST_F(ContactAndPlatformTest, OnlyTheHotlineActsAndItsKeyIsRecordedEvenWhenTheDeviceCannotCall) {
    auto app = application();
    auto page = push<QVMContactUSViewController>();
    const std::string callURL = "tel://400-860-1718";

    // The other rows: no key, no alert, no grey touch.
    for (auto [s, r] : std::vector<std::pair<int, int>>{{0, 1}, {0, 2}, {1, 0}, {1, 1}}) {
        auto cell = contactCell(page, s, r);
        cell->setHighlighted(true, false);
        EXPECT_NE(cell->contentView()->backgroundColor(), ext::colorWithHEX(0xEEEEEE));
        cell->setHighlighted(false, false);
        tapView(cell);
        EXPECT_FALSE(UIDriver::visibleAlert());
    }
    EXPECT_EQ(recordedCount(QVMContactUSViewController::kCallEvent), 0u);
    // No queries at all shows that taps on these rows never even ask whether a URL can open.
    EXPECT_TRUE(app->canOpenQueries().empty());

    // "取消" closes the alert without calling; "确定" calls.
    for (const char* answer : {"取消", "确定"}) {
        SCOPED_TRACE(answer);
        tapView(contactCell(page, 0, 0));
        auto alert = UIDriver::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "拨打");
        EXPECT_EQ(alert->message(), "400-860-1718");
        ASSERT_EQ(alert->actions().size(), 2u);
        EXPECT_EQ(alert->actions()[0]->title(), "取消");
        EXPECT_EQ(alert->actions()[1]->title(), "确定");
        EXPECT_TRUE(UIDriver::tapAlertAction(answer));
        // One second lets the alert's dismissal finish before the next check for a visible alert.
        runFor(1);
        EXPECT_FALSE(UIDriver::visibleAlert());
    }
    // Two alerts but one opened URL, while the key count is 2: the key is recorded on the tap, not
    // on the confirming answer.
    EXPECT_EQ(app->openedURLs(), std::vector<std::string>{callURL});
    EXPECT_EQ(recordedCount(QVMContactUSViewController::kCallEvent), 2u);

    // A device that cannot call: the key, nothing else.
    app->setCanOpenURLAnswer(false);
    tapView(contactCell(page, 0, 0));
    EXPECT_FALSE(UIDriver::visibleAlert());
    EXPECT_EQ(recordedCount(QVMContactUSViewController::kCallEvent), 3u);
    // Three identical queries, one per hotline tap in this test, so the check runs before every
    // alert.
    EXPECT_EQ(app->canOpenQueries(), std::vector<std::string>(3, callURL));
    EXPECT_EQ(app->openedURLs().size(), 1u);
}

// Checks the five platform rows, their separators and arrows, and the centred hotline footer.
TEST_F(ContactAndPlatformTest, PlatformPageListsFiveRowsAndTheHotlineUnderThem) {
    auto page = push<QVMMinePlatformViewController>();
    EXPECT_EQ(page->title(), "平台信息");
    auto table = page->tableView();
    EXPECT_EQ(table->style(), ui::TableViewStyle::Plain);
    EXPECT_EQ(table->frame(), page->view()->bounds());
    const std::vector<std::string> titles = {"帮助中心", "联系我们", "关于我们", "安全保障", "设置"};
    ASSERT_EQ(table->numberOfRowsInSection(0), 5);
    for (int r = 0; r < 5; ++r) {
        SCOPED_TRACE(r);
        auto cell = platformCell(page, r);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->reuseIdentifier(), "QVMMinePlatformCellIdentifier");
        EXPECT_EQ(cell->titleLabel()->text(), titles[r]);
        // The separator is hidden only on the last row (r == 4).
        EXPECT_EQ(cell->lineView()->isHidden(), r == 4);
        // x 16, y 49, height 1: the line is inset 16 points and ends exactly at the 50-point row
        // height.
        EXPECT_EQ(cell->lineView()->frame(), ui::Rect(16, 49, cell->bounds().width() - 16, 1));
        EXPECT_TRUE(cell->subTitleLabel()->isHidden());
        EXPECT_TRUE(cell->highlightEnabled());
        EXPECT_EQ(cell->cornerImageView()->image(), gfx::Image::named("jiantou"));
        // The arrow's right edge sits 20 points in from the cell's right edge.
        EXPECT_EQ(cell->cornerImageView()->frame().maxX(), cell->bounds().width() - 20);
        EXPECT_EQ(table->rectForRowAtIndexPath({0, r}).height(), 50);
    }
    // A 10-point band of the grey background above the first row.
    EXPECT_EQ(table->rectForHeaderInSection(0).height(), 10);
    EXPECT_EQ(table->headerViewForSection(0)->backgroundColor(), ui::Color::clearColor());

    auto footer = page->footerView();
    EXPECT_EQ(table->tableFooterView(), footer);
    // The footer spans the screen width and is 50 tall: a 10-point gap above a 40-point band.
    EXPECT_EQ(footer->frame().size, ui::Size(gfx::Screen::main()->size().width, 50));
    EXPECT_EQ(footer->descriptionLabel()->text(), "禾澜通全国服务热线：");
    EXPECT_EQ(footer->telButton()->currentTitle(), "400-860-1718");
    EXPECT_EQ(footer->desBgView()->frame(), ui::Rect(0, 10, footer->frame().width(), 40));
    const auto font = gfx::Font::systemFont(13);
    const double label = ext::widthWithFont("禾澜通全国服务热线：", font, 20);
    const double button = ext::widthWithFont("400-860-1718", font, 30);
    // Icon, label and button are centred as a group, with 15 points allowed for the icon. For
    // example, with a 375 width, a label of 130 and a button of 90, x0 = (375-15-130-90)/2 = 70,
    // the label starts at 87 and the button at 217.
    const double x0 = (gfx::Screen::main()->size().width - 15 - label - button) / 2;
    EXPECT_EQ(footer->icon()->frame().x(), x0);
    EXPECT_EQ(footer->descriptionLabel()->frame().x(), x0 + 17);
    EXPECT_EQ(footer->telButton()->frame().x(), x0 + 17 + label);

    // Appearing records nothing.
    EXPECT_TRUE(requests("/app/collect").empty());
}

// Each platform row must record its own key and push either an H5 page under the API host or a
// native screen.
TEST_F(ContactAndPlatformTest, EachPlatformRowRecordsItsKeyAndOpensItsPage) {
    struct Case {
        int row;
        const char* key;
        const char* path;             // an H5 page on the API host
        const fnd::ClassInfo* screen; // or a native screen
    };
    // A non-null path selects the web check; otherwise the pushed screen's class is compared.
    const std::vector<Case> cases = {
        {0, "zoq_click_wd_bzzx", "/m/account/helpcenter.do", nullptr},
        {1, "zoq_click_wd_lxwm", nullptr, &QVMContactUSViewController::classInfo()},
        {2, "zoq_click_wd_gywm", "/m/account/aboutus.do", nullptr},
        {3, "zoq_click_wd_aqbz", "/m/account/safe.do", nullptr},
        {4, "zoq_click_sz", nullptr, &QVMSettingViewController::classInfo()},
    };
    auto page = push<QVMMinePlatformViewController>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        tapView(platformCell(page, c.row));
        auto opened = top();
        ASSERT_NE(opened, page);
        // Every screen opened from these rows hides the bottom bar.
        EXPECT_TRUE(opened->hidesBottomBarWhenPushed());
        if (c.path) {
            auto web = std::dynamic_pointer_cast<QVMBaseWebViewController>(opened);
            ASSERT_TRUE(web);
            EXPECT_EQ(web->url, QVMConfig::apiBase() + c.path);
        } else {
            // ClassInfo addresses are compared, so only the exact class matches, not a subclass.
            EXPECT_EQ(&opened->objectClass(), c.screen);
        }
        // Every key is distinct and every row is tapped once, so each count must be exactly 1.
        EXPECT_EQ(recordedCount(c.key), 1u);
        // Popping without animation, then one second, puts the platform page back on top before
        // the next row is tapped.
        stack->popToViewController(page, false);
        runFor(1);
    }
}

// Two footer taps must add two separate zero-sized dial views, each handing over its own call.
TEST_F(ContactAndPlatformTest, EachHotlineTapAddsAnInvisibleWebViewThatHandsTheCallToThePhone) {
    auto page = push<QVMMinePlatformViewController>();
    auto tel = page->footerView()->telButton();
    // Both taps come before settle, so the second cannot reuse the first's view.
    tapView(tel);
    tapView(tel);
    settle();
    auto dials = dialViews(page->view());
    ASSERT_EQ(dials.size(), 2u);
    // A default Rect is zero-sized, which keeps each dial view invisible.
    for (auto& d : dials) EXPECT_EQ(d->frame(), ui::Rect());
    // The page engine hands each call over once it has decided the load.
    EXPECT_TRUE(waitFor([&] { return application()->openedURLs().size() == 2; }));
    EXPECT_EQ(application()->openedURLs(), std::vector<std::string>(2, "tel:4008601718"));
}

// The bundled services.json must give a non-empty value for every contact key, and both pages must
// read overridden settings rather than fixed text.
TEST_F(ContactAndPlatformTest, ContactValuesAreSettingsThatTheBuildGivesInFull) {
    // The build's configuration names every value, the dial form being the
    // shown number's digits.
    auto path = fnd::Bundle::mainBundle()->pathForResource("config/services.json");
    auto config = fnd::parseJSONObject(fnd::FileManager::readFile(path).value_or(""));
    for (const char* key : {QVMConfig::kHotlineKey, QVMServiceContact::kHotlineDialSetting,
                            QVMServiceContact::kQQSetting, QVMServiceContact::kEmailSetting,
                            QVMServiceContact::kWeChatSetting, QVMServiceContact::kWeiboSetting,
                            QVMTabBarController::kAppStoreURLSetting})
        EXPECT_FALSE(config.value(key, "").empty()) << key;
    std::string digits = config.value(QVMConfig::kHotlineKey, "");
    // std::erase removes every dash, e.g. "400-123-4567" becomes "4001234567", which must equal
    // the dial setting.
    std::erase(digits, '-');
    EXPECT_EQ(config.value(QVMServiceContact::kHotlineDialSetting, ""), digits);

    // The values are set before either page is pushed, so each page must read them when it loads.
    auto s = fnd::Settings::shared();
    s->setString(QVMConfig::kHotlineKey, "400-123-4567");
    s->setString(QVMServiceContact::kHotlineDialSetting, "4001234567");
    s->setString(QVMServiceContact::kQQSetting, "12345");
    s->setString(QVMServiceContact::kEmailSetting, "help@example.test");
    s->setString(QVMServiceContact::kWeChatSetting, "公众号");
    s->setString(QVMServiceContact::kWeiboSetting, "微博号");

    auto contact = push<QVMContactUSViewController>();
    std::vector<std::string> values;
    for (auto [sec, r] : std::vector<std::pair<int, int>>{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}})
        values.push_back(contactCell(contact, sec, r)->rightLabel()->text());
    EXPECT_EQ(values, (std::vector<std::string>{"400-123-4567", "12345", "help@example.test", "公众号", "微博号"}));
    tapView(contactCell(contact, 0, 0));
    ASSERT_TRUE(UIDriver::tapAlertAction("确定"));
    runFor(1);

    auto platform = push<QVMMinePlatformViewController>();
    EXPECT_EQ(platform->footerView()->telButton()->currentTitle(), "400-123-4567");
    tapView(platform->footerView()->telButton());
    settle();
    EXPECT_TRUE(waitFor([&] { return application()->openedURLs().size() == 2; }));
    // The first URL comes from the contact page's confirmed alert and the second from the footer's
    // dial view. waitFor is used because the dial view hands its call over later.
    EXPECT_EQ(application()->openedURLs(), (std::vector<std::string>{"tel://400-123-4567", "tel:4001234567"}));
}

TEST_F(ContactAndPlatformTest, MineBarItemLeadsALoggedOutUserToThePlatformPage) {
    defaults()->setBool(true, QVMMineViewController::kShadeShowedKey);
    auto mine = showRoot(std::make_shared<QVMMineViewController>());
    auto item = mine->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->image(), gfx::Image::named("Mine_MORE_Icon"));
    ASSERT_TRUE(UIDriver::tapBarItem(true));
    runFor(1);
    auto platform = std::dynamic_pointer_cast<QVMMinePlatformViewController>(top());
    ASSERT_TRUE(platform);
    EXPECT_TRUE(platform->hidesBottomBarWhenPushed());
    // The platform event counts only the logged-out path; the logged-in tap below leaves it at 1.
    EXPECT_EQ(recordedCount(QVMMineViewController::kPlatformEvent), 1u);
    stack->popViewControllerAnimated(false);
    runFor(1);

    // Logged in since the item was set: the tap reads the state again.
    logIn();
    // The same item object is fired after logIn, so the handler must read the login state at tap
    // time; it opens the personal page instead.
    item->sendAction();
    runFor(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMPersonalViewController>(top()));
    EXPECT_EQ(recordedCount(QVMMineViewController::kPlatformEvent), 1u);
    stack->popViewControllerAnimated(false);
    runFor(1);
    // viewWillAppear is called by hand so the page swaps the item's image to the logged-in icon.
    mine->viewWillAppear(false);
    EXPECT_EQ(mine->navigationItem()->leftBarButtonItem()->image(), gfx::Image::named("Mine_Personal_Icon"));
}

} // namespace
