#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/TextField.h"
#include "platform/web/UserAgent.h"
#include "shell/web/QVMHTMLViewController.h"
#include "shell/web/QVMWKWebViewController.h"
#include "tests/shell/web/WebHostFixture.h"

using harness::UIDriver;
using nlohmann::json;

class WKHostTest : public WebHostTest {
protected:
    std::shared_ptr<QVMWKWebViewController> openWK(const std::string& address) {
        auto host = QVMWKWebViewController::initWithString(address);
        nav->pushViewController(host, false);
        EXPECT_TRUE(waitFor([&] { return !host->webView->isLoading() && !host->webView->URL().empty(); }));
        runUntilIdle();
        return host;
    }

    // Runs a script in the page; its result once any panel has been answered.
    std::shared_ptr<std::optional<json>> evaluate(const std::shared_ptr<QVMWKWebViewController>& host,
                                                  const std::string& script) {
        auto out = std::make_shared<std::optional<json>>();
        host->webView->evaluateJavaScript(script, [out](const json& r, const std::optional<fnd::Error>&) { *out = r; });
        runUntilIdle();
        return out;
    }
};

TEST_F(WKHostTest, ServicePagesGetTheServiceHeaderMarkerSessionAndCookies) {
    auto session = logIn();
    auto host = openWK(api("/m/demo/index.do"));
    auto seen = requests("/m/demo/index.do");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].header("abc"), QVMWKWebViewController::kDefaultServiceHeader);
    EXPECT_EQ(std::string(QVMWKWebViewController::kDefaultServiceHeader).size(), 32u);
    EXPECT_EQ(seen[0].header("api"), "h5");
    EXPECT_EQ(seen[0].header("accessToken"), session.accessToken);
    EXPECT_EQ(seen[0].cookie("PURSE"), session.purse);
    EXPECT_EQ(seen[0].cookie("purseid"), session.purseId);
    EXPECT_EQ(seen[0].cookie("pursesign"), session.purseSign);
    EXPECT_EQ(seen[0].cookie("pursetimestamp"), session.purseTimestamp);
    EXPECT_EQ(host->title(), "禾澜通");
    EXPECT_EQ(**evaluate(host, "typeof QVMZoqApp"), "undefined") << "no bridge in this host";

    // A foreign page gets none of it.
    openWK(foreign("/m/demo/next.do"));
    seen = requests("/m/demo/next.do");
    ASSERT_EQ(seen.size(), 1u);
    for (const char* field : {"abc", "api", "accessToken", "Cookie", "purse"})
        EXPECT_EQ(seen[0].header(field), "") << field;

    // The service header is a setting.
    fnd::Settings::shared()->setString(QVMWKWebViewController::kServiceHeaderSetting, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(QVMWKWebViewController::initWithString(api("/m/x.do"))->pageRequest().headers.value("abc"),
              "0123456789abcdef0123456789abcdef");
}

TEST_F(WKHostTest, ARedirectToAnotherOriginTakesNoHeaderFields) {
    logIn();
    svc::Service& other = otherOrigin();
    const std::string page = other.baseURL() + "/__test/reply?contentType=text%2Fhtml&body=" +
                             net::percentEncode("<html><head><title>away</title></head></html>");
    auto host = openWK(redirectURL(page, 307));
    EXPECT_EQ(host->webView->URL(), page);
    EXPECT_EQ(requests("/__test/redirect").at(0).header("abc"), QVMWKWebViewController::kDefaultServiceHeader);
    const auto seen = other.state().requestLog("/__test/reply").at(0);
    for (const char* field : {"abc", "api", "accessToken", "passportId", "mobile", "purse", "purseid", "Cookie"})
        EXPECT_EQ(seen.header(field), "") << field;
}

TEST_F(WKHostTest, NoCookieFieldUnlessAllFourSessionValuesExist) {
    auto host = QVMWKWebViewController::initWithString(api("/m/demo/index.do"));
    EXPECT_FALSE(host->pageRequest().headers.has("Cookie")) << "nobody logged in";
    logIn(false); // three of the four
    EXPECT_FALSE(host->pageRequest().headers.has("Cookie"));
    EXPECT_FALSE(QVMWKWebViewController::getCookies());
    QVMUser::sharedUser()->setPursetimestamp("1700000000");
    EXPECT_TRUE(host->pageRequest().headers.has("Cookie"));
}

