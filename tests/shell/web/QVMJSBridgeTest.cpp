/*
 * Drives the page host's native bridge through command pages and checks what each command leaves
 * on the navigation stack, the bar, the HUD, the share panel and the exit notification. BridgeTest
 * subscribes to the exit notification before any page opens and registers three share platforms on
 * the shared service. Tests open pages by address, then turn the run loop with runFor, waitFor or
 * runUntilIdle, because the notification, the picture fetch and the panel arrive later on the main
 * queue. The HUD, share object and share service are shared singletons, so looping tests pop back
 * to the root between iterations.
 */
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/URLParts.h"
#include "platform/sdk/ShareService.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WaitingHUD.h"
#include "shell/share/UMShare.h"
#include "shell/web/BridgeObject.h"
#include "shell/web/QVMWebPageView.h"
#include "tests/shell/web/WebHostFixture.h"

using nlohmann::json;

class BridgeTest : public WebHostTest {
protected:
    // The base setup runs first so the stack and services exist before subscribing; every posted
    // exit notification appends its info to exits, in posting order.
    void SetUp() override {
        WebHostTest::SetUp();
        exitObserver = fnd::NotificationCenter::defaultCenter()->addObserver(
            QVMJSBridge::kExitToNativeNotification, [this](const fnd::Notification& n) { exits.push_back(n.info()); });
        // Registers three platforms on the shared service; the share tests later tap the WeChat
        // entry of the panel that the share builds.
        auto service = sdk::ShareService::shared();
        service->registerWeChat("wx-id", "wx-secret", "https://example.com");
        service->registerQQ("qq-id", "qq-key", "https://example.com");
        service->registerWeibo("wb-key", "wb-secret", "https://example.com");
    }

    // Appends the query to the command page's path, e.g. "type=209" gives
    // "/m/demo/command.do?type=209"; callers wrap the result in api() to get a full address.
    static std::string command(const std::string& query) { return "/m/demo/command.do?" + query; }

    // True only when the shared share object has built its view and that view is attached to a
    // superview, so a built but removed panel counts as hidden.
    bool panelShown() {
        auto panel = UMShare::sharedUMObject()->shareView();
        return panel && panel->superview();
    }

    fnd::ObserverToken exitObserver;
    // Tests expect this to stay empty wherever a command must not post an exit notification.
    std::vector<json> exits;
};

TEST_F(BridgeTest, ExitToNativePopsTheHostsThenTellsWhereToGo) {
    auto first = open(api("/m/demo/index.do"));
    // The JSON argument is percent-encoded so its braces and quotes survive inside the query
    // string.
    auto second = open(api(command("type=205&arg=" + net::percentEncode(R"({"target":"fintech"})"))));
    EXPECT_EQ(stack(), std::vector<ui::ViewControllerPtr>{root}) << "every H5 page popped at once";
    // The pop is already done when open returns, but the notification is delivered later on the
    // run loop; 0.1 s of turning then brings exactly one.
    EXPECT_TRUE(exits.empty());
    runFor(0.1);
    ASSERT_EQ(exits.size(), 1u);
    // The fields of the argument object become the notification's info.
    EXPECT_EQ(exits[0]["target"], "fintech");

    // 206 leaves the H5 pages as well, without a notification.
    open(api("/m/demo/index.do"));
    open(api(command("type=206")));
    // A full second passes, far beyond the 0.1 s the 205 notification needed, so a late
    // notification from 206 would have shown.
    runFor(1);
    EXPECT_EQ(stack(), std::vector<ui::ViewControllerPtr>{root});
    // Still only the single notification from the 205 command.
    EXPECT_EQ(exits.size(), 1u);
}

