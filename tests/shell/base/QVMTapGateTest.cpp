/*
 * Checks that a tap which starts a network request shuts out further taps on the same control
 * until that request is answered, and until any request sent from its answer is answered too. The
 * fixture builds one screen with a button and a right bar item, and both call act(). act() counts
 * the tap and, while sends is set, posts to kPath. The harness holds a path so its request stays
 * outstanding until the test releases it. waitHeld waits for a given held count, so the extra taps
 * are made while a request is known to be out.
 */
#include <memory>
#include <string>

#include "core/network/QVMConfig.h"
#include "core/network/QVMNetworkClient.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Window.h"
#include "shell/base/QVMBaseViewController.h"
#include "shell/base/QVMTapGate.h"
#include "tests/shell/app/AppShellFixture.h"

namespace {

using harness::UIDriver;

// The path act() posts to; tests hold it so the request stays unanswered for as long as they need.
constexpr const char* kPath = "/mapi/test/reply";
// Where the second step of a chain goes (any answer will do).
constexpr const char* kSecondPath = "/mapi/common/refreshToken";

// A screen with one button and one bar item: each tap counts, and may send a
// request to the held path.
class TapGateTest : public AppShellTest {
protected:
    void SetUp() override {
        AppShellTest::SetUp();
        window = ui::Window::create();
        window->makeKeyAndVisible();
        screen = QVMBaseViewController::create();
        window->setRootViewController(ui::NavigationController::create(screen));
        // Lets the root screen finish being placed before controls are added to its view and
        // navigation item.
        runUntilIdle();
        button = ui::Button::create({20, 100, 200, 44});
        button->setTitle("送出", ui::ControlStateNormal);
        button->addTarget(nullptr, "", ui::ControlEventTouchUpInside, [this] { act(); });
        screen->view()->addSubview(button);
        item = ui::BarButtonItem::initWithTitle("送", ui::BarButtonItemStyle::Plain, nullptr, "",
                                                [this](ui::BarButtonItem&) { act(); });
        screen->navigationItem()->setRightBarButtonItem(item);
        runUntilIdle();
    }
    void TearDown() override {
        // Both paths are released and settled while the fixture still exists, so no held answer
        // runs a callback that captured this after teardown.
        service().state().releasePath(kPath);
        service().state().releasePath(kSecondPath);
        settle();
        window->setRootViewController(nullptr);
        window.reset();
        AppShellTest::TearDown();
    }
    void act() {
        ++taps;
        if (!sends) return;
        QVMNetworkClient::sharedClient()->POST(QVMConfig::apiURL(kPath), {{"body", R"({"retcode":0})"}},
                                               [this](const nlohmann::json&, const std::optional<fnd::Error>&) {
                                                   // Counts every answer, error or not, since the gate
                                                   // is judged by the answer arriving rather than by
                                                   // its content.
                                                   ++answers;
                                                   // A second step from the answer belongs to the same tap.
                                                   if (answers == 1 && chain)
                                                       QVMNetworkClient::sharedClient()->POST(
                                                           QVMConfig::apiURL(kSecondPath), nullptr,
                                                           [this](const nlohmann::json&,
                                                                  const std::optional<fnd::Error>&) { ++answers; });
                                               });
    }
    void waitHeld(size_t n, const char* path = kPath) {
        // On timeout the fatal assertion returns only from this helper; the calling test goes on
        // and fails later.
        ASSERT_TRUE(waitFor([&] { return service().state().heldCount(path) == n; }));
        runUntilIdle();
    }

    std::shared_ptr<ui::Window> window;
    std::shared_ptr<QVMBaseViewController> screen;
    std::shared_ptr<ui::Button> button;
    std::shared_ptr<ui::BarButtonItem> item;
    int taps = 0, answers = 0;
    // sends off makes act() count taps without posting; chain makes the first answer post to
    // kSecondPath.
    bool sends = true, chain = false;
};

TEST_F(TapGateTest, ATapWithARequestOutTakesNoFurtherTapOfItsControl) {
    struct Case {
        const char* name;
        bool barItem;
    } cases[] = {{"button", false}, {"bar item", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        taps = answers = 0;
        // requests() accumulates across loop cases, so the count before this case is the baseline
        // for "exactly one more".
        const size_t sent = requests(kPath).size();
        auto tap = [&] { return c.barItem ? UIDriver::tapBarItem(false) : UIDriver::tap(button); };
        service().state().holdPath(kPath);
        ASSERT_TRUE(tap());
        // The extra taps below must come while the first request is known to be out, or they would
        // go through.
        waitHeld(1);
        tap();
        tap();
        // Only the first of the three taps reached act(); the other two were swallowed.
        EXPECT_EQ(taps, 1);
        // (A bar shows its item through a control of its own, which is the one held.)
        if (!c.barItem) {
            EXPECT_TRUE(QVMTapGate::isWaiting(button));
        }
        service().state().releasePath(kPath);
        settle();
        EXPECT_EQ(answers, 1);
        // Only the first tap sent anything: one new request, and one answer.
        EXPECT_EQ(requests(kPath).size(), sent + 1);
        // Answered: the next tap goes through.
        ASSERT_TRUE(tap());
        settle();
        EXPECT_EQ(taps, 2);
        EXPECT_EQ(answers, 2);
    }
}

TEST_F(TapGateTest, TheRequestsOfTheAnswerHoldTheTapToo) {
    chain = true;
    service().state().holdPath(kPath);
    service().state().holdPath(kSecondPath);
    ASSERT_TRUE(UIDriver::tap(button));
    // The first request is out; once kPath is released, its answer posts to the still-held
    // kSecondPath.
    waitHeld(1);
    service().state().releasePath(kPath);
    // The first step answered, the second out: still the same tap.
    waitHeld(1, kSecondPath);
    // answers == 1 means the first callback has run and has already issued the second request.
    ASSERT_TRUE(waitFor([&] { return answers == 1; }));
    UIDriver::tap(button);
    EXPECT_EQ(taps, 1);
    // The button stays gated while the second step is out, even though the first answer arrived.
    EXPECT_TRUE(QVMTapGate::isWaiting(button));
    service().state().releasePath(kSecondPath);
    settle();
    EXPECT_EQ(answers, 2);
    // The gate lifts only after the request sent from the answer is also answered.
    EXPECT_FALSE(QVMTapGate::isWaiting(button));
    ASSERT_TRUE(UIDriver::tap(button));
    EXPECT_EQ(taps, 2);
}

TEST_F(TapGateTest, ATapThatSendsNothingIsNeverHeldBack) {
    sends = false;
    // Every tap reaches act() because none of them leaves a request out.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(UIDriver::tap(button));
    EXPECT_EQ(taps, 3);
    EXPECT_FALSE(QVMTapGate::isWaiting(button));
}

} // namespace
