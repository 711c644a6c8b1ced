#include <algorithm>
#include <chrono>
#include <csignal>
#include <condition_variable>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Canvas.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/testing/PageSettle.h"
#include "platform/web/EnginePageView.h"
#include "platform/web/EngineView.h"
#include "platform/web/WebEngine.h"
#include "platform/web/WebView.h"
#include "service/Service.h"
#include "tests/platform/web/PageProcesses.h"
#include "tests/platform/web/ShownPage.h"

using harness::UIDriver;

namespace {

constexpr const char* kShop = R"(<html><head><title>购买</title>
<style>body { margin: 0; font-size: 16px; } .tall { height: 2000px; }</style></head>
<body><h3>基金甲</h3>
<label for="amount">购买金额</label><input id="amount" placeholder="请输入金额">
<input id="phone" placeholder="手机号码"><button id="buy">确认购买</button>
<p id="out"></p>
<div class="tall"></div><p>页尾</p>
<script>
var inputs = 0, clicks = 0, phoneInputs = 0;
document.getElementById('phone').addEventListener('input', function () { phoneInputs++; });
document.getElementById('amount').addEventListener('input', function () { inputs++; });
document.getElementById('buy').addEventListener('click', function () {
  clicks++;
  fetch('/m/t/order.json').then(function (r) { return r.json(); }).then(function (j) {
    document.getElementById('out').textContent = '已买 ' + document.getElementById('amount').value + ' ' + j.state;
  });
});
</script></body></html>)";

constexpr const char* kBlue = R"(<html><head><title>蓝</title></head><body style="background:#0000ff"></body></html>)";

} // namespace

// An engine page in a window's view tree, as the driver and a finger meet it.
class EnginePageViewTest : public harness::HarvestTest, protected harness::ShownPage {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        service = std::make_unique<svc::Service>();
        page("/m/t/shop.html", kShop);
        page("/m/t/blue.html", kBlue);
        service->route("GET", "/m/t/order.json", [this](const svc::ServiceRequest&) {
            std::unique_lock lock(mutex);
            ordered = true;
            released.wait(lock, [&] { return release; });
            return svc::ServiceReply::json({{"state", "成交"}});
        });
        ASSERT_TRUE(service->start());
        showPage();
    }
    void TearDown() override {
        releaseOrder();
        dropPage();
        service.reset();
        HarvestTest::TearDown();
    }

    void page(const std::string& path, const std::string& html) {
        service->route("GET", path, [html](const svc::ServiceRequest&) {
            return svc::ServiceReply::text(html, "text/html;charset=UTF-8");
        });
    }
    bool open(const std::string& path) {
        net::HTTPRequest request;
        request.url = service->plainBaseURL() + path;
        web->loadRequest(request);
        return waitFor([&] { return !web->isLoading() && web->currentURL() == request.url; });
    }
    void releaseOrder() {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
    }
    bool shows(const std::string& text) { return UIDriver::findByText(text) == view; }
    std::string inPage(const std::string& script) { return web->stringByEvaluatingJavaScriptFromString(script); }
    // Pixels of the screen in the page's frame that pass the test.
    template <class Pred>
    size_t pagePixels(Pred pred) {
        auto canvas = ui::renderToCanvas(window, 1);
        auto image = canvas->makeImage();
        size_t count = 0;
        for (int y = 64; y < 667; ++y)
            for (int x = 0; x < 375; ++x)
                if (pred(image->pixelAt(x, y))) ++count;
        return count;
    }
    static bool dark(const ui::Color& c) { return c.red() < 0.4 && c.green() < 0.4 && c.blue() < 0.4 && c.alpha() > 0.9; }
    static bool blue(const ui::Color& c) { return c.red() < 0.1 && c.green() < 0.1 && c.blue() > 0.9; }

    std::unique_ptr<svc::Service> service;
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    bool ordered = false;
};