TEST_F(BridgeTest, ShareAndExitIgnoreAParameterThatIsNotAJSONObject) {
    // Seven parameters, each run under both 204 and 205, make fourteen cases; every case must
    // leave the command page on top with no HUD and no panel.
    const std::vector<std::string> parameters = {
        "kind=object", "kind=number", "kind=none", "arg=abc", "arg=%5B1%2C2%5D", "arg=5", "arg=%22text%22",
    };
    for (const char* type : {"204", "205"}) {
        for (const auto& p : parameters) {
            auto host = open(api(command(std::string("type=") + type + "&" + p)));
            // Three seconds covers the delayed steps a valid share or exit would take, so a quiet
            // result really means nothing happened.
            runFor(3);
            EXPECT_EQ(stack().back(), host) << type << " " << p;
            EXPECT_FALSE(ui::WaitingHUD::isVisible()) << type << " " << p;
            EXPECT_FALSE(panelShown()) << type << " " << p;
            // Popping without animation and turning the loop for a second resets the stack before
            // the next case.
            nav->popToRootViewControllerAnimated(false);
            runFor(1);
        }
    }
    EXPECT_TRUE(exits.empty());
    // A command the bridge does not know changes nothing either.
    auto host = open(api(command("type=300&arg=x")));
    runFor(1);
    EXPECT_EQ(stack().back(), host);
    // The command page's own title is untouched, so the unknown type left the bar alone too.
    EXPECT_EQ(host->navigationItem()->title(), "命令");
}

TEST_F(BridgeTest, HideBackItemsAndSetTitleLastUntilTheNextPage) {
    auto host = open(api("/m/demo/index.do"));
    // follow loads the command page in the same host; type 209 empties the left bar items.
    ASSERT_TRUE(follow(host, command("type=209")));
    EXPECT_TRUE(host->navigationItem()->leftBarButtonItems().empty());
    // Loading an ordinary page brings back a single left item, the one with the back image.
    ASSERT_TRUE(follow(host, "/m/demo/next.do"));
    ASSERT_EQ(host->navigationItem()->leftBarButtonItems().size(), 1u);
    EXPECT_EQ(host->navigationItem()->leftBarButtonItem()->image()->name(), "back");

    // The title travels as percent-encoded UTF-8 and reaches the bar decoded.
    ASSERT_TRUE(follow(host, command("type=210&arg=" + net::percentEncode("我的标题"))));
    EXPECT_EQ(host->navigationItem()->title(), "我的标题");
    // The next page's own title replaces it.
    ASSERT_TRUE(follow(host, "/m/demo/next.do"));
    EXPECT_EQ(host->navigationItem()->title(), "第二页");
}

TEST_F(BridgeTest, SetTitleWithoutATitleLeavesTheBarWithoutOne) {
    // No argument at all, and null.
    for (const char* query : {"type=210&kind=none", "type=210"}) {
        // Both forms replace the command page's own title with an empty string instead of keeping
        // it.
        auto host = open(api(command(query)));
        EXPECT_EQ(host->navigationItem()->title(), "") << query;
        nav->popToRootViewControllerAnimated(false);
        runFor(1);
    }
}

TEST_F(BridgeTest, TheTitleAtAFinishIsTheOneTheReadyScriptLeft) {
    // An inline page whose static title is replaced by a listener for the bridge's ready event;
    // once open returns, the bar and the page view must both hold the replaced title.
    const std::string page =
        api("/__test/reply?contentType=text%2Fhtml%3Bcharset%3DUTF-8&body=" +
            net::percentEncode("<title>加载中</title><script>"
                               "document.addEventListener('WebViewJavascriptBridgeReady', function () {"
                               " document.title = '就绪后'; });</script>"));
    auto host = open(page);
    EXPECT_EQ(host->navigationItem()->title(), "就绪后");
    EXPECT_EQ(host->webPageView()->pageTitle(), "就绪后");
}

