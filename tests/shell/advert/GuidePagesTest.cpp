/*
 * Tests for HTGuideManager's first-run guide: a paging scroll view of full-screen pictures shown
 * over the key window. While it shows, the window is raised one level above the status bar, and
 * only pages near the view hold their decoded pictures. A tap on the last page, a drag more than
 * 20 points past it, or a picture that is missing ends the guide. The fixture's Listener counts
 * how often the delegate is told the guide is gone, which happens only after the fade.
 */
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/advert/HTGuideManager.h"

namespace {

// The tests expect the count to stay 0 until the fade has run, then become exactly 1.
struct Listener : HTGuideManagerDelegate {
    int told = 0;
    void guideMangerDidDissappear() override { ++told; }
};

class GuidePagesTest : public harness::HarvestTest {
protected:
    // A key, visible window with a root controller gives the guide something to cover and a window
    // level to raise.
    void SetUp() override {
        HarvestTest::SetUp();
        window = ui::Window::create();
        window->setRootViewController(std::make_shared<ui::ViewController>());
        window->makeKeyAndVisible();
        listener = std::make_shared<Listener>();
    }
    // The guide is released first, then the root controller is detached before the window goes.
    void TearDown() override {
        guide.reset();
        if (window) window->setRootViewController(nullptr);
        window.reset();
        HarvestTest::TearDown();
    }