TEST_F(EnginePageViewTest, TapAndTypeReachThePageAndSettlingWaitsForItsRequests) {
    ASSERT_TRUE(open("/m/t/shop.html"));
    UIDriver::settlePages();
    EXPECT_TRUE(shows("购买")) << "the title";
    for (const char* text : {"基金甲", "购买金额", "请输入金额", "确认购买"}) EXPECT_TRUE(shows(text)) << text;
    EXPECT_FALSE(shows("页尾")) << "below the viewport";
    EXPECT_NE(UIDriver::dumpScreen().find("\"基金甲\""), std::string::npos) << UIDriver::dumpScreen();

    // By label and by placeholder, through the page's own editing.
    ASSERT_TRUE(UIDriver::typeInto("购买金额", "10"));
    ASSERT_TRUE(UIDriver::typeInto("请输入金额", "00"));
    EXPECT_EQ(inPage("document.getElementById('amount').value"), "1000");
    EXPECT_EQ(inPage("inputs"), "4");
    EXPECT_EQ(inPage("document.activeElement.id"), "amount");
    EXPECT_FALSE(UIDriver::typeInto("没有这个", "1"));
    // A typed number leaves the dump masked, as a native field's does.
    ASSERT_TRUE(UIDriver::typeInto("手机号码", "13800138000"));
    UIDriver::settlePages();
    EXPECT_TRUE(shows("13800138000"));
    EXPECT_NE(UIDriver::dumpScreen().find("\"138****8000\""), std::string::npos) << UIDriver::dumpScreen();
    EXPECT_EQ(UIDriver::dumpScreen().find("13800138000"), std::string::npos);
    // Cleared as a user would: the page hears the deletion.
    ASSERT_TRUE(UIDriver::typeIntoPage("手机号码", "", true));
    EXPECT_EQ(inPage("document.getElementById('phone').value"), "");
    EXPECT_EQ(inPage("phoneInputs"), "12");

    // The tap starts the page's own request; settling waits for it.
    ASSERT_TRUE(UIDriver::tapText("确认购买"));
    EXPECT_EQ(inPage("clicks"), "1");
    ASSERT_TRUE(waitFor([&] {
        std::lock_guard lock(mutex);
        return ordered;
    }));
    EXPECT_EQ(web::screen::activity(*web->engineView()).pending, 1);
    // The wait has its limit.
    EXPECT_TRUE(harness::settleShownPages(0.2));
    EXPECT_FALSE(shows("已买 1000 成交"));
    releaseOrder();
    // The page's own reply, however slow the machine: settled until it shows.
    EXPECT_TRUE(waitFor([&] {
        UIDriver::settlePages();
        return shows("已买 1000 成交");
    }));
    EXPECT_EQ(web::screen::activity(*web->engineView()).pending, 0);
}

TEST_F(EnginePageViewTest, SwipeScrollsThePageAndANativeAlertInFrontTakesTheTap) {
    ASSERT_TRUE(open("/m/t/shop.html"));
    UIDriver::settlePages();
    ASSERT_EQ(UIDriver::pageToScroll(), view);

    // A finger dragged up shows what is further down.
    ui::TouchSequence finger(window);
    ASSERT_TRUE(finger.begin({180, 600}));
    for (double y = 560; y >= 200; y -= 40) finger.move({180, y});
    finger.end();
    UIDriver::settlePages();
    EXPECT_EQ(inPage("window.scrollY"), "400");
    EXPECT_EQ(inPage("clicks"), "0") << "a drag is no tap";
    ASSERT_TRUE(UIDriver::pageToScroll()->scrollPage(2000));
    UIDriver::settlePages();
    EXPECT_TRUE(shows("页尾"));
    EXPECT_FALSE(shows("基金甲"));
    UIDriver::pageToScroll()->scrollPage(-5000);
    UIDriver::settlePages();
    EXPECT_TRUE(shows("确认购买"));

    auto alert = ui::AlertController::create("提示", "请稍候", ui::AlertControllerStyle::Alert);
    alert->addAction(ui::AlertAction::create("好", ui::AlertActionStyle::Default));
    ASSERT_TRUE(root->presentViewController(alert, false));
    runFor(1);
    UIDriver::settlePages();
    EXPECT_FALSE(UIDriver::tapText("确认购买"));
    EXPECT_FALSE(UIDriver::typeInto("购买金额", "1"));
    EXPECT_EQ(inPage("clicks"), "0");
    EXPECT_EQ(inPage("document.getElementById('amount').value"), "");
}

