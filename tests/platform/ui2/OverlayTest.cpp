/*
 * Exercises the overlay pieces of the UI layer against a simulated clock: short text HUDs, the
 * window-wide waiting HUD, alerts and action sheets, and count badges. Each test runs in a fixture
 * that puts a RecordingController on a key window, so the shared log can show whether an overlay
 * disturbed the screen's life cycle. Time moves only through runFor, which lets the tests check
 * states part-way through timed dismissals and transitions. Taps go through TouchSequence, so hit
 * testing decides whether an overlay passes a touch on or blocks it.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/testing/HarvestTest.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Badge.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"
#include "platform/ui/WaitingHUD.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui2/RecordingController.h"

using namespace ui;
using ::testing::ElementsAre;

namespace {

class OverlayTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        log = std::make_shared<std::vector<std::string>>();
        window = Window::create();
        screen = RecordingController::make("Screen", log);
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // The window has just shown the screen, so its load and appear entries are dropped here;
        // any entry a test finds later came from the overlay under test.
        log->clear();
    }
    std::shared_ptr<std::vector<std::string>> log;
    std::shared_ptr<Window> window;
    std::shared_ptr<RecordingController> screen;
};

// The first HUD is due to hide at 1.0 s and the second at 1.5 s. At 1.0 s the first is fading,
// with isShown already false but still attached; after another kFadeDuration it is gone. One more
// second takes the clock past 1.5 s plus the fade, which clears the second.
TEST_F(OverlayTest, TextHUDsLiveTheirOwnTimeOnTheClock) {
    auto first = ProgressHUD::showText(screen->view(), "已保存", 1.0);
    runFor(0.5);
    auto second = ProgressHUD::showText(screen->view(), "", 1.0);  // an empty message still shows
    EXPECT_EQ(ProgressHUD::HUDsForView(screen->view()).size(), 2u);
    EXPECT_EQ(first->labelText(), "已保存");
    EXPECT_EQ(first->mode(), ProgressHUDMode::Text);
    runFor(0.5);
    EXPECT_FALSE(first->isShown());  // fading
    EXPECT_TRUE(second->isShown());
    runFor(ProgressHUD::kFadeDuration);
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_EQ(ProgressHUD::HUDsForView(screen->view()).size(), 1u);
    runFor(1);
    EXPECT_TRUE(ProgressHUD::HUDsForView(screen->view()).empty());
    // A HUD lets touches through to the screen below.
    auto button = Button::create(Rect(100, 300, 100, 40));
    int taps = 0;
    button->addTarget(nullptr, "", ControlEventTouchUpInside, [&] { ++taps; });
    screen->view()->addSubview(button);
    ProgressHUD::showText(screen->view(), "提示", 1.0);
    TouchSequence::tapView(button);
    EXPECT_EQ(taps, 1);
}

// The waiting HUD is driven through static calls, so its style, mask and animation defaults and
// its single overlay are shared by every caller, and the overlay hangs off the window itself
// rather than the screen's view.
TEST_F(OverlayTest, TheWaitingHUDIsGlobalBlocksTouchesWithAMaskAndAnyoneDismissesIt) {
    auto button = Button::create(Rect(100, 300, 100, 40));
    int taps = 0;
    button->addTarget(nullptr, "", ControlEventTouchUpInside, [&] { ++taps; });
    screen->view()->addSubview(button);
    WaitingHUD::setDefaultStyle(WaitingHUDStyle::Dark);
    WaitingHUD::setDefaultMaskType(WaitingHUDMaskType::Custom);
    WaitingHUD::setDefaultAnimationType(WaitingHUDAnimationType::Native);
    WaitingHUD::showWithStatus("加载中");
    EXPECT_TRUE(WaitingHUD::isVisible());
    EXPECT_EQ(WaitingHUD::status(), "加载中");
    EXPECT_EQ(WaitingHUD::overlay()->superview(), window);
    // With the Custom mask the overlay catches the tap, so the button under it stays at zero.
    TouchSequence::tapView(button);
    EXPECT_EQ(taps, 0);
    WaitingHUD::show();  // shown again: one indicator, no status
    EXPECT_EQ(WaitingHUD::status(), "");
    // Dismissing flips isVisible and stops blocking at once, although the overlay is still fading;
    // overlay() returns null only after kFadeDuration.
    WaitingHUD::dismiss();
    EXPECT_FALSE(WaitingHUD::isVisible());
    TouchSequence::tapView(button);
    EXPECT_EQ(taps, 1);
    runFor(WaitingHUD::kFadeDuration);
    EXPECT_EQ(WaitingHUD::overlay(), nullptr);
    WaitingHUD::dismiss();  // harmless
    // The mask type None lets touches through.
    WaitingHUD::setDefaultMaskType(WaitingHUDMaskType::None);
    WaitingHUD::show();
    TouchSequence::tapView(button);
    EXPECT_EQ(taps, 2);
}

// Tapping an action hides the alert at once, since presentedViewController is null right away, but
// the handler runs only when the dismissal transition has finished, one kModalTransitionDuration
// later. After that the alert answers no further taps.
TEST_F(OverlayTest, AlertActionsRunAfterTheAlertIsDismissedAndThePresenterStaysVisible) {
    std::vector<std::string> ran;
    auto alert = AlertController::create("", "新版本", AlertControllerStyle::Alert);
    alert->addAction(AlertAction::create("取消", AlertActionStyle::Cancel, [&](AlertAction&) { ran.push_back("取消"); }));
    alert->addAction(AlertAction::create("确定", AlertActionStyle::Default, [&](AlertAction&) { ran.push_back("确定"); }));
    alert->addTextFieldWithConfigurationHandler([](TextField& f) { f.setPlaceholder("密码"); });
    // The log stays empty because an alert over the screen sends the presenter no appear or
    // disappear callbacks.
    ASSERT_TRUE(screen->presentViewController(alert, true));
    runFor(kModalTransitionDuration);
    EXPECT_TRUE(log->empty());  // the presenter heard nothing
    ASSERT_EQ(alert->textFields().size(), 1u);
    EXPECT_EQ(alert->actionButtons().size(), 2u);
    // An unknown title returns false and leaves the alert up, so the next tap still works.
    EXPECT_FALSE(alert->tapActionWithTitle("不存在"));
    EXPECT_TRUE(alert->tapActionWithTitle("确定"));
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    runFor(kModalTransitionDuration);
    EXPECT_THAT(ran, ElementsAre("确定"));
    EXPECT_FALSE(alert->tapActionWithTitle("取消"));  // one action per alert
}

// The alert gets Default then Cancel, yet shows Cancel first. The sheet moves Cancel behind the
// others whatever the insertion order, and the Destructive action keeps its place among the rest.
TEST_F(OverlayTest, ActionOrderPutsCancelFirstInTwoButtonAlertsAndLastInSheets) {
    auto titles = [](const AlertController& a) {
        std::vector<std::string> out;
        for (auto& x : a.displayedActions()) out.push_back(x->title());
        return out;
    };
    auto alert = AlertController::create("t", "m", AlertControllerStyle::Alert);
    alert->addAction(AlertAction::create("确定", AlertActionStyle::Default));
    alert->addAction(AlertAction::create("取消", AlertActionStyle::Cancel));
    EXPECT_THAT(titles(*alert), ElementsAre("取消", "确定"));
    auto sheet = AlertController::create("t", "m", AlertControllerStyle::ActionSheet);
    sheet->addAction(AlertAction::create("取消", AlertActionStyle::Cancel));
    sheet->addAction(AlertAction::create("拍照", AlertActionStyle::Default));
    sheet->addAction(AlertAction::create("相册", AlertActionStyle::Destructive));
    EXPECT_THAT(titles(*sheet), ElementsAre("拍照", "相册", "取消"));
    // Text fields are kept for the Alert style only; the sheet drops the request.
    sheet->addTextFieldWithConfigurationHandler();
    EXPECT_TRUE(sheet->textFields().empty());
}

// A view carries one badge: a second showBadge updates the first, counts above 99 read "99+", and
// a count of 0 removes the badge and returns null.
TEST_F(OverlayTest, BadgesOnViewsTabItemsAndBarItems) {
    auto icon = View::create(Rect(0, 0, 30, 30));
    EXPECT_EQ(showBadge(icon, 5)->text(), "5");
    EXPECT_EQ(showBadge(icon, 120)->text(), "99+");
    EXPECT_EQ(icon->subviews().size(), 1u);  // updated, not stacked
    EXPECT_TRUE(showRedDotBadge(icon)->isDot());
    EXPECT_EQ(showBadge(icon, 0), nullptr);
    EXPECT_EQ(badgeOf(icon), nullptr);

    auto tabs = TabBarController::create();
    auto a = RecordingController::make("A", nullptr);
    tabs->setViewControllers({a});
    // Reading view() loads the controller, so its tab bar and buttons exist before the badge is
    // set.
    tabs->view();
    a->tabBarItem()->setBadgeValue("3");
    EXPECT_EQ(badgeOf(tabs->tabBar()->buttons()[0])->text(), "3");
    // Clearing the value first leaves the red dot as the only badge on the first tab button.
    a->tabBarItem()->setBadgeValue(std::nullopt);
    a->tabBarItem()->setShowsRedDot(true);
    EXPECT_TRUE(badgeOf(tabs->tabBar()->buttons()[0])->isDot());

    // On a bar button item the badge lands on its custom view, and badgeValue reports the count as
    // text until clearBadge removes both.
    auto item = BarButtonItem::initWithCustomView(View::create(Rect(0, 0, 30, 30)));
    showBadge(item, 2);
    EXPECT_EQ(badgeValue(item), "2");
    EXPECT_EQ(badgeOf(item->customView())->text(), "2");
    clearBadge(item);
    EXPECT_EQ(badgeValue(item), std::nullopt);
    EXPECT_EQ(badgeOf(item->customView()), nullptr);
}

} // namespace