TEST_F(BridgeTest, ShareItemCallsThePageAndTheOutcomeReachesItOnce) {
    const std::string picture = api("/m/demo/share.png");
    // The share page takes its picture address from the img query, here pointing back at this
    // server's share.png.
    auto host = open(api("/m/demo/share.do?img=" + net::percentEncode(picture)));
    auto item = host->navigationItem()->rightBarButtonItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->image()->name(), "shareicon");

    // The page hears the tap and asks for the share (204) with its picture.
    ASSERT_TRUE(item->sendAction());
    EXPECT_EQ(eval(host, "shareTaps"), json({"default"}));
    // Lets the page's 204 call reach native; 0.1 s later the HUD must be up while the picture is
    // fetched.
    runUntilIdle();
    runFor(0.1);
    EXPECT_TRUE(ui::WaitingHUD::isVisible());
    // Polls in quarter-second steps until the panel attaches; by then the HUD is gone and the
    // picture was fetched exactly once.
    ASSERT_TRUE(waitFor([&] {
        runFor(0.25);
        return panelShown();
    }));
    EXPECT_FALSE(ui::WaitingHUD::isVisible());
    EXPECT_EQ(requests("/m/demo/share.png").size(), 1u);
    auto share = UMShare::sharedUMObject();
    EXPECT_EQ(share->title(), "禾澜通");
    EXPECT_EQ(share->shareText(), "一起来理财");
    // The share link equals the web view's current address.
    EXPECT_EQ(share->url(), host->webView()->currentURL());
    ASSERT_TRUE(share->image());
    EXPECT_NE(share->image()->name(), "logo") << "the page's picture";

    // More result callbacks from the page do not multiply the calls.
    eval(host, "QVMZoqApp.jsCallNative(212, '', function (r) { shareResults.push(r); });"
               "QVMZoqApp.jsCallNative(212, '', function (r) { shareResults.push(r); });");
    runFor(0.5); // the panel has slid up
    // Tapping the WeChat entry posts through the shared service: despite the two 212 registrations
    // the page records a single 0, and the service one post, presented from this host.
    ASSERT_TRUE(harness::UIDriver::tap(share->shareView()->weChatView()));
    runUntilIdle();
    EXPECT_EQ(eval(host, "shareResults"), json({0}));
    ASSERT_EQ(sdk::ShareService::shared()->posts().size(), 1u);
    EXPECT_EQ(sdk::ShareService::shared()->posts()[0].presenter.lock(), host);

    // A failure after the next load reaches the new page's callback once.
    // A quick reload may start and finish within one wait: the new page's context tells.
    const auto before = host->context();
    host->webView()->reload();
    ASSERT_TRUE(waitFor([&] { return host->context() != before; }));
    ASSERT_TRUE(waitLoaded(host, "/m/demo/share.do"));
    // The reloaded page starts with an empty result list.
    EXPECT_EQ(eval(host, "shareResults"), json::array());
    // A failure reported straight on the share object reaches the new page's callback exactly
    // once, as 1.
    share->sharedFailed();
    EXPECT_EQ(eval(host, "shareResults"), json({1}));
}

TEST_F(BridgeTest, ShareWithoutAPictureUsesTheLogoTwoSecondsAfterTheAttempt) {
    // Two cases, no picture address at all and an address whose fetch gives no picture; both must
    // end with the logo image.
    for (const std::string img : {"", "http://127.0.0.1:1/none.png"}) {
        auto host = open(api("/m/demo/share.do?img=" + net::percentEncode(img)));
        host->navigationItem()->rightBarButtonItem()->sendAction();
        pageCaughtUp(host);
        runFor(0.1);
        EXPECT_TRUE(ui::WaitingHUD::isVisible()) << img;
        if (img.empty()) {
            // The delay counts from the attempt: after 0.1 + 1.9 = 2.0 s the panel is still
            // absent, and 0.1 s more brings it.
            runFor(1.9);
            EXPECT_FALSE(panelShown()) << "the panel waits 2.0 s after the attempt";
            runFor(0.1);
            EXPECT_TRUE(panelShown());
        } else {
            ASSERT_TRUE(waitFor([&] {
                runFor(0.25);
                return panelShown();
            })) << img;
        }
        EXPECT_EQ(UMShare::sharedUMObject()->image()->name(), "logo") << img;
        // Removing the panel and popping to the root lets the next case start with the panel
        // hidden.
        UMShare::sharedUMObject()->removeShareView();
        nav->popToRootViewControllerAnimated(false);
        runFor(1);
    }
}

