/*
 * Checks how tab bars and navigation bars look and are laid out once shown in the fixture's
 * window. The tab tests cover title colours taken from the shared TabBarItem appearance and the
 * stacking of icon and title in each tab cell; the navigation test covers a bar's tint reaching up
 * under the status bar. showTabs builds one navigation stack per title, gives each root a tab item
 * with gray and red 24-point images, and makes the window key. The layout numbers assume a 375 by
 * 667 point window.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"

using namespace ui;

namespace {

class BarTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        window = Window::create();
    }
    // Tabs whose items have 24-point icons, shown in the key window.
    std::shared_ptr<TabBarController> showTabs(const std::vector<const char*>& titles) {
        std::vector<ViewControllerPtr> stacks;
        for (auto* t : titles) {
            auto root = std::make_shared<ViewController>();
            root->setTabBarItem(std::make_shared<TabBarItem>(t, gfx::Image::withColor(Color::grayColor(), {24, 24}, 2),
                                                             gfx::Image::withColor(Color::redColor(), {24, 24}, 2)));
            stacks.push_back(NavigationController::create(root));
        }
        auto tabs = TabBarController::create();
        tabs->setViewControllers(stacks);
        window->setRootViewController(tabs);
        window->makeKeyAndVisible();
        return tabs;
    }
    std::shared_ptr<Window> window;
};

TEST_F(BarTest, TabTitleColoursFollowTheAppearanceAtOnce) {
    auto tabs = showTabs({"首页", "我的"});
    const auto& buttons = tabs->tabBar()->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    // The items exist before the appearance is set, as in a tab controller's load.
    const Color selected = Color::fromHex(0x64738E), normal = Color::fromHex(0x333333);
    // The appearance is set after the buttons exist, and the checks right after expect those same
    // buttons to change, so an appearance change must reach live bars at once.
    TabBarItem::appearance().setSelectedTitleColor(selected);
    TabBarItem::appearance().setTitleColor(normal);
    EXPECT_EQ(buttons[0]->titleLabel()->textColor(), selected);
    EXPECT_EQ(buttons[1]->titleLabel()->textColor(), normal);

    // Changing the selection may rebuild the buttons, so the list is read again; the selected
    // colour must move to the second tab.
    tabs->setSelectedIndex(1);
    const auto& rebuilt = tabs->tabBar()->buttons();
    EXPECT_EQ(rebuilt[0]->titleLabel()->textColor(), normal);
    EXPECT_EQ(rebuilt[1]->titleLabel()->textColor(), selected);

    // A bar made later starts with it; a bar that is gone is not told.
    tabs.reset();
    // Clearing the root drops the old tab controller, so only the later bar is live when the
    // appearance changes again.
    window->setRootViewController(nullptr);
    auto later = showTabs({"理财"});
    EXPECT_EQ(later->tabBar()->buttons()[0]->titleLabel()->textColor(), selected);
    // With no selected colour set, the selected title falls back to the bar's own tint colour.
    TabBarItem::appearance().setSelectedTitleColor(std::nullopt);
    EXPECT_EQ(later->tabBar()->buttons()[0]->titleLabel()->textColor(), later->tabBar()->tintColor());
}

TEST_F(BarTest, TabItemsStackTheIconAboveASmallTitle) {
    auto tabs = showTabs({"首页", "理财", "智能", "我的"});
    auto bar = tabs->tabBar();
    bar->layoutIfNeeded();
    // A 49-point bar at the foot of a 667-point window starts at y = 667 - 49 = 618.
    EXPECT_EQ(bar->frame(), Rect(0, 667 - 49, 375, 49));
    for (const auto& b : bar->buttons()) {
        b->layoutIfNeeded();
        const Rect cell = b->bounds(), icon = b->imageView()->frame(), title = b->titleLabel()->frame();
        EXPECT_EQ(cell.height(), 49);
        EXPECT_EQ(icon.size, Size(24, 24));
        EXPECT_DOUBLE_EQ(icon.midX(), cell.midX());
        EXPECT_DOUBLE_EQ(title.midX(), cell.midX());
        EXPECT_GT(icon.minY(), 0);
        // The icon sits wholly above the title, and the title ends 2 points above the cell's
        // bottom, at 47 in a 49-point cell.
        EXPECT_LE(icon.maxY(), title.minY());
        EXPECT_NEAR(title.maxY(), cell.height() - 2, 0.01);
        EXPECT_EQ(b->titleLabel()->font().pointSize(), 10);
    }
}

TEST_F(BarTest, NavigationBarBackgroundReachesUnderTheStatusBar) {
    const Color dark = Color::fromHex(0x37434F);
    auto nav = NavigationController::create(std::make_shared<ViewController>());
    nav->navigationBar()->setBarTintColor(dark);
    window->setBackgroundColor(Color::whiteColor());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    // The bar's frame starts at the status bar's height, and its background extends upward by the
    // same amount, so the tint fills from the window's top edge.
    EXPECT_EQ(nav->navigationBar()->frame().y(), NavigationBar::kStatusBarHeight);
    EXPECT_EQ(nav->navigationBar()->backgroundExtensionAbove(), NavigationBar::kStatusBarHeight);
    // Rendered at scale 1, canvas pixels match points: y 1 lies in the status strip, y 40 in the
    // bar, and y 100 below both.
    auto canvas = renderToCanvas(window, 1);
    EXPECT_EQ(canvas->colorAt({10, 1}), dark);  // the status bar's strip
    EXPECT_EQ(canvas->colorAt({10, 40}), dark); // the bar itself
    EXPECT_NE(canvas->colorAt({10, 100}), dark);

    // A bar elsewhere (not right under the status bar) keeps to its own frame.
    auto lone = NavigationBar::create(200);
    lone->setFrame(Rect(0, 100, 200, 44));
    lone->setBarTintColor(dark);
    window->addSubview(lone);
    EXPECT_EQ(lone->backgroundExtensionAbove(), 0);
    EXPECT_NE(renderToCanvas(window, 1)->colorAt({10, 90}), dark);
}

} // namespace
