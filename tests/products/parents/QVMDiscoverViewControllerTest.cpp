/*
 * Tests the discover page and the other parents screens under the screen fixture. show() puts the
 * discover page either as the root or pushed above another screen. backShown() treats a back
 * button or any left item view on the bar as a back control. The tests check the single button
 * row, that no chart cell appears, that the handler appends sections, that no back control ever
 * shows, that the invest page's table is empty and that the interface file connects its views.
 */
#include <memory>

#include <gtest/gtest.h>

#include "platform/testing/UIDriver.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "products/parents/QVMDiscoverHandler.h"
#include "products/parents/QVMDiscoverViewController.h"
#include "products/parents/QVMInvestForParentsViewController.h"
#include "shell/widgets/QVMButtonCell.h"
#include "tests/shell/base/ScreenFixture.h"

namespace {

using harness::UIDriver;

class DiscoverTest : public ScreenTest {
protected:
    // The page is released before the base fixture tears down the screens.
    void TearDown() override {
        page.reset();
        ScreenTest::TearDown();
    }
    // The page pushed above another screen, or as the root.
    void show(bool pushed) {
        if (pushed) {
            showRoot();
            page = push<QVMDiscoverViewController>();
        } else {
            page = showRoot<QVMDiscoverViewController>();
        }
        settle();
    }
    bool backShown() {
        auto bar = UIDriver::find<ui::NavigationBar>();
        return bar && (bar->backButton() || !bar->leftItemViews().empty());
    }

    std::shared_ptr<QVMDiscoverViewController> page;
};

TEST_F(DiscoverTest, ShowsOneButtonRowAndNoChart) {
    show(false);
    EXPECT_EQ(page->title(), "特色理财");
    auto table = page->tableView;
    ASSERT_EQ(table->numberOfSections(), 1);
    ASSERT_EQ(table->numberOfRowsInSection(0), 1);
    auto button = std::dynamic_pointer_cast<QVMButtonCell>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(button);
    EXPECT_DOUBLE_EQ(button->frame().height(), QVMButtonCell::cellHeight());
    // The cell's target is the discover page's class record.
    EXPECT_EQ(button->target, &QVMDiscoverViewController::classInfo());
    // The button cell leaves the discover page's button as its file made it.
    EXPECT_EQ(button->authenButton()->currentTitle(), "提交");
    EXPECT_TRUE(UIDriver::findAllByClass(fnd::ClassInfo::define("QVMChartCell")).empty());

    // The handler appends: a second call would add a second section.
    QVMDiscoverHandler handler;
    handler.getDiscoverInfo();
    handler.getDiscoverInfo();
    EXPECT_EQ(handler.dataArray->size(), 2u);
}

TEST_F(DiscoverTest, NoBackButtonOnAnyAppearanceAlsoWhenPushed) {
    for (bool pushed : {false, true}) {
        show(pushed);
        EXPECT_FALSE(backShown()) << pushed;
        // A screen above it and back again: still none.
        nav->pushViewController(QVMBaseViewController::create(), true);
        runFor(1);
        page->showLeftItemButton();
        nav->popViewControllerAnimated(true);
        runFor(1);
        EXPECT_FALSE(backShown()) << pushed;
        EXPECT_FALSE(page->navigationItem()->leftBarButtonItem());
    }
}

TEST_F(DiscoverTest, TheOtherParentsPiecesAreInPlace) {
    auto invest = showRoot<QVMInvestForParentsViewController>();
    settle();
    EXPECT_EQ(invest->title(), "爸妈理财");
    auto table = invest->tableView;
    int rows = 0;
    // Sums rows over every section, so any row in any section fails the test.
    for (int s = 0; s < table->numberOfSections(); ++s) rows += table->numberOfRowsInSection(s);
    EXPECT_EQ(rows, 0);

    // The outlets are weak pointers; lock() returning non-null means the file connected them and
    // the view still holds them.
    auto view = ui::InterfaceFile::loadView<QVMInvestForParentsView>("QVMInvestForParentsView");
    ASSERT_TRUE(view);
    EXPECT_TRUE(view->leftImageView.lock());
    EXPECT_TRUE(view->rightImageView.lock());
    EXPECT_TRUE(view->closeButton.lock());
}

} // namespace
