/*
 * Exercises view controller containment: lazy view loading, navigation push and pop, modal
 * presentation and dismissal, tab switching, navigation bar content and layout, child transitions
 * and class checks. Every RecordingController writes lines such as "A.willAppear(1)" into one
 * shared log, with 1 for animated steps and 0 for others. show installs a root in the key window
 * and clears the log, so each expectation starts after that set-up. Animated steps log their
 * will-callbacks at once but their did-callbacks only after runFor moves the test clock past the
 * transition duration.
 */
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/foundation/Log.h"
#include "platform/testing/HarvestTest.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui2/RecordingController.h"

using namespace ui;
using ::testing::ElementsAre;
using Log = std::vector<std::string>;

namespace {

class ControllerTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        log = std::make_shared<Log>();
        window = Window::create();
    }
    // Every controller made here shares the fixture's log, so one list shows the order of
    // callbacks across controllers.
    std::shared_ptr<RecordingController> vc(const std::string& name) { return RecordingController::make(name, log); }
    // Shows `root` in the key window and forgets what that logged.
    void show(const ViewControllerPtr& root) {
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        // Clearing here drops the root's own load and appearance lines.
        log->clear();
    }
    std::shared_ptr<Log> log;
    std::shared_ptr<Window> window;
};

TEST_F(ControllerTest, ViewLoadsLazilyOnceAndTitleReachesTheNavigationItem) {
    auto a = vc("A");
    EXPECT_FALSE(a->isViewLoaded());
    // A second access must not load again, so the log holds a single didLoad.
    a->view();
    a->view();
    EXPECT_THAT(*log, ElementsAre("A.didLoad"));
    a->setTitle("账户");
    EXPECT_EQ(a->navigationItem()->title(), "账户");
}

TEST_F(ControllerTest, PushAndPopCallbacksInOrderWithDidAfterTheDuration) {
    auto a = vc("A"), b = vc("B");
    auto nav = NavigationController::create(a);
    show(nav);
    nav->pushViewController(b, true);
    // B's view loads only when it is pushed, before any appearance callback.
    EXPECT_THAT(*log, ElementsAre("B.didLoad", "A.willDisappear(1)", "B.willAppear(1)"));
    EXPECT_EQ(nav->topViewController(), b);  // the stack changes at once
    // Just short of the duration nothing more is logged; the next 0.02 seconds cross it and both
    // did-callbacks arrive.
    runFor(kPushTransitionDuration - 0.01);
    EXPECT_EQ(log->size(), 3u);
    runFor(0.02);
    EXPECT_THAT(*log, ElementsAre("B.didLoad", "A.willDisappear(1)", "B.willAppear(1)", "A.didDisappear(1)",
                                  "B.didAppear(1)"));
    EXPECT_EQ(a->view()->superview(), nullptr);  // covered screens leave the hierarchy

    log->clear();
    EXPECT_EQ(nav->popViewControllerAnimated(false), b);
    // Without animation all four callbacks run at once, the will pair before the did pair.
    EXPECT_THAT(*log, ElementsAre("B.willDisappear(0)", "A.willAppear(0)", "B.didDisappear(0)", "A.didAppear(0)"));
    EXPECT_EQ(b->parentViewController(), nullptr);
    EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);  // the root stays
}

TEST_F(ControllerTest, PopToAndSetStack) {
    auto a = vc("A"), b = vc("B"), c = vc("C"), d = vc("D");
    auto nav = NavigationController::create(a);
    show(nav);
    // Replacing the stack sets each member's navigationController, as the check on C shows.
    nav->setViewControllers({a, b, c}, false);
    EXPECT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_EQ(c->navigationController(), nav);
    log->clear();
    // popToViewController returns the removed controllers from bottom to top; only the top one, C,
    // and the target get appearance callbacks, and B stays silent.
    auto popped = nav->popToViewController(a, false);
    EXPECT_THAT(popped, ElementsAre(b, c));
    EXPECT_THAT(*log, ElementsAre("C.willDisappear(0)", "A.willAppear(0)", "C.didDisappear(0)", "A.didAppear(0)"));
    EXPECT_TRUE(nav->popToViewController(d, false).empty());  // not on the stack
    nav->pushViewController(b, false);
    nav->pushViewController(c, false);
    // After B and C are pushed again, both are popped to reach the root and both are returned.
    EXPECT_EQ(nav->popToRootViewControllerAnimated(false).size(), 2u);
    EXPECT_EQ(nav->topViewController(), a);
}