TEST_F(BridgeTest, TheLoopTurnsWhileTheShareWaitsForItsPictureAndThePanel) {
    const std::string path = "/m/demo/share.png";
    auto host = open(api("/m/demo/share.do?img=" + net::percentEncode(api(path))));
    // Holding the path makes the server keep the picture request open until releasePath.
    service().state().holdPath(path);
    host->navigationItem()->rightBarButtonItem()->sendAction();
    pageCaughtUp(host);
    runFor(0.1);
    // Exactly one held request shows that the fetch has started.
    ASSERT_TRUE(waitFor([&] { return service().state().heldCount(path) == 1; }));
    EXPECT_TRUE(ui::WaitingHUD::isVisible());

    // Timers fire and the page answers while the picture is on its way and
    // through the wait after it: nothing holds the main thread.
    int fired = 0;
    // Schedules a main-queue timer 0.5 s out and turns the loop for a full second; fired grows
    // only if the main thread was free to run it.
    auto tick = [&] {
        fnd::MainQueue::after(0.5, [&] { ++fired; });
        runFor(1);
    };
    tick();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(eval(host, "shareTaps"), json({"default"}));
    EXPECT_FALSE(panelShown());
    // Once the picture is served exactly once and the client has delivered every response, the 2.0
    // s wait before the panel begins.
    service().state().releasePath(path);
    ASSERT_TRUE(waitFor([&] { return requests(path).size() == 1 && net::HTTPClient::shared()->undeliveredCount() == 0; }));
    runUntilIdle();
    // Another second of turning: fired reaches 2 while the panel is still about a second away.
    tick();
    EXPECT_EQ(fired, 2);
    EXPECT_TRUE(ui::WaitingHUD::isVisible()) << "the indicator stays until the panel";
    EXPECT_FALSE(panelShown()) << "the panel comes 2.0 s after the picture";
    // About two seconds after the picture, the panel is up and the HUD gone.
    runFor(1);
    EXPECT_TRUE(panelShown());
    EXPECT_FALSE(ui::WaitingHUD::isVisible());
}

TEST_F(BridgeTest, CallbacksAreForgottenAndTheBridgeRenewedOnEveryLoad) {
    auto host = open(api("/m/demo/share.do"));
    // On the share page, the shared bridge holds both page functions that the share item uses.
    EXPECT_TRUE(BridgeObject::sharedBridge()->callShareValue().isFunction());
    EXPECT_TRUE(BridgeObject::sharedBridge()->shareCallBackValue().isFunction());
    ASSERT_TRUE(follow(host, "/m/demo/next.do"));
    // A new load empties both stored values.
    EXPECT_TRUE(BridgeObject::sharedBridge()->callShareValue().isEmpty());
    EXPECT_TRUE(BridgeObject::sharedBridge()->shareCallBackValue().isEmpty());
    EXPECT_FALSE(host->navigationItem()->rightBarButtonItem()) << "the share item goes with its page";
    // The ready event's detail carries the platform fields, and the bridge's ios() answers 1.
    EXPECT_EQ(eval(host, "readyEvents"), json::parse(R"([{"platid":"iOS","ios":1}])"));
    EXPECT_EQ(eval(host, "QVMZoqApp.ios()"), 1);

    // A bridge whose host is gone does nothing.
    auto context = host->context();
    nav->popToRootViewControllerAnimated(false);
    runFor(1);
    // After the test drops its own reference, the type 210 call has no host to act on, and the
    // stack stays at the root.
    host.reset();
    context->evaluate("QVMZoqApp.jsCallNative(210, 'gone');");
    runFor(1);
    EXPECT_EQ(stack(), std::vector<ui::ViewControllerPtr>{root});
}

