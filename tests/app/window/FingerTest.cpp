#include <memory>
#include <string>
#include <vector>

#include "app/window/Finger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/Button.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/InterfaceFile.h"
#include "platform/ui/PressDelay.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "products/home/QVMQueryModel.h"
#include "products/wealth/QVMFinanceCell.h"

namespace {

constexpr double kFrame = 1.0 / 60;

// A view that keeps what its touches did.
class Pad : public ui::View {
public:
    using View::View;
    std::vector<std::string> phases;
    int moves = 0;
    void touchesBegan(const ui::TouchList&, const ui::Event&) override { phases.push_back("began"); }
    void touchesMoved(const ui::TouchList&, const ui::Event&) override { ++moves; }
    void touchesEnded(const ui::TouchList&, const ui::Event&) override { phases.push_back("ended"); }
    void touchesCancelled(const ui::TouchList&, const ui::Event&) override { phases.push_back("cancelled"); }
};

struct Rows : ui::PickerViewDataSource, ui::PickerViewDelegate {
    std::vector<int> picked;
    int numberOfComponents(ui::PickerView&) override { return 1; }
    int numberOfRowsInComponent(ui::PickerView&, int) override { return 10; }
    void didSelectRow(ui::PickerView&, int row, int) override { picked.push_back(row); }
};

// A phone screen with a list (a button in it), a sideways pager, a pad and a
// picker, driven by the mouse's finger on the virtual clock.
class FingerTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        window = ui::Window::create(ui::Rect(0, 0, 375, 667));
        window->makeKeyAndVisible();
        list = ui::ScrollView::create(ui::Rect(0, 0, 375, 300));
        list->setContentSize({375, 3000});
        window->addSubview(list);
        button = ui::Button::create(ui::Rect(0, 100, 375, 60));
        button->addTarget(nullptr, "tap", ui::ControlEventTouchUpInside, [this] { ++taps; });
        list->addSubview(button);
        pager = ui::ScrollView::create(ui::Rect(0, 300, 375, 100));
        pager->setContentSize({375 * 4, 100});
        pager->setPagingEnabled(true);
        window->addSubview(pager);
        pad = std::make_shared<Pad>(ui::Rect(0, 400, 200, 100));
        window->addSubview(pad);
        picker = ui::PickerView::create(ui::Rect(200, 400, 175, 216));
        rows = std::make_shared<Rows>();
        picker->setDataSource(rows);
        picker->setDelegate(rows);
        window->addSubview(picker);
    }

    // The finger from `from` by `by`, in `steps` moves a frame apart.
    void stroke(ui::Point from, ui::Point by, int steps, bool lift = true) {
        ASSERT_TRUE(finger.press(from));
        for (int i = 1; i <= steps; ++i) {
            runFor(kFrame);
            finger.move({from.x + by.x * i / steps, from.y + by.y * i / steps});
        }
        if (lift) finger.release({from.x + by.x, from.y + by.y});
    }

    app::Finger finger;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ScrollView> list, pager;
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<Pad> pad;
    std::shared_ptr<ui::PickerView> picker;
    std::shared_ptr<Rows> rows;
    int taps = 0;
};

TEST_F(FingerTest, APressHeldOrWobblingWithinTheSlopIsATap) {
    // Held for a second: a long press lifts on the button all the same.
    ASSERT_TRUE(finger.press({187, 130}));
    runFor(1.0);
    finger.release({187, 130});
    EXPECT_EQ(taps, 1);
    // A finger that wobbles less than the slop stays the button's.
    stroke({187, 130}, {0, app::Finger::kSlop - 2}, 3);
    EXPECT_EQ(taps, 2);
    EXPECT_EQ(list->contentOffset().y, 0);
    EXPECT_FALSE(finger.isDown());
}