TEST_F(ControllerTest, PresentFullScreenCoversThePresenterAndDismissBringsItBack) {
    auto a = vc("A"), m = vc("M");
    auto nav = NavigationController::create(a);
    show(nav);
    bool presented = false, dismissed = false;
    // The completion runs only when the transition ends, which happens after runFor.
    ASSERT_TRUE(a->presentViewController(m, true, [&] { presented = true; }));
    // A child presents from its root.
    EXPECT_EQ(m->presentingViewController(), nav);
    EXPECT_EQ(a->presentedViewController(), m);
    EXPECT_THAT(*log, ElementsAre("M.didLoad", "A.willDisappear(1)", "M.willAppear(1)"));
    EXPECT_FALSE(presented);
    runFor(kModalTransitionDuration);
    EXPECT_TRUE(presented);
    EXPECT_THAT(*log, ElementsAre("M.didLoad", "A.willDisappear(1)", "M.willAppear(1)", "A.didDisappear(1)",
                                  "M.didAppear(1)"));
    // Once a full-screen presentation completes, the covered stack's view leaves the window.
    EXPECT_EQ(nav->view()->superview(), nullptr);
    log->clear();

    m->dismissViewControllerAnimated(true, [&] { dismissed = true; });
    // The presented link is cleared as soon as dismissal starts, before the animation ends.
    EXPECT_EQ(nav->presentedViewController(), nullptr);
    EXPECT_THAT(*log, ElementsAre("M.willDisappear(1)", "A.willAppear(1)"));
    runFor(kModalTransitionDuration);
    EXPECT_TRUE(dismissed);
    EXPECT_THAT(*log, ElementsAre("M.willDisappear(1)", "A.willAppear(1)", "M.didDisappear(1)", "A.didAppear(1)"));
    // Dismissal puts the presenter's view back in the window and takes the presented one out.
    EXPECT_EQ(nav->view()->superview(), window);
    EXPECT_EQ(m->view()->superview(), nullptr);
}

TEST_F(ControllerTest, NoTouchLandsWhileAPresentedScreenLeaves) {
    auto a = vc("A"), m = vc("M");
    show(a);
    auto button = Button::create(Rect(0, 0, 100, 100));
    int taps = 0;
    button->addTarget(nullptr, "", ControlEventTouchUpInside, [&taps] { ++taps; });
    a->view()->addSubview(button);
    ASSERT_TRUE(a->presentViewController(m, false));
    // The animated dismissal starts without advancing the clock, so the transition is still
    // running at the first tap.
    m->dismissViewControllerAnimated(true);
    // Neither the leaving screen nor the one it uncovers takes the touch.
    EXPECT_FALSE(TouchSequence::tap(window, Point(50, 50)));
    EXPECT_EQ(taps, 0);
    runFor(kModalTransitionDuration);
    // After the duration, the button under (50, 50) takes the tap.
    EXPECT_TRUE(TouchSequence::tap(window, Point(50, 50)));
    EXPECT_EQ(taps, 1);
}

TEST_F(ControllerTest, SecondPresentationIsRefusedWithALogLine) {
    std::vector<std::string> lines;
    // The sink catches the refusal message and is reset to nullptr before the checks.
    fnd::Log::setSink([&](const std::string& l) { lines.push_back(l); });
    auto a = vc("A"), m1 = vc("M1"), m2 = vc("M2");
    show(a);
    ASSERT_TRUE(a->presentViewController(m1, false));
    bool called = false;
    // A controller that is already presenting refuses a second presentation, returns false and
    // never runs the completion.
    EXPECT_FALSE(a->presentViewController(m2, false, [&] { called = true; }));
    fnd::Log::setSink(nullptr);
    EXPECT_FALSE(called);
    EXPECT_EQ(m2->presentingViewController(), nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("already presenting"), std::string::npos);
    // The presented screen may present in turn.
    EXPECT_TRUE(m1->presentViewController(m2, false));
    EXPECT_EQ(m2->presentingViewController(), m1);
}

TEST_F(ControllerTest, DismissFromTheChildOfAPresentedStackDismissesThatStack) {
    auto a = vc("A"), login = vc("Login"), step = vc("Step");
    show(a);
    auto modal = NavigationController::create(login);
    a->presentViewController(modal, false);
    modal->pushViewController(step, false);
    // A controller pushed inside a presented stack reports the stack's presenter as its own.
    EXPECT_EQ(step->presentingViewController(), a);
    log->clear();
    // Dismissing from a child removes the whole presented stack; only the top screen, Step, and A
    // are logged, and Login stays silent.
    step->dismissViewControllerAnimated(false);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_THAT(*log, ElementsAre("Step.willDisappear(0)", "A.willAppear(0)", "Step.didDisappear(0)", "A.didAppear(0)"));
    // Nothing presented, nothing presenting: no effect.
    a->dismissViewControllerAnimated(false);
    EXPECT_EQ(log->size(), 4u);
}

