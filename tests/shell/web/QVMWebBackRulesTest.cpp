/*
 * Drives the back and close items of web page hosts on the fixture's navigation stack and checks
 * where each tap leads: a step back in page history, a pop of the host, a pop to the root, a
 * dismissal, or a notification. The two helpers tap the first left bar item and read the left
 * items' image names, which is how the tests tell whether the close item ("closed") shows beside
 * "back". After each tap the tests wait with `waitLoaded` or `runFor` so the navigation has
 * finished before the stack is read. Looping tests pop back to the root after each case so the
 * next one starts from the root alone.
 */
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/net/URLParts.h"
#include "platform/ui/BarButtonItem.h"
#include "tests/shell/web/WebHostFixture.h"

using nlohmann::json;
using BaseHost = QVMBaseWebViewController;

namespace {

// The back item is taken to be the first left item; ASSERT_FALSE returns only from this helper, so
// a missing item fails the test and the caller goes on.
void tapBack(const std::shared_ptr<QVMBaseWebViewController>& host) {
    auto items = host->navigationItem()->leftBarButtonItems();
    ASSERT_FALSE(items.empty());
    EXPECT_TRUE(items.front()->sendAction());
}

// An item without an image gives an empty name, so there is still one entry per left item and the
// size counts items.
std::vector<std::string> leftImages(const std::shared_ptr<QVMBaseWebViewController>& host) {
    std::vector<std::string> names;
    for (const auto& item : host->navigationItem()->leftBarButtonItems())
        names.push_back(item->image() ? item->image()->name() : "");
    return names;
}

} // namespace

TEST_F(WebHostTest, BackWalksThePageHistoryThenLeavesAndTheCloseItemPopsToTheRoot) {
    auto session = logIn();
    auto host = open(api("/m/demo/index.do"));
    // On the first page only the back item shows; after the host has gone back in its history the
    // close item is added after it.
    EXPECT_EQ(leftImages(host), std::vector<std::string>{"back"});
    ASSERT_TRUE(follow(host, "/m/demo/next.do"));
    tapBack(host);
    ASSERT_TRUE(waitLoaded(host, "/m/demo/index.do"));
    EXPECT_EQ(leftImages(host), (std::vector<std::string>{"back", "closed"}));
    EXPECT_EQ(stack().back(), host);
    // The page back in view was fetched again with the fields it was opened with.
    const auto fetched = requests("/m/demo/index.do");
    // The second request is the reload on going back; both carry the session's accessToken, while
    // the linked page was asked for without one.
    EXPECT_EQ(fetched.size(), 2u) << "the engine keeps no page cache";
    for (const auto& r : fetched) EXPECT_EQ(r.header("accessToken"), session.accessToken);
    EXPECT_EQ(requests("/m/demo/next.do").at(0).header("accessToken"), "") << "a link carries none";

    // Without history the back item pops the host.
    tapBack(host);
    // The pop completes on the app's clock, so one second passes before the stack is read; only
    // the root is left.
    runFor(1);
    EXPECT_EQ(stack().size(), 1u);

    // The close item pops to the root from any depth.
    auto first = open(api("/m/demo/index.do"));
    auto second = open(api("/m/demo/index.do"));
    ASSERT_TRUE(follow(second, "/m/demo/next.do"));
    tapBack(second);
    ASSERT_TRUE(waitLoaded(second, "/m/demo/index.do"));
    ASSERT_EQ(leftImages(second).size(), 2u);
    // Index 1 is the close item shown after going back; with `first` still beneath `second`, the
    // stack must end as the root alone.
    second->navigationItem()->leftBarButtonItems()[1]->sendAction();
    runFor(1);
    EXPECT_EQ(stack(), std::vector<ui::ViewControllerPtr>{root});
}

TEST_F(WebHostTest, Command207MakesBackPopToTheRootForThatPageOnly) {
    auto host = open(api("/m/demo/index.do"));
    // A 207 command page sets canBackApp on the host that shows it.
    ASSERT_TRUE(follow(host, "/m/demo/command.do?type=207"));
    EXPECT_TRUE(host->canBackApp);
    ASSERT_TRUE(follow(host, "/m/demo/next.do"));
    EXPECT_FALSE(host->canBackApp) << "reset by the next page";

    ASSERT_TRUE(follow(host, "/m/demo/command.do?type=207"));
    // Pushing and popping another host puts `host` back on top with canBackApp still set, so its
    // back tap pops to the root instead of stepping back in history.
    auto below = open(api("/m/demo/index.do"));
    nav->popViewControllerAnimated(false);
    tapBack(host);
    runFor(1);
    EXPECT_EQ(stack(), std::vector<ui::ViewControllerPtr>{root});
    EXPECT_EQ(leftImages(host), (std::vector<std::string>{"back", "closed"}));
}