TEST_F(BridgeTest, AFrameThatFinishesLoadingGetsTheBridgeAndRenewsThePage) {
    const std::string frame = api("/__test/reply?contentType=text%2Fhtml%3Bcharset%3DUTF-8&body=" +
                                  net::percentEncode("<script>parent.document.addEventListener('WebViewJavascriptBridgeReady',"
                                                     " function () { parent.frameIos = parent.QVMZoqApp.ios();"
                                                     " parent.QVMZoqApp.jsCallNative(210, '框架标题'); });</script>"));
    const std::string page = api("/__test/reply?contentType=text%2Fhtml%3Bcharset%3DUTF-8&body=" +
                                 net::percentEncode("<title>主页</title><body><script>function addFrame() {"
                                                    " var f = document.createElement('iframe'); f.src = '" +
                                                    frame + "'; document.body.appendChild(f); }</script></body>"));
    auto host = open(page);
    // Type 207 sets canBackApp, so the reset after the frame's load can be seen.
    eval(host, "QVMZoqApp.jsCallNative(207)");
    ASSERT_TRUE(waitFor([&] { return host->canBackApp; }));
    // The frame's script listens on the parent's document, so it runs only if the ready event is
    // dispatched in the page again after the frame loads.
    eval(host, "addFrame()");
    // The frame's finished load runs the host's steps: the page's state is
    // renewed and the frame hears the bridge announce itself in the page.
    ASSERT_TRUE(waitFor([&] { return host->navigationItem()->title() == "框架标题"; }))
        << host->navigationItem()->title();
    // The renewal cleared canBackApp, and the frame read 1 from the parent's ios().
    EXPECT_FALSE(host->canBackApp);
    EXPECT_EQ(eval(host, "window.frameIos"), 1);
}

TEST_F(BridgeTest, APageAScriptOpenedOrBackAgainAsksBeforeGoingBack) {
    const std::string page =
        api("/__test/reply?contentType=text%2Fhtml%3Bcharset%3DUTF-8&body=" +
            net::percentEncode("<title>问页</title><script>window.asked = window.asked || [];"
                               "document.addEventListener('WebViewJavascriptBridgeReady', function () {"
                               " window.readies = (window.readies || 0) + 1;"
                               " QVMZoqApp.jsCallNative(208, '', function (a) { asked.push(a); return false; }); });"
                               "</script>"));
    // A page that leaves for it as soon as it has loaded: the bridge set up
    // for the first never lands in the second, which gets its own once.
    const std::string hop = api("/__test/reply?contentType=text%2Fhtml%3Bcharset%3DUTF-8&body=" +
                                net::percentEncode("<script>addEventListener('load', function () {"
                                                   " location.replace(" + json(page).dump() + "); });</script>"));
    auto host = push(hop);
    // The percent-encoded piece belongs to the asking page's own address, so a match means the hop
    // page has already replaced itself.
    ASSERT_TRUE(waitLoaded(host, "%E9%97%AE%E9%A1%B5"));
    // One back tap asks the page once (it says no), however it came.
    auto asksOnce = [&] {
        // is208 is set by the page's 208 registration; a single ready event means the listener
        // registered once.
        ASSERT_TRUE(waitFor([&] { return host->is208; }));
        EXPECT_EQ(eval(host, "window.readies"), 1);
        const size_t before = eval(host, "asked").size();
        // The first left item is the back item; tapping it asks the page through its 208 callback.
        ASSERT_TRUE(host->navigationItem()->leftBarButtonItems().front()->sendAction());
        // The host stops asking once the callback answers; the answer false keeps the asking page
        // loaded.
        ASSERT_TRUE(waitFor([&] { return !host->askingPage(); }));
        EXPECT_EQ(eval(host, "asked").size(), before + 1);
        EXPECT_EQ(eval(host, "asked").back(), "default");
        EXPECT_NE(host->webView()->currentURL().find("%E9%97%AE%E9%A1%B5"), std::string::npos) << "it said no";
    };
    asksOnce();
    // Another page clears is208; going back reloads the asking page, which must register again and
    // be asked exactly once more.
    ASSERT_TRUE(follow(host, "/m/demo/next.do"));
    EXPECT_FALSE(host->is208);
    host->webView()->goBack();
    ASSERT_TRUE(waitLoaded(host, "%E9%97%AE%E9%A1%B5"));
    asksOnce();
}