TEST_F(ControllerTest, DismissOnAPresenterTakesTheWholeChainAway) {
    auto a = vc("A"), m1 = vc("M1"), m2 = vc("M2");
    show(a);
    a->presentViewController(m1, false);
    m1->presentViewController(m2, false);
    log->clear();
    // Dismissing on the bottom presenter removes M1 and M2 together; only the top one, M2, and A
    // are logged.
    a->dismissViewControllerAnimated(false);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(m1->presentedViewController(), nullptr);
    EXPECT_THAT(*log, ElementsAre("M2.willDisappear(0)", "A.willAppear(0)", "M2.didDisappear(0)", "A.didAppear(0)"));
    // Only the root's view is left in the window.
    EXPECT_EQ(window->subviews().size(), 1u);
}

TEST_F(ControllerTest, OverFullScreenPresentationLeavesThePresenterVisible) {
    auto a = vc("A"), over = vc("Over");
    show(a);
    over->setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
    a->presentViewController(over, false);
    // With the over-full-screen style, A is never told it disappears or reappears; only Over's
    // callbacks are logged.
    over->dismissViewControllerAnimated(false);
    EXPECT_THAT(*log, ElementsAre("Over.didLoad", "Over.willAppear(0)", "Over.didAppear(0)", "Over.willDisappear(0)",
                                  "Over.didDisappear(0)"));
}

// Records the selected index at each callback, so "should" shows the index before a change and
// "did" the index after it.
struct TabDelegate : TabBarControllerDelegate {
    std::vector<std::string> calls;
    bool allow = true;
    bool shouldSelectViewController(TabBarController& t, const ViewControllerPtr&) override {
        calls.push_back("should " + std::to_string(t.selectedIndex()));
        return allow;
    }
    void didSelectViewController(TabBarController& t, const ViewControllerPtr&) override {
        calls.push_back("did " + std::to_string(t.selectedIndex()));
    }
};

TEST_F(ControllerTest, TabDelegateHearsUserTapsOnlyAndTabSwitchesMoveAppearance) {
    auto a = vc("A"), b = vc("B");
    a->setTabBarItem(std::make_shared<TabBarItem>("首页", nullptr, nullptr));
    b->setTabBarItem(std::make_shared<TabBarItem>("我的", nullptr, nullptr));
    auto navA = NavigationController::create(a), navB = NavigationController::create(b);
    auto tabs = TabBarController::create();
    auto delegate = std::make_shared<TabDelegate>();
    tabs->setDelegate(delegate);
    tabs->setViewControllers({navA, navB});
    show(tabs);
    // Items set on the root screens show on the bar.
    ASSERT_EQ(tabs->tabBar()->buttons().size(), 2u);
    EXPECT_EQ(tabs->tabBar()->buttons()[1]->currentTitle(), "我的");

    // Selecting in code does not consult the delegate, yet still moves appearance from A to B
    // without animation.
    tabs->setSelectedIndex(1);
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_THAT(*log, ElementsAre("B.didLoad", "A.willDisappear(0)", "B.willAppear(0)", "A.didDisappear(0)",
                                  "B.didAppear(0)"));

    TouchSequence::tapView(tabs->tabBar()->buttons()[0]);
    // "should" is asked while the index is still 1, and "did" is told once it has become 0.
    EXPECT_THAT(delegate->calls, ElementsAre("should 1", "did 0"));
    EXPECT_EQ(tabs->selectedIndex(), 0u);

    delegate->allow = false;
    delegate->calls.clear();
    // A refusal keeps the selection and skips the "did" call.
    TouchSequence::tapView(tabs->tabBar()->buttons()[1]);
    EXPECT_THAT(delegate->calls, ElementsAre("should 0"));
    EXPECT_EQ(tabs->selectedIndex(), 0u);
}

TEST_F(ControllerTest, PushedScreenThatHidesTheBottomBarHidesTheTabBar) {
    auto a = vc("A"), detail = vc("Detail");
    auto nav = NavigationController::create(a);
    auto tabs = TabBarController::create();
    tabs->setViewControllers({nav});
    show(tabs);
    detail->setHidesBottomBarWhenPushed(true);
    // Pushing a screen that hides the bottom bar hides the tab bar and gives the stack the full
    // 667-point height; popping it brings the bar back.
    nav->pushViewController(detail, false);
    EXPECT_TRUE(tabs->tabBar()->isHidden());
    EXPECT_EQ(nav->view()->frame().height(), 667);
    nav->popViewControllerAnimated(false);
    EXPECT_FALSE(tabs->tabBar()->isHidden());
}

