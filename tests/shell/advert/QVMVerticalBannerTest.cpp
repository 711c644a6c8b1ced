/*
 * Tests QVMVerticalBanner, which rotates items vertically, by loading it from its interface file
 * into a 300 by 30 frame. A Notices object acts as both its data source and its delegate: it hands
 * out one label per string and records each tapped index. shown() works out which of the banner's
 * two containers sits in the current frame and reads that container's label text. The tests
 * advance the virtual clock with runFor. They check that the banner turns only while it is in a
 * window and has more than one item, that items alternate once per duration, and that a tap
 * reports the item being shown.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "shell/advert/QVMVerticalBanner.h"

namespace {

// Serves both roles. The item count is the size of items, each index gets a fresh label, and each
// selection is appended to selected so a test can compare the whole sequence.
class Notices : public QVMVerticalBannerDataSource, public QVMVerticalBannerDelegate {
public:
    std::vector<std::string> items;
    std::vector<long> selected;

    long numberOfItemsInBanner(QVMVerticalBanner&) override { return static_cast<long>(items.size()); }
    ui::ViewPtr viewForItemAtIndex(QVMVerticalBanner&, long index) override {
        auto label = ui::Label::create();
        label->setText(items[static_cast<size_t>(index)]);
        return label;
    }
    void didSelectIndex(QVMVerticalBanner&, long index) override { selected.push_back(index); }
};

class TickerTest : public harness::HarvestTest {
protected:
    // The window is made key, but the banner is not added to it. Each test chooses when the banner
    // joins a window, because the timer depends on that.
    void SetUp() override {
        HarvestTest::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        notices = std::make_shared<Notices>();
        banner = ui::InterfaceFile::loadView<QVMVerticalBanner>(QVMVerticalBanner::kInterfaceFile);
        ASSERT_TRUE(banner);
        banner->setFrame(ui::Rect(0, 100, 300, 30));
    }
    void TearDown() override {
        // The banner is released before the window it may be attached to.
        banner.reset();
        window.reset();
        HarvestTest::TearDown();
    }
    // Items are stored before the delegate and data source are set, so anything the banner asks
    // for when it is given them already sees the new list. Calling fill again replaces the list.
    void fill(std::vector<std::string> items) {
        notices->items = std::move(items);
        banner->setDelegate(notices);
        banner->setDatasource(notices);
    }
    // The text of the item in the current frame.
    std::string shown() const {
        // Checks both containers and returns the label text of the one whose frame equals the
        // current frame and that holds a subview. If neither qualifies, it returns an empty
        // string.
        for (const auto& container : {banner->currentView, banner->incomingView})
            if (container->frame() == banner->currentFrame() && !container->subviews().empty())
                return std::static_pointer_cast<ui::Label>(container->subviews().front())->text();
        return "";
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Notices> notices;
    std::shared_ptr<QVMVerticalBanner> banner;
};

// Checks that the default is 5 s, that 0.5 is raised to a floor of 1.0, and that 2.5 above the
// floor is kept as is.
TEST_F(TickerTest, DurationHasAFloor) {
    EXPECT_EQ(banner->duration(), 5.0);
    banner->setDuration(0.5);
    EXPECT_EQ(banner->duration(), 1.0);
    banner->setDuration(2.5);
    EXPECT_EQ(banner->duration(), 2.5);
    EXPECT_TRUE(banner->clipsToBounds());
}

TEST_F(TickerTest, TurnsOnlyWhileInAWindow) {
    fill({"一", "二"});
    EXPECT_EQ(banner->timer, nullptr);
    EXPECT_EQ(shown(), "一");
    // Six seconds outside a window is longer than one 5 s duration, yet the first item stays.
    runFor(6);
    EXPECT_EQ(shown(), "一");

    window->addSubview(banner);
    ASSERT_TRUE(banner->timer);
    // Waits one 5 s duration plus a 0.3 s margin, so the turn has finished before the check.
    runFor(5.0 + 0.3);
    EXPECT_EQ(shown(), "二");

    banner->removeFromSuperview();
    EXPECT_EQ(banner->timer, nullptr);
    runFor(10);
    // After the banner leaves the window, 10 idle seconds leave it on index 1.
    EXPECT_EQ(banner->currentIndex, 1);
}

TEST_F(TickerTest, AlternatesAndReportsTheItemShown) {
    window->addSubview(banner);
    fill({"一", "二"});
    std::vector<std::string> seen{shown()};
    for (int i = 0; i < 3; ++i) {
        runFor(5.0 + 0.3);
        seen.push_back(shown());
        // The item that left waits below for the next turn.
        const auto& other = banner->currentView->frame() == banner->currentFrame() ? banner->incomingView
                                                                                    : banner->currentView;
        EXPECT_EQ(other->frame(), banner->incomingFrame());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"一", "二", "一", "二"}));
    EXPECT_TRUE(harness::UIDriver::tap(banner));
    // After three turns "二", at index 1, is on show, so the tap reports 1.
    EXPECT_EQ(notices->selected, std::vector<long>{1});
}

TEST_F(TickerTest, OneItemStaysAndNoneEmpties) {
    window->addSubview(banner);
    fill({"一"});
    // A single item starts no timer, so 20 s later it is still shown.
    EXPECT_EQ(banner->timer, nullptr);
    runFor(20);
    EXPECT_EQ(shown(), "一");

    // An empty list clears both containers and leaves no timer.
    fill({});
    EXPECT_TRUE(banner->currentView->subviews().empty());
    EXPECT_TRUE(banner->incomingView->subviews().empty());
    EXPECT_EQ(banner->timer, nullptr);

    // Coming back with notices starts from the first again.
    fill({"甲", "乙", "丙"});
    EXPECT_EQ(shown(), "甲");
    // Two 5 s turns plus the margin move from 甲 through 乙 to 丙.
    runFor(2 * 5.0 + 0.3);
    EXPECT_EQ(shown(), "丙");
}

} // namespace
