/*
 * Follows a tap on the launch advert through to the web page it opens, with a logged-in user.
 * openAdvert caches the advert, shows the advert screen in a navigation controller, taps its
 * picture and returns the pushed web page. pageRequests then reads what the service received for
 * the page's path, including the session headers.
 */
#include "core/session/QVMUser.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"
#include "shell/advert/QVMAdvertQuery.h"
#include "shell/advert/QVMAdvertViewController.h"
#include "shell/web/QVMBaseWebViewController.h"
#include "tests/shell/advert/StandInAdvertFixture.h"

using nlohmann::json;
using Advert = QVMAdvertViewController;

// The launch advert's link, from the stand-in's advert to the page it opens.
class LaunchAdvertPageTest : public StandInAdvertTest {
protected:
    void SetUp() override {
        StandInAdvertTest::SetUp();
        // A logged-in user whose access token the advert page must send to the service's own host.
        auto user = QVMUser::sharedUser();
        user->setUserId("20160001");
        user->setAccessToken("advert-token");
        window = ui::Window::create();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The root is detached and pending UI work is run before the fixture's own teardown.
        if (window) window->setRootViewController(nullptr);
        window.reset();
        runUntilIdle();
        StandInAdvertTest::TearDown();
    }

    // Caches the advert, shows it as the next launch would and taps it.
    std::shared_ptr<QVMBaseWebViewController> openAdvert(const json& item) {
        setAdverts(QVMAdvertQuery::kLaunchPosition, json::array({item}));
        Advert::requestLaunchAdImage();
        settleNetwork();
        // The dismiss block is empty because these tests follow only the tap, not the close.
        auto advert = Advert::initWithDismissBlock([] {});
        auto nav = ui::NavigationController::create(advert);
        window->setRootViewController(nav);
        runUntilIdle();
        EXPECT_TRUE(harness::UIDriver::tap(advert->adImageView()));
        runFor(1);
        // Null when the tap pushed no web page.
        return std::dynamic_pointer_cast<QVMBaseWebViewController>(nav->topViewController());
    }
    std::vector<svc::ServiceRequest> pageRequests(const std::string& path) {
        // Waits until the page's first request reaches the service, since the page loads after the
        // push.
        EXPECT_TRUE(waitFor([&] { return !service().state().requestLog(path).empty(); }));
        return service().state().requestLog(path);
    }

    std::shared_ptr<ui::Window> window;
};

TEST_F(LaunchAdvertPageTest, AServicePageGetsTheSessionHeadersAndItsBackLeavesTheAdvert) {
    auto page = openAdvert({{"picurl", "/zoq/static/advert/launch.jpg"}, {"piclink", "/m/demo/index.do"}});
    ASSERT_TRUE(page);
    // fromVC marks the page as opened from the launch advert; its back button then posts
    // advertVCToTabbaVC once.
    EXPECT_EQ(page->fromVC, QVMWebFromLaunchAdvert);
    auto requests = pageRequests("/m/demo/index.do");
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.front().header("accessToken"), "advert-token");

    int left = 0;
    auto token = fnd::NotificationCenter::defaultCenter()->addObserver(
        "advertVCToTabbaVC", [&left](const fnd::Notification&) { ++left; });
    page->leftButtonClick();
    EXPECT_EQ(left, 1);
}

TEST_F(LaunchAdvertPageTest, AForeignPageOpensWithoutThem) {
    // Another host name for the same stand-in: the host check tells them apart.
    const std::string foreign = "https://localhost:" + std::to_string(service().port()) + "/m/demo/next.do";
    auto page = openAdvert({{"picurl", "/zoq/static/advert/banner_1.jpg"}, {"piclink", foreign}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, foreign);
    auto requests = pageRequests("/m/demo/next.do");
    ASSERT_FALSE(requests.empty());
    // Neither session header reaches the other host.
    EXPECT_EQ(requests.front().header("accessToken"), "");
    EXPECT_EQ(requests.front().header("passportId"), "");
}