    void show(bool animated = false) { guide = HTGuideManager::showGuidPage(animated, listener); }
    std::shared_ptr<ui::ScrollView> pages() const { return guide->guideScrollView(); }
    double width() const { return gfx::Screen::main()->bounds().size.width; }
    // Page n starts at n screen widths; at the default 375-point width, page 3 is at 1125.
    void toPage(int page) { pages()->setContentOffset({page * width(), 0}); }
    // The guide picture each page shows now ("" for none).
    std::vector<std::string> pictures() const {
        std::vector<std::string> names;
        for (auto& v : guide->guideScrollView()->subviews()) {
            // Each entry is the name of the picture the page holds, or empty when the page holds
            // none.
            auto image = std::dynamic_pointer_cast<ui::ImageView>(v)->image();
            names.push_back(image ? image->name() : "");
        }
        return names;
    }
    std::shared_ptr<ui::View> pageView(size_t i) const { return guide->guideScrollView()->subviews().at(i); }
    // A drag to the left by `distance` that ends without a fling.
    void dragLeft(double distance) {
        // A negative x drags toward later pages. The one-second wait lets the bounce or fade
        // finish.
        pages()->driveDrag({-distance, 0});
        pages()->driveRelease();
        runFor(1);
    }
    // True while the scroll view is a direct subview of the window.
    bool onScreen() const { return pages()->superview() == window; }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<Listener> listener;
    std::shared_ptr<HTGuideManager> guide;
};

TEST_F(GuidePagesTest, FourPagesOverTheRaisedKeyWindow) {
    window->setWindowLevel(ui::kWindowLevelNormal);
    show(true);
    EXPECT_EQ(window->windowLevel(), ui::kWindowLevelStatusBar + 1);
    ASSERT_TRUE(onScreen());
    EXPECT_EQ(guide->totalPage, 4);
    ASSERT_EQ(pages()->subviews().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        auto page = std::dynamic_pointer_cast<ui::ImageView>(pageView(i));
        ASSERT_TRUE(page);
        // On the 375 by 667 screen, page i sits at x = 375 * i. Only the last page takes touches.
        EXPECT_EQ(page->frame(), ui::Rect(375.0 * static_cast<double>(i), 0, 375, 667));
        EXPECT_EQ(page->isUserInteractionEnabled(), i == 3);
    }
    // Four pages of 375 points make 1500.
    EXPECT_EQ(pages()->contentSize(), ui::Size(1500, 667));
    EXPECT_TRUE(pages()->isPagingEnabled());
    EXPECT_EQ(pages()->alpha(), 1);  // the model value; the fade runs on the clock

    auto dots = guide->pageControl();
    EXPECT_EQ(dots->superview(), window);
    EXPECT_EQ(dots->numberOfPages(), 4);
    // The dots are centered, with their bottom 35 points above the screen's bottom at this height.
    EXPECT_DOUBLE_EQ(dots->frame().origin.x, (375 - dots->frame().size.width) / 2);
    EXPECT_DOUBLE_EQ(dots->frame().maxY(), 667 - 35);
    EXPECT_EQ(dots->currentPageIndicatorTintColor(), gfx::Color::fromHex(0xFF9EA7));

    // The enter button is ready on the last page but not placed.
    auto enter = guide->enterButton();
    ASSERT_TRUE(enter);
    // The x is 3 * 375 + 105 = 1230, and the bottom is 60 points above the screen's bottom, so y =
    // 607.
    EXPECT_EQ(enter->frame(), ui::Rect(3 * 375 + 105, 667 - 60, 165, 41));
    EXPECT_FALSE(enter->superview());
}

// Pictures are 4 MB each decoded: the pages in view (at rest: that page and
// the next) hold theirs; the rest get them when they come into view.
TEST_F(GuidePagesTest, OnlyThePagesNearTheViewHoldTheirPictures) {
    show();
    using V = std::vector<std::string>;
    EXPECT_EQ(pictures(), (V{"guide_1", "guide_2", "", ""}));
    // 475 lies between page 1 (375) and page 2 (750), so only those two pages are in view.
    pages()->setContentOffset({475, 0});  // between the second and third pages
    EXPECT_EQ(pictures(), (V{"", "guide_2", "guide_3", ""}));
    toPage(0);
    std::weak_ptr<gfx::Image> first = std::dynamic_pointer_cast<ui::ImageView>(pageView(0))->image();
    toPage(2);
    EXPECT_EQ(pictures(), (V{"", "", "guide_3", "guide_4"}));
    EXPECT_TRUE(first.expired());  // nothing else kept it
    toPage(1);
    EXPECT_EQ(pictures(), (V{"", "guide_2", "guide_3", ""}));

    toPage(3);
    std::weak_ptr<gfx::Image> last = std::dynamic_pointer_cast<ui::ImageView>(pageView(3))->image();
    ASSERT_FALSE(last.expired());
    // Tapping the last page ends the guide; its picture goes with it.
    ASSERT_TRUE(harness::UIDriver::tap(pageView(3)));
    runFor(1);
    EXPECT_EQ(listener->told, 1);
    EXPECT_TRUE(last.expired());  // gone with the guide
}

// The fade transition under the key "remove" runs its 0.25 s on the clock,
// then leaves the layer.
TEST_F(GuidePagesTest, TheScrollViewCarriesAQuarterSecondFadeTransition) {
    show();
    auto layer = pages()->layer();
    auto transition = layer->animationForKey("remove");
    ASSERT_TRUE(transition);
    EXPECT_EQ(transition->type, "fade");
    EXPECT_DOUBLE_EQ(transition->duration, 0.25);
    // The transition is still there at 0.24 s and gone at 0.26 s, with no other animation left on
    // the layer.
    runFor(0.24);
    EXPECT_TRUE(layer->animationForKey("remove"));
    runFor(0.02);
    EXPECT_FALSE(layer->animationForKey("remove"));
    EXPECT_TRUE(layer->animationKeys().empty());
}

TEST_F(GuidePagesTest, OffsetsFollowTheScreenHeight) {
    struct Case {
        double w, h, dots, button;
    };
    // Screen heights 480, 568, 667 and 736 give dot offsets of 5, 20, 35, 35 and button offsets of
    // 58, 60, 60, 80. The static getters read the main screen's size that setSize changes.
    for (const auto& c : std::vector<Case>{{320, 480, 5, 58}, {320, 568, 20, 60}, {375, 667, 35, 60}, {414, 736, 35, 80}}) {
        gfx::Screen::main()->setSize({c.w, c.h});
        EXPECT_EQ(HTGuideManager::getPageControllerBottom(), c.dots) << c.h;
        EXPECT_EQ(HTGuideManager::getButtonBottom(), c.button) << c.h;
    }
}

TEST_F(GuidePagesTest, ATapOnTheLastPageEndsTheGuide) {
    show();
    // The first three pages ignore touches, so these taps end nothing.
    for (int page = 0; page < 3; ++page) {
        toPage(page);
        harness::UIDriver::tap(pageView(static_cast<size_t>(page)));
    }
    runFor(1);
    EXPECT_EQ(listener->told, 0);

    toPage(3);
    ASSERT_TRUE(harness::UIDriver::tap(pageView(3)));
    // The window level drops back at the tap, before the fade has run.
    EXPECT_EQ(window->windowLevel(), ui::kWindowLevelNormal);
    EXPECT_FALSE(guide->pageControl()->superview());  // a fresh one: the shown one was let go
    // The delegate is told only once the 0.25 s fade has ended.
    runFor(0.24);
    EXPECT_EQ(listener->told, 0);
    runFor(0.02);
    EXPECT_EQ(listener->told, 1);
    for (const auto& v : window->subviews()) EXPECT_FALSE(std::dynamic_pointer_cast<ui::ScrollView>(v));
}

TEST_F(GuidePagesTest, ADragOfMoreThanTwentyPointsPastTheLastPageEndsTheGuide) {
    show();
    toPage(3);
    // A 20-point drag is not enough: the view settles back on the last page, at 1125.
    dragLeft(20);
    EXPECT_EQ(listener->told, 0);
    EXPECT_TRUE(onScreen());
    EXPECT_EQ(window->windowLevel(), ui::kWindowLevelStatusBar + 1);
    EXPECT_DOUBLE_EQ(pages()->contentOffset().x, 3 * 375);

    auto scrollView = pages();
    scrollView->driveDrag({-21, 0});
    scrollView->driveRelease();
    EXPECT_EQ(window->windowLevel(), ui::kWindowLevelNormal);
    // After this drag, the delegate is told between 0.34 and 0.36 s after the release.
    runFor(0.34);
    EXPECT_EQ(listener->told, 0);
    runFor(0.02);
    EXPECT_EQ(listener->told, 1);
    EXPECT_FALSE(scrollView->superview());
}

TEST_F(GuidePagesTest, TheFirstPageCannotBePulledAway) {
    show();
    // While it is pulled right past the first page, the offset goes negative, the background turns
    // white and scrolling is turned off. After the release the view bounces back to 0 and
    // scrolling is turned on again.
    pages()->driveDrag({30, 0});
    EXPECT_LT(pages()->contentOffset().x, 0);
    EXPECT_EQ(pages()->backgroundColor(), gfx::Color::whiteColor());
    EXPECT_FALSE(pages()->isScrollEnabled());
    pages()->driveRelease();
    runFor(1);
    EXPECT_DOUBLE_EQ(pages()->contentOffset().x, 0);
    EXPECT_TRUE(pages()->isScrollEnabled());
    EXPECT_EQ(listener->told, 0);
}

TEST_F(GuidePagesTest, TheIndicatorHidesFromHalfwayToTheLastPageAndFollowsThePage) {
    show();
    auto dots = guide->pageControl();
    // The dots hide only once the offset passes two and a half pages (937.5); at exactly 937.5
    // they still show.
    pages()->setContentOffset({2.5 * 375, 0});
    EXPECT_FALSE(dots->isHidden());
    pages()->setContentOffset({2.5 * 375 + 1, 0});
    EXPECT_TRUE(dots->isHidden());
    pages()->setContentOffset({2 * 375, 0});
    EXPECT_FALSE(dots->isHidden());

    toPage(0);
    pages()->driveDrag({-200, 0});
    // A 200-point drag released with a fling lands on page 1, and the dots follow it.
    pages()->driveRelease({1000, 0});
    runFor(1);
    EXPECT_DOUBLE_EQ(pages()->contentOffset().x, 375);
    EXPECT_EQ(dots->currentPage(), 1);
}

TEST_F(GuidePagesTest, AMissingPictureEndsTheGuideAtOnce) {
    guide = std::make_shared<HTGuideManager>();
    guide->delegate = listener;
    // A name with no picture ends the guide right away: the delegate is told at once, the window
    // level is restored and nothing is added to the window.
    guide->showGuideView({"guide_1", "no_such_guide", "guide_3"}, true);
    EXPECT_EQ(listener->told, 1);
    EXPECT_EQ(window->windowLevel(), ui::kWindowLevelNormal);
    EXPECT_EQ(window->subviews().size(), 1u);  // the root view only
}

TEST_F(GuidePagesTest, AGoneDelegateIsNotTold) {
    show();
    // With the delegate released, ending the guide still restores the window level, and there is
    // no one to tell.
    listener.reset();
    toPage(3);
    ASSERT_TRUE(harness::UIDriver::tap(pageView(3)));
    runFor(1);
    EXPECT_EQ(window->windowLevel(), ui::kWindowLevelNormal);
}

} // namespace
