/*
 * Checks LoadingStateView, which shows a picture, a line of text and a retry button for a loading
 * state. Each test takes a fresh view from the fixture and sets a state with setLoadingState. It
 * then reads the image view, its two size constraints, the label and the button straight from the
 * view's fields. The retry path runs from the button's touch-up-inside action to touchBlock, and
 * is driven both by sending the control event and by a real tap inside a window.
 */
#include <gtest/gtest.h>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "platform/graphics/Image.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "shell/widgets/LoadingStateView.h"

namespace {

// Builds a new view in a 375 × 400 frame before every test. The ASSERT ends the test early if
// create returns nothing.
class LoadingStateViewTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        view = LoadingStateView::create();
        ASSERT_TRUE(view);
        view->setFrame(ui::Rect(0, 0, 375, 400));
    }
    // Returns the name of the shown image, or an empty string when the image view has none, so
    // cases compare names without dereferencing a null image.
    std::string picture() const { return view->imageView->image() ? view->imageView->image()->name() : ""; }
    std::shared_ptr<LoadingStateView> view;
};

TEST_F(LoadingStateViewTest, FileWiresTheRetryButton) {
    const auto& layer = view->clickButton->layer();
    EXPECT_EQ(layer->borderColor(), ext::colorWithHEX(0xF56B67));
    // The expected value is the float 0.3 widened to double, which differs from the double 0.3 in
    // its low bits. The comparison therefore holds only for a width that passed through a float.
    EXPECT_DOUBLE_EQ(layer->borderWidth(), static_cast<double>(0.3f));
    EXPECT_DOUBLE_EQ(layer->cornerRadius(), 5);
    EXPECT_TRUE(layer->masksToBounds());
    // A new view reports state 0 before any setLoadingState call.
    EXPECT_EQ(view->loadingState(), 0);

    view->clickButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);  // no callback: nothing
    int retries = 0;
    view->touchBlock = [&retries] { ++retries; };
    view->clickButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    view->clickButton->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    // The block is set after the first send and is still called, so the button reads touchBlock
    // when tapped. Exactly two calls for two sends shows the action is attached once.
    EXPECT_EQ(retries, 2);  // one action, wired once
}

TEST_F(LoadingStateViewTest, StatesSetPictureSizeTextAndButton) {
    struct Case {
        long state;
        const char* image;
        double width, height;
        const char* text;
        bool button;
    } cases[] = {
        {LoadingStateNoData, "HaveNoneData", 68, 81, "暂无数据", false},
        {LoadingStateNetworkError, "NetworkError", 117, 90, "", true},
        {LoadingStateFundSearchNoData, "fundSearchNoData", 93, 89, "没有找到相关基金", false},
        {LoadingStateNetworkError, "NetworkError", 117, 90, "", true},
        {LoadingStateNoData, "HaveNoneData", 68, 81, "暂无数据", false},
    };
    // The table moves each time to a different state and returns to two of them. Every field must
    // therefore be reset on a switch, not only set the first time; for example, the button must be
    // hidden again after the network error.
    for (const auto& c : cases) {
        view->setLoadingState(c.state);
        EXPECT_EQ(view->loadingState(), c.state);
        EXPECT_EQ(picture(), c.image) << c.state;
        // An ASSERT ends the loop at the first missing picture rather than comparing later fields
        // against a null image.
        ASSERT_TRUE(view->imageView->image()) << c.image << " is missing from the images";
        EXPECT_EQ(view->imageWidthConstraint->constant(), c.width);
        EXPECT_EQ(view->imageHightConstraint->constant(), c.height);
        EXPECT_EQ(view->stateLabel->text(), c.text);
        EXPECT_EQ(view->clickButton->isHidden(), !c.button) << c.state;
        if (c.button) {
            EXPECT_EQ(view->clickButton->titleForState(ui::ControlStateNormal), "网络错误");
        }
        // Constraint constants reach the frame only after layout, so the size check follows
        // layoutIfNeeded.
        view->layoutIfNeeded();
        EXPECT_EQ(view->imageView->frame().size, ui::Size(c.width, c.height));
    }
}

TEST_F(LoadingStateViewTest, SameStateAgainRebuildsNothingAndUnknownStatesOnlyClearThePicture) {
    view->setLoadingState(LoadingStateNetworkError);
    view->stateLabel->setText("changed");
    view->setLoadingState(LoadingStateNetworkError);
    EXPECT_EQ(view->stateLabel->text(), "changed");  // same state: no reload

    view->setLoadingState(LoadingStateNoData);
    // State 3 is stored as given but only clears the picture. The label, the hidden button and the
    // 68-point width stay as the NoData state left them.
    view->setLoadingState(3);
    EXPECT_EQ(view->loadingState(), 3);
    EXPECT_FALSE(view->imageView->image());
    EXPECT_EQ(view->stateLabel->text(), "暂无数据");
    EXPECT_TRUE(view->clickButton->isHidden());
    EXPECT_EQ(view->imageWidthConstraint->constant(), 68);
}

TEST_F(LoadingStateViewTest, RetryByTouchInAWindowKeepsTheFrameGiven) {
    auto window = ui::Window::create();
    window->makeKeyAndVisible();
    auto page = ui::View::create(window->bounds());
    window->addSubview(page);
    page->addSubview(view);
    // The frame is set once the view is in the hierarchy and checked after the window lays out, so
    // layout must not resize it.
    view->setFrame(ui::Rect(0, 64, 375, 500));
    int retries = 0;
    view->touchBlock = [&retries] { ++retries; };
    view->setLoadingState(LoadingStateNetworkError);
    window->layoutIfNeeded();
    EXPECT_EQ(view->frame(), ui::Rect(0, 64, 375, 500));
    // tapView delivers a touch through the window instead of sending the control event directly;
    // one tap gives one retry.
    ui::TouchSequence::tapView(view->clickButton);
    EXPECT_EQ(retries, 1);
    window->setHidden(true);
}

} // namespace