TEST_F(ControllerTest, NavigationBarShowsItemsBackButtonAndLaysOutBelowIt) {
    auto a = vc("首页"), b = vc("详情");
    auto nav = NavigationController::create(a);
    show(nav);
    auto bar = nav->navigationBar();
    // The bar sits below a 20-point status strip and is 44 high.
    EXPECT_EQ(bar->frame(), Rect(0, 20, 375, 44));
    EXPECT_EQ(bar->titleLabel()->text(), "首页");
    EXPECT_EQ(bar->backButton(), nullptr);
    nav->pushViewController(b, false);
    ASSERT_NE(bar->backButton(), nullptr);
    // The back button takes the title of the screen below.
    EXPECT_EQ(bar->backButton()->currentTitle(), "首页");
    int taps = 0;
    b->navigationItem()->setRightBarButtonItem(
        BarButtonItem::initWithTitle("分享", BarButtonItemStyle::Plain, nullptr, "", [&](BarButtonItem&) { ++taps; }));
    ASSERT_EQ(bar->rightItemViews().size(), 1u);
    TouchSequence::tapView(bar->rightItemViews()[0]);
    EXPECT_EQ(taps, 1);
    b->navigationItem()->setLeftBarButtonItem(BarButtonItem::initWithTitle("返回", BarButtonItemStyle::Plain, nullptr, "", {}));
    EXPECT_EQ(bar->backButton(), nullptr);  // a left item replaces the back button
    // Clearing the left item restores the back button, and tapping it pops back to A.
    b->navigationItem()->setLeftBarButtonItem(nullptr);
    TouchSequence::tapView(bar->backButton());
    EXPECT_EQ(nav->topViewController(), a);

    // Translucent bars lie over the content; opaque ones push it down; hidden ones give it all.
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 375, 667));
    bar->setTranslucent(false);
    // The content is laid out again explicitly after the change to the bar.
    nav->layoutContent();
    // An opaque bar pushes content below status strip plus bar, 20 + 44 = 64, leaving 667 - 64 =
    // 603.
    EXPECT_EQ(a->view()->frame(), Rect(0, 64, 375, 603));
    // Hiding the bar without animation lays the content out again at once.
    nav->setNavigationBarHidden(true, false);
    EXPECT_EQ(a->view()->frame(), Rect(0, 0, 375, 667));
}

TEST_F(ControllerTest, ChildTransitionSwapsViewsAndCompletesOnTheClock) {
    auto parent = vc("P"), one = vc("One"), two = vc("Two");
    show(parent);
    // The containment steps are done by hand: add the child, add its view, then call didMove; the
    // log is cleared afterwards, so only the transition shows.
    parent->addChildViewController(one);
    parent->view()->addSubview(one->view());
    one->didMoveToParentViewController(parent);
    parent->addChildViewController(two);
    log->clear();
    bool done = false;
    // Two is a child whose view is not yet loaded; the transition loads and inserts it at once and
    // logs the will pair, and only when 0.3 seconds have passed does it remove One's view and run
    // the completion.
    parent->transitionFromViewController(one, two, 0.3, {}, [&](bool) { done = true; });
    EXPECT_EQ(two->view()->superview(), parent->view());
    EXPECT_THAT(*log, ElementsAre("Two.didLoad", "One.willDisappear(1)", "Two.willAppear(1)"));
    runFor(0.3);
    EXPECT_TRUE(done);
    EXPECT_EQ(one->view()->superview(), nullptr);
    EXPECT_EQ(log->back(), "Two.didAppear(1)");
}

TEST_F(ControllerTest, ControllerClassesCompareByIdentityAndKind) {
    auto a = vc("A");
    // Each class has one class-info object, so comparing addresses tests the exact class.
    EXPECT_EQ(&a->objectClass(), &RecordingController::classInfo());
    EXPECT_TRUE(a->isKindOfClass(ViewController::classInfo()));
    // isMemberOfClass wants the exact class, so an instance of a subclass fails where
    // isKindOfClass passes.
    EXPECT_FALSE(a->isMemberOfClass(ViewController::classInfo()));
    auto nav = NavigationController::create(a);
    EXPECT_TRUE(nav->isKindOfClass(ViewController::classInfo()));
    EXPECT_FALSE(nav->isKindOfClass(TabBarController::classInfo()));
}

TEST_F(ControllerTest, ReplacingTheWindowRootTakesTheOldRootAway) {
    auto a = vc("A"), b = vc("B");
    show(a);
    // Without animation, the old root finishes disappearing before the new one loads and appears,
    // and the new view fills the window.
    window->setRootViewController(b);
    EXPECT_THAT(*log, ElementsAre("A.willDisappear(0)", "A.didDisappear(0)", "B.didLoad", "B.willAppear(0)",
                                  "B.didAppear(0)"));
    EXPECT_EQ(a->view()->superview(), nullptr);
    EXPECT_EQ(b->view()->frame(), window->bounds());
}

} // namespace