TEST_F(WebHostTest, Command208AsksThePageBeforeEachBackStep) {
    // A page whose back callback answers only when the test releases it,
    // after the host stopped waiting.
    const std::string slow =
        "/__test/reply?contentType=text%2Fhtml&body=" +
        net::percentEncode("<title>慢</title><script>document.addEventListener('WebViewJavascriptBridgeReady',"
                           " function () { QVMZoqApp.jsCallNative(208, '', function (a) { (window.calls = window.calls || []).push(a);"
                           " return new Promise(function (done) { window.release = done; }); }); });</script>");
    // A page whose back callback throws: a no, not a page gone.
    const std::string throws =
        "/__test/reply?contentType=text%2Fhtml&body=" +
        net::percentEncode("<title>错</title><script>document.addEventListener('WebViewJavascriptBridgeReady',"
                           " function () { QVMZoqApp.jsCallNative(208, '', function (a) { (window.calls = window.calls || []).push(a);"
                           " throw new Error('no'); }); });</script>");
    // `history` picks whether the 208 page is reached by a link from index, where a yes steps
    // back, or opened first, where a yes pops the host.
    struct Case {
        bool history;
        std::string page;
        bool asked;  // the page's function was called
        bool leaves; // goes back a page, or pops the host without history
    };
    const std::vector<Case> cases = {
        {true, "/m/demo/command.do?type=208&ret=false", true, false},
        {true, "/m/demo/command.do?type=208&ret=true", true, true},
        {true, "/m/demo/command.do?type=208&callback=none", false, false},
        {true, slow, true, false},
        {false, "/m/demo/command.do?type=208&ret=false", true, false},
        {false, "/m/demo/command.do?type=208&ret=true", true, true},
        {false, "/m/demo/command.do?type=208&callback=none", false, false},
        {false, slow, true, false},
        {false, throws, true, false},
    };
    for (const auto& c : cases) {
        const std::string& page = c.page;
        // For the test reply pages this is "/__test/reply", which the address still contains after
        // a refused back.
        const std::string path = page.substr(0, page.find('?'));
        std::shared_ptr<QVMBaseWebViewController> host;
        if (c.history) {
            host = open(api("/m/demo/index.do"));
            ASSERT_TRUE(follow(host, page));
        } else {
            host = open(api(page));
        }
        // is208 is set once the page has registered its back callback; a tap before that would not
        // ask the page.
        ASSERT_TRUE(waitFor([&] { return host->is208; })) << page;
        tapBack(host);
        if (page == slow) {
            // Asked, unanswered: the wait for the answer runs out on the app's clock.
            ASSERT_TRUE(waitFor([&] { return eval(host, "window.calls || []") == json({"default"}); }));
            EXPECT_TRUE(host->askingPage());
            // A second tap while the question is out must not ask again; the later check of a
            // single call relies on this.
            tapBack(host);
            // Once kPageAnswerSeconds pass on the app's clock, the unanswered question ends and
            // counts as a no.
            runFor(BaseHost::kPageAnswerSeconds);
            EXPECT_FALSE(host->askingPage());
            // A late yes changes nothing.
            eval(host, "window.release(true)");
        }
        // Other pages answer through the engine, so the test waits until the host stops asking
        // before judging where back went.
        ASSERT_TRUE(waitFor([&] { return !host->askingPage(); })) << page;
        runUntilIdle();
        if (c.history && c.leaves) {
            // Only a true answer steps back.
            ASSERT_TRUE(waitLoaded(host, "/m/demo/index.do")) << page;
        } else if (c.history) {
            EXPECT_FALSE(host->webView()->isLoading()) << page << ": no step back started";
            EXPECT_NE(host->webView()->currentURL().find(path), std::string::npos) << page;
            EXPECT_EQ(eval(host, "window.calls || []"), c.asked ? json({"default"}) : json::array()) << page;
        } else {
            runFor(1);
            // Without history a yes pops the host, so the host stays on top exactly when the case
            // does not leave.
            EXPECT_EQ(stack().back() == host, !c.leaves) << page;
            if (!c.leaves) {
                EXPECT_EQ(eval(host, "window.calls || []"), c.asked ? json({"default"}) : json::array()) << page;
            }
        }
        if (c.history) {
            EXPECT_EQ(leftImages(host).size(), 2u) << "the close item is shown either way";
        }
        nav->popToRootViewControllerAnimated(false);
        runFor(1);
    }
}

TEST_F(WebHostTest, PagesFromTheLaunchAdvertAndTheScannerHaveTheirOwnBackRules) {
    std::vector<std::string> posted;
    // `posted` records each advert-to-tabbar notification; `token` keeps the observer for the
    // test's whole body.
    auto token = fnd::NotificationCenter::defaultCenter()->addObserver(
        QVMBaseWebViewController::kAdvertToTabbarNotification,
        [&](const fnd::Notification& n) { posted.push_back(n.name); });

    // The ordinary host pushed beneath shows whether the scanner's back pops past it to the root.
    for (long opener : {QVMWebFromLaunchAdvert, QVMWebFromScan}) {
        auto ordinary = open(api("/m/demo/index.do"));
        auto host = open(api("/m/demo/index.do"), opener);
        ASSERT_TRUE(follow(host, "/m/demo/next.do"));
        tapBack(host);
        ASSERT_TRUE(waitLoaded(host, "/m/demo/index.do")) << opener;
        EXPECT_EQ(leftImages(host), std::vector<std::string>{"back"}) << "no close item";
        EXPECT_TRUE(posted.empty());

        tapBack(host);
        runFor(1);
        // The launch advert host asks for the tab bar by notification and stays; the scanner host
        // pops to the root.
        if (opener == QVMWebFromLaunchAdvert) {
            EXPECT_EQ(posted, std::vector<std::string>{"advertVCToTabbaVC"});
            EXPECT_EQ(stack().back(), host) << "the host stays";
        } else {
            EXPECT_EQ(stack(), std::vector<ui::ViewControllerPtr>{root}) << "pops to the root";
        }
        nav->popToRootViewControllerAnimated(false);
        runFor(1);
        posted.clear();
    }
}

TEST_F(WebHostTest, PresentedHostIsDismissedByBackWithoutHistory) {
    auto host = QVMBaseWebViewController::initWithString(api("/m/demo/index.do"));
    // Presented inside its own navigation controller with webViewFromVC 1, the host is dismissed
    // by back without history rather than popped.
    host->webViewFromVC = 1;
    root->presentViewController(ui::NavigationController::create(host), false);
    ASSERT_TRUE(waitLoaded(host, "/m/demo/index.do"));
    tapBack(host);
    runFor(1);
    EXPECT_FALSE(root->presentedViewController());
}