TEST_F(FingerTest, ADragPastTheSlopScrollsWithTheFingerAndKeepsItsSpeed) {
    // Up by 150 points in 10 frames (900 points a second), starting on the button.
    stroke({187, 200}, {0, -150}, 10, false);
    EXPECT_TRUE(finger.isScrolling());
    EXPECT_NEAR(list->contentOffset().y, 150, 1e-9);  // the content follows the finger from the press on
    EXPECT_TRUE(list->isDragging());
    finger.release({187, 50});
    EXPECT_EQ(taps, 0) << "the scroll view took the finger from the button";
    EXPECT_TRUE(list->isDecelerating());
    runFor(3);
    EXPECT_FALSE(list->isDecelerating());
    EXPECT_GT(list->contentOffset().y, 150 + 300) << "a flick carries the content on";
    EXPECT_LE(list->contentOffset().y, list->maxContentOffset().y);
}

TEST_F(FingerTest, ATouchMayScrollOnlyOnWhatAListHoldsAndWithinTheSlop) {
    // On the list's button: a scroll until the finger goes past the slop,
    // then either the list's drag or (sideways, where it cannot move) the
    // button's touch.
    ASSERT_TRUE(finger.press({187, 130}));
    EXPECT_TRUE(finger.mayScroll());
    finger.move({187, 130 + app::Finger::kSlop - 2});
    EXPECT_TRUE(finger.mayScroll());
    finger.move({187 + 2 * app::Finger::kSlop, 130});
    EXPECT_FALSE(finger.mayScroll());
    EXPECT_FALSE(finger.isScrolling());
    finger.release({187 + 2 * app::Finger::kSlop, 130});
    stroke({187, 130}, {0, -4 * app::Finger::kSlop}, 4, false);
    EXPECT_TRUE(finger.isScrolling());
    EXPECT_FALSE(finger.mayScroll());
    finger.release({187, 130 - 4 * app::Finger::kSlop});
    // A view outside any list never scrolls.
    ASSERT_TRUE(finger.press({100, 450}));
    EXPECT_FALSE(finger.mayScroll());
    finger.release({100, 450});
    EXPECT_FALSE(finger.mayScroll());
}

TEST_F(FingerTest, AButtonInAListLightsOnlyOnceTheFingerHasStayedOnIt) {
    // A drag that starts on it: the scroll takes the finger within the
    // delay, and the button never lights.
    bool lit = false;
    ASSERT_TRUE(finger.press({187, 130}));
    for (int i = 1; i <= 5; ++i) {
        runFor(kFrame);
        finger.move({187, 130 - 6.0 * i});
        lit = lit || button->isHighlighted();
    }
    EXPECT_TRUE(finger.isScrolling());
    finger.release({187, 100});
    EXPECT_FALSE(lit || button->isHighlighted());
    runFor(3);
    list->setContentOffset({0, 0});

    // A finger that stays lights it after the delay; the release is a tap.
    ASSERT_TRUE(finger.press({187, 130}));
    runFor(ui::PressDelay::kDelay / 2);
    EXPECT_FALSE(button->isHighlighted());
    runFor(ui::PressDelay::kDelay);
    EXPECT_TRUE(button->isHighlighted());
    finger.release({187, 130});
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(taps, 1);
    // Outside anything that scrolls, a button lights at the touch.
    auto outside = ui::Button::create(ui::Rect(0, 520, 100, 40));
    window->addSubview(outside);
    ASSERT_TRUE(finger.press({50, 540}));
    EXPECT_TRUE(outside->isHighlighted());
    finger.release({50, 540});
}