TEST_F(EnginePageViewTest, DrawsThePagePixelsAndNothingOfAPageItLeft) {
    // Nothing fetched yet: nothing drawn.
    EXPECT_EQ(pagePixels(dark), 0u);
    ASSERT_TRUE(open("/m/t/shop.html"));
    UIDriver::settlePages();
    ASSERT_TRUE(view->hasPixels());
    EXPECT_GT(pagePixels(dark), 200u) << "the page's text";

    ASSERT_TRUE(open("/m/t/blue.html"));
    EXPECT_FALSE(view->hasPixels());
    EXPECT_EQ(pagePixels(dark), 0u) << "the last page's text";
    EXPECT_FALSE(shows("基金甲"));
    UIDriver::settlePages();
    EXPECT_GT(pagePixels(blue), 375u * 500);
    EXPECT_TRUE(shows("蓝"));

    // A change after the page's first frame: the next settle shows it, not
    // the first frame's pixels the view kept.
    inPage("document.body.style.background = '#ff0000'");
    UIDriver::settlePages();
    EXPECT_EQ(pagePixels(blue), 0u);
}

TEST_F(EnginePageViewTest, AgreementTextShowsInTheScreenTreeInReadingOrder) {
    const std::string path = fnd::Bundle::mainBundle()->pathForResource("registerAgreement", "html");
    std::ifstream in(path, std::ios::binary);
    std::stringstream html;
    html << in.rdbuf();
    ASSERT_FALSE(html.str().empty());
    web->loadHTMLString(html.str(), "");
    ASSERT_TRUE(waitFor([&] { return !web->isLoading() && !web->title().empty(); }));
    UIDriver::settlePages();
    const auto texts = UIDriver::textsOf(view);
    auto at = [&](const std::string& part) {
        return std::find_if(texts.begin(), texts.end(),
                            [&](const std::string& t) { return t.find(part) != std::string::npos; }) -
               texts.begin();
    };
    ASSERT_LT(at("一、账户"), static_cast<long>(texts.size())) << UIDriver::dumpScreen();
    EXPECT_LT(at("一、账户"), at("二、")) << "reading order";
    EXPECT_GT(pagePixels(dark), 1000u);
}

TEST_F(EnginePageViewTest, APageIsLaidOutAtItsPlacesWidthWhateverTheOrderOfItsSizing) {
    // Its first layout, before its place sized it: at the screen's width,
    // never at a size in pixels read as points (half of it at scale 2).
    ASSERT_TRUE(open("/m/t/shop.html"));
    EXPECT_EQ(inPage("String(window.innerWidth)"), "375");

    // The place's size given while the page's process cannot take it, and
    // the settle's wait for it cut short: the next settle brings the page to
    // it all the same, the whole form with it.
    const auto pids = harness::pageProcesses();
    ASSERT_EQ(pids.size(), 1u);
    const pid_t pid = *pids.begin();
    ASSERT_EQ(kill(pid, SIGSTOP), 0);
    {
        harness::PageDeadline cut(std::chrono::steady_clock::now());
        view->syncSize();
    }
    ASSERT_EQ(kill(pid, SIGCONT), 0);
    UIDriver::settlePages();
    EXPECT_EQ(inPage("window.innerWidth + 'x' + window.innerHeight"), "375x603");
    EXPECT_TRUE(shows("确认购买"));
}

TEST_F(EnginePageViewTest, APageTakesItsPlacesSizeWithoutTheDriver) {
    // Its place was shown before it loaded: the page comes at that size, and
    // follows the place's next one at its layout, with no settle asking.
    ASSERT_TRUE(open("/m/t/shop.html"));
    auto size = [&] { return inPage("window.innerWidth + 'x' + window.innerHeight"); };
    EXPECT_TRUE(waitFor([&] { return size() == "375x603"; })) << size();
    view->setFrame(ui::Rect(0, 64, 375, 500));
    EXPECT_TRUE(waitFor([&] { return size() == "375x500"; })) << size();
}