TEST_F(WKHostTest, UserAgentIsRegisteredWithAnAccessTokenButTheTokenNeverIs) {
    auto defaults = fnd::UserDefaults::standardUserDefaults();
    QVMWKWebViewController::initWithString(api("/m/x.do"));
    EXPECT_TRUE(defaults->objectForKey("UserAgent").is_null());
    auto session = logIn();
    QVMWKWebViewController::initWithString(api("/m/x.do"));
    EXPECT_EQ(web::userAgent(), QVMBaseWebViewController::kWebUserAgent);
    EXPECT_TRUE(defaults->objectForKey("accessToken").is_null());
}

TEST_F(WKHostTest, LoginResponseIsCancelledSilently) {
    auto host = QVMWKWebViewController::initWithString(api("/m/user/login.do?from=wk"));
    nav->pushViewController(host, false);
    ASSERT_TRUE(waitFor([&] { return requests("/m/user/login.do").size() == 1; }));
    ASSERT_TRUE(waitFor([&] { return !host->webView->isLoading(); }));
    runFor(1);
    EXPECT_EQ(host->webView->title(), "");
    EXPECT_FALSE(host->presentedViewController());
}

TEST_F(WKHostTest, ScriptPanelsShowFixedTexts) {
    auto host = openWK(api("/m/demo/index.do"));
    // The page waits while a panel is up: the user answers from a later turn.
    struct Seen {
        std::string title, message;
        size_t actions = 0;
        std::optional<ui::Color> fieldColor;
    };
    auto answer = [](std::string button, std::optional<std::string> typed, Seen* seen) {
        fnd::MainQueue::after(1.0, [button, typed, seen] {
            auto alert = UIDriver::visibleAlert();
            ASSERT_TRUE(alert);
            *seen = {alert->title(), alert->message(), alert->actions().size(), std::nullopt};
            if (typed) {
                ASSERT_EQ(alert->textFields().size(), 1u);
                seen->fieldColor = alert->textFields()[0]->textColor();
                alert->textFields()[0]->setText(*typed);
            }
            EXPECT_TRUE(UIDriver::tapAlertAction(button));
        });
    };

    Seen seen;
    answer("确定", std::nullopt, &seen);
    auto alerted = evaluate(host, "alert('账户余额 100'); 'done'");
    EXPECT_EQ(**alerted, "done");
    EXPECT_EQ(seen.title, "alert");
    EXPECT_EQ(seen.message, "JS调用alert") << "never the page's text";
    EXPECT_EQ(seen.actions, 1u);

    for (const std::string button : {"确定", "取消"}) {
        answer(button, std::nullopt, &seen);
        auto confirmed = evaluate(host, "confirm('继续?')");
        EXPECT_EQ(seen.message, "JS调用confirm");
        EXPECT_EQ(seen.actions, 2u);
        EXPECT_EQ(**confirmed, button == "确定") << button;
        runFor(1);
    }

    answer("确定", std::string("张三"), &seen);
    auto typed = evaluate(host, "prompt('姓名', '默认')");
    EXPECT_EQ(seen.title, "textinput");
    EXPECT_EQ(seen.message, "JS调用输入框");
    EXPECT_EQ(seen.fieldColor, ui::Color::redColor());
    EXPECT_EQ(**typed, "张三");
}

TEST_F(WKHostTest, PageMessagesAreIgnoredAndTheHostIsFreedWithItsScreen) {
    auto host = openWK(api("/m/demo/index.do"));
    evaluate(host, "window.webkit.messageHandlers.funId.postMessage({ share: 1 });");
    runFor(1);
    EXPECT_EQ(stack().back(), host);
    std::weak_ptr<QVMWKWebViewController> weak = host;
    host.reset();
    nav->popViewControllerAnimated(false);
    runFor(1);
    EXPECT_TRUE(weak.expired());
}

TEST_F(WKHostTest, AgreementPageShowsTheResourceTextWithOrWithoutAUser) {
    const std::string html = QVMHTMLViewController::registerAgreementHTML();
    ASSERT_NE(html.find("<title>禾澜通用户注册协议</title>"), std::string::npos);
    for (bool loggedIn : {false, true}) {
        if (loggedIn) logIn();
        auto page = std::make_shared<QVMHTMLViewController>();
        page->url = html;
        nav->pushViewController(page, false);
        ASSERT_TRUE(waitFor([&] { return page->webView && page->webView->title() == "禾澜通用户注册协议"; }));
        runUntilIdle();
        EXPECT_EQ(page->navigationItem()->title(), "注册协议");
        EXPECT_TRUE(service().state().requestLog().empty()) << "nothing goes to the network";
        nav->popViewControllerAnimated(false);
        runFor(1);
    }
}