TEST_F(FingerTest, ARowsBuyButtonHeldShowsTheTouchAfterTheDelayAsTheWalletButtonsDo) {
    // A product row on sale in the list: "立即购买" shows the finger once it
    // has stayed, drawn otherwise than at rest, and as at rest again after.
    auto row = ui::InterfaceFile::loadView<QVMFinanceCell>("QVMFinanceCell");
    ASSERT_TRUE(row);
    auto onSale = std::make_shared<QVMQueryModel>();
    onSale->contractName = "恒岚计·企融101期";
    onSale->status = 0;
    row->configWithModel(onSale);
    row->setFrame(ui::Rect(0, 0, 375, QVMFinanceCell::cellHeight()));
    list->addSubview(row);
    const auto button = row->buyButton;
    ASSERT_EQ(button->currentTitle(), "立即购买");
    const auto drawn = [&] { return ui::snapshotImage(button, 1)->pixels(); };
    const auto atRest = drawn();
    const auto centre = button->convertPointToView({button->bounds().midX(), button->bounds().midY()}, window);
    ASSERT_TRUE(finger.press(centre));
    runFor(ui::PressDelay::kDelay / 2);
    EXPECT_EQ(drawn(), atRest) << "lit before the delay";
    runFor(ui::PressDelay::kDelay);
    ASSERT_TRUE(button->isHighlighted());
    EXPECT_NE(drawn(), atRest) << "held past the delay, the button looks as at rest";
    finger.release(centre);
    EXPECT_EQ(drawn(), atRest);
}

TEST_F(FingerTest, AFingerThatRestsBeforeLiftingLeavesTheContentWhereItIs) {
    stroke({187, 200}, {0, -100}, 5, false);
    runFor(0.5);
    finger.release({187, 100});
    EXPECT_FALSE(list->isDecelerating());
    runFor(1);
    EXPECT_NEAR(list->contentOffset().y, 100, 1e-9);
}

TEST_F(FingerTest, ASidewaysFlickTurnsOnePageAndAVerticalOneLeavesThePagerAlone) {
    stroke({300, 350}, {-80, 0}, 4);
    runFor(1);
    EXPECT_EQ(pager->contentOffset().x, 375);
    // The pager does not move up and down: the finger stays a touch.
    stroke({300, 350}, {0, -60}, 4);
    runFor(1);
    EXPECT_EQ(pager->contentOffset().x, 375);
    EXPECT_EQ(pager->contentOffset().y, 0);
}

TEST_F(FingerTest, AViewThatTracksTheFingerHearsEveryMoveOutsideScrollViews) {
    stroke({20, 420}, {150, 60}, 12);
    EXPECT_EQ(pad->phases, (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(pad->moves, 12);
    // The desktop took the pointer away mid-stroke.
    stroke({20, 420}, {50, 0}, 2, false);
    finger.cancel();
    EXPECT_EQ(pad->phases.back(), "cancelled");
    EXPECT_FALSE(finger.isDown());
}

TEST_F(FingerTest, DraggingAPickerTurnsItsWheelByTheRowsTravelled) {
    const double row = picker->rowHeightForComponent(0);
    const ui::Point centre{287, 400 + 108};
    stroke(centre, {0, -2 * row - 3}, 6);  // up: later rows come in
    EXPECT_EQ(picker->selectedRowInComponent(0), 2);
    stroke(centre, {0, row}, 3);
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    stroke(centre, {0, 20 * row}, 3);  // past the first row: it stops there
    EXPECT_EQ(picker->selectedRowInComponent(0), 0);
    EXPECT_EQ(rows->picked, (std::vector<int>{2, 1, 0}));
}

TEST_F(FingerTest, TheWheelScrollsWhatIsUnderThePointerWithinItsRange) {
    EXPECT_TRUE(app::Finger::wheel({187, 250}, {0, 3}));
    EXPECT_EQ(list->contentOffset().y, 3 * app::Finger::kWheelStep);
    EXPECT_TRUE(app::Finger::wheel({187, 250}, {0, -100}));
    EXPECT_EQ(list->contentOffset().y, 0);
    EXPECT_FALSE(app::Finger::wheel({187, 250}, {0, -1})) << "already at the top";
    EXPECT_TRUE(app::Finger::wheel({187, 350}, {2, 0}));
    EXPECT_EQ(pager->contentOffset().x, 2 * app::Finger::kWheelStep);
    EXPECT_FALSE(app::Finger::wheel({100, 450}, {0, 1})) << "nothing scrolls under the pad";
    EXPECT_FALSE(app::Finger::wheel({187, 700}, {0, 1})) << "off the screen";
}

} // namespace
