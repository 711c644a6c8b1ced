/*
 * Tests the message centre screen, which lists notices kept in the local SQLite store. The fixture
 * builds notice models, stores them with the same insert call the home page uses, and opens the
 * screen. It then reads back the listed titles, the title colours that mark a notice as read or
 * unread, and the no-data state. The tests cover the listing order and read marks, what a tap does
 * depending on the notice's link, marking all notices read, row heights that grow with the title,
 * and an activity cell that no screen shows.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/store/QVMNoticeModel.h"
#include "core/store/QVMSqliteManager.h"
#include "mine/messages/QVMMessageCell.h"
#include "mine/messages/QVMMessageCenterCells.h"
#include "mine/messages/QVMMessageViewController.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "shell/widgets/LoadingStateView.h"
#include "tests/account/AccountFixture.h"

namespace {

using harness::UIDriver;

class MessageCentreTest : public AccountScreenTest {
protected:
    static std::shared_ptr<QVMNoticeModel> notice(int64_t id, const std::string& title, const std::string& url,
                                                  double begin = 1460512800) {
        auto n = std::make_shared<QVMNoticeModel>();
        n->adId = id;
        n->adsTitle = title;
        n->url = url;
        n->adsBeginTime = begin;
        return n;
    }
    // Stores the notices as the home page does.
    static void store(const std::vector<std::shared_ptr<QVMNoticeModel>>& notices) {
        QVMSqliteManager::sharedManager()->insertAdsWithArray(notices, nullptr);
    }
    std::shared_ptr<QVMMessageViewController> open() {
        // The screen is kept in the fixture, and a layout pass runs so its rows exist before they
        // are read.
        screen = push(std::make_shared<QVMMessageViewController>());
        screen->tableView->layoutIfNeeded();
        return screen;
    }
    std::vector<std::string> titles() {
        std::vector<std::string> out;
        for (const auto& n : *screen->dataArray) out.push_back(n->adsTitle);
        return out;
    }
    // Scrolls the row into view first, so the table lays it out and can hand back its cell.
    std::shared_ptr<QVMMessageCell> cellAt(int row) {
        auto& table = *screen->tableView;
        table.scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::None, false);
        table.layoutIfNeeded();
        return std::dynamic_pointer_cast<QVMMessageCell>(table.cellForRowAtIndexPath({0, row}));
    }
    ui::Color titleColor(int row) { return cellAt(row)->adTitle->textColor(); }
    static ui::Color read() { return ui::Color::fromHex(QVMMessageCell::kReadColor); }
    static ui::Color unread() { return ui::Color::fromHex(QVMMessageCell::kUnreadColor); }
    // No data shows only when the loading-state view is in the hierarchy, is visible, and its text
    // is on screen.
    bool noDataShows() {
        auto state = screen->loadingStateView();
        return state->superview() && UIDriver::isVisible(state) && UIDriver::findByText("暂无数据");
    }

    std::shared_ptr<QVMMessageViewController> screen;
};

TEST_F(MessageCentreTest, StoredNoticesNewestIdFirstWithTheirReadMarks) {
    // Notices are stored out of id order, and notice 8 is marked read through a model that carries
    // only its id.
    store({notice(7, "七", "#", 1500000000), notice(9, "九", ""), notice(8, "八", "https://example.com/8")});
    QVMSqliteManager::sharedManager()->readAdsWithModel(*notice(8, "", ""));
    open();
    EXPECT_EQ(screen->title(), "消息中心");
    // The list is ordered by id, highest first, even though notice 7 has the latest begin time.
    EXPECT_EQ(titles(), (std::vector<std::string>{"九", "八", "七"}));
    EXPECT_EQ(titleColor(0), unread());
    EXPECT_EQ(titleColor(1), read());
    EXPECT_EQ(cellAt(2)->timeLabel->text(), "2017-07-14 10:40:00");
    EXPECT_FALSE(noDataShows());
    // Opening the screen records the list event once.
    EXPECT_EQ(recordedCount(QVMMessageViewController::kListEvent), 1u);
    // The bar item, and no refresh controls.
    auto item = screen->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->title(), "全部已读");
    EXPECT_TRUE(item->titleFont(ui::ControlStateNormal)->isBold());
    EXPECT_EQ(item->titleFont(ui::ControlStateNormal)->pointSize(), 15);
    EXPECT_FALSE(screen->tableView->refreshHeader());
    EXPECT_FALSE(screen->tableView->refreshFooter());
}

TEST_F(MessageCentreTest, ATapMarksReadAndOpensOnlyARealLink) {
    // Row 1 has the link "#", row 2 an empty link, and row 0 a real link. Only row 0 opens a web
    // screen and records the detail event.
    store({notice(3, "有链接", "https://127.0.0.1:9/m/notice.do"), notice(2, "井号", "#"), notice(1, "无链接", "")});
    open();
    struct Case {
        int row;
        bool opens;
    } cases[] = {{1, false}, {2, false}, {0, true}};
    for (const auto& c : cases) {
        const size_t listed = recordedCount(QVMMessageViewController::kListEvent);
        const size_t opened = recordedCount("zoq_click_gg_xq");
        ASSERT_TRUE(UIDriver::tap(cellAt(c.row)));
        runFor(1);
        EXPECT_EQ(recordedCount("zoq_click_gg_xq") - opened, c.opens ? 1u : 0u) << c.row;
        auto web = std::dynamic_pointer_cast<QVMBaseWebViewController>(top());
        if (c.opens) {
            ASSERT_TRUE(web);
            EXPECT_EQ(web->url, "https://127.0.0.1:9/m/notice.do");
            stack->popViewControllerAnimated(false);
            runFor(1);
        } else {
            EXPECT_FALSE(web);
            // The list is read again at once: the title turns grey, and the list key is recorded again.
            EXPECT_EQ(recordedCount(QVMMessageViewController::kListEvent) - listed, 1u) << c.row;
        }
        // Every tapped row ends read and deselected, whether it opened a page or not.
        EXPECT_EQ(titleColor(c.row), read()) << c.row;
        EXPECT_FALSE(screen->tableView->indexPathForSelectedRow());
    }
}

TEST_F(MessageCentreTest, AllReadGreysEveryTitleAndAnEmptyStoreShowsNoData) {
    open();
    EXPECT_TRUE(noDataShows());
    EXPECT_EQ(screen->tableView->numberOfRowsInSection(0), 0);
    UIDriver::tapBarItem(false); // "全部已读" over nothing changes nothing
    EXPECT_TRUE(noDataShows());

    store({notice(1, "一", ""), notice(2, "二", ""), notice(3, "三", "")});
    // viewWillAppear is called directly to reload the list from the store after the insert.
    screen->viewWillAppear(false);
    EXPECT_FALSE(noDataShows());
    const size_t listed = recordedCount(QVMMessageViewController::kListEvent);
    ASSERT_TRUE(UIDriver::tapBarItem(false));
    // "全部已读" marks every stored notice read, leaving no unread message in the store.
    for (int row = 0; row < 3; ++row) EXPECT_EQ(titleColor(row), read()) << row;
    EXPECT_FALSE(QVMSqliteManager::sharedManager()->searchNoReadMessage());
    EXPECT_EQ(recordedCount(QVMMessageViewController::kListEvent), listed); // the item records nothing
}

TEST_F(MessageCentreTest, RowsGrowWithTheirTitleAndOneSizingCellMeasuresAsAFreshOne) {
    // The 360 Latin and 120 Chinese characters are far beyond one line, so both titles must wrap.
    const std::string longTitle(360, 'x'); // far beyond one line
    std::string chinese;
    for (int i = 0; i < 120; ++i) chinese += "公";
    store({notice(1, "短", ""), notice(2, chinese, ""), notice(3, "", ""), notice(4, longTitle, ""),
           notice(5, "短", "")});
    open();
    auto& table = *screen->tableView;
    std::vector<double> heights;
    // Heights come from the screen's own delegate method. Each is then compared with a newly
    // loaded cell measuring the same notice, so reusing one sizing cell gives the same heights as
    // fresh cells.
    for (int row = 0; row < 5; ++row) heights.push_back(*screen->heightForRowAtIndexPath(table, {0, row}));
    for (int row = 0; row < 5; ++row) {
        auto fresh = ui::InterfaceFile::loadView<QVMMessageCell>("QVMMessageCell");
        EXPECT_DOUBLE_EQ(heights[static_cast<size_t>(row)],
                         fresh->cellHeightWithModel(*(*screen->dataArray)[static_cast<size_t>(row)]))
            << row;
    }
    EXPECT_GT(heights[1], heights[0] + 30); // the long titles wrap
    EXPECT_GT(heights[3], heights[0] + 30);
    EXPECT_EQ(heights[0], heights[4]);
    EXPECT_LT(heights[2], heights[0]); // no title: an empty label
    auto cell = cellAt(1);
    // The title wraps at the screen width less 20, and its right edge stays at least 10 inside the
    // screen.
    EXPECT_EQ(cell->adTitle->preferredMaxLayoutWidth(), gfx::Screen::main()->size().width - 20);
    EXPECT_LE(cell->adTitle->frame().maxX(), gfx::Screen::main()->size().width - 10);
}

TEST_F(MessageCentreTest, TheActivityCellThatNoScreenShows) {
    auto cell = ui::InterfaceFile::loadView<QVMMessageActiveCell>("QVMMessageActiveCell");
    ASSERT_TRUE(cell);
    const double width = gfx::Screen::main()->size().width;
    // The image height keeps a 286:670 ratio to the screen width less 20.
    EXPECT_DOUBLE_EQ(cell->layoutActiveImageView(), (width - 20) * 286 / 670);
    // While the activity runs, the content label is hidden. After it ends, the title colour
    // changes and the end label shows.
    cell->activeNoEnd();
    EXPECT_TRUE(cell->activeContentLabel->isHidden());
    EXPECT_EQ(cell->titleLabel->textColor(), ui::Color::fromHex(0x2A343D));
    cell->activeEnd();
    EXPECT_EQ(cell->titleLabel->textColor(), ui::Color::fromHex(0xC1C1C1));
    EXPECT_FALSE(cell->activeEndLabel->isHidden());
    EXPECT_EQ(QVMMessageCenterBaseCell::cellHeight(), 86);
}

} // namespace
