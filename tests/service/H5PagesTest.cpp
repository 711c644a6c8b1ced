/*
 * Drives the service's mobile HTML pages in process: each test builds a ServiceRequest, passes it
 * to Service::handle and checks the reply's status, content type, headers, <title> and body text.
 * The fixture's sessionFields opens a new session for user 20160001 in the service's own state and
 * returns its accessToken and purse as request headers, so pages that need a login render the
 * user's figures; without them the same pages show the login prompt. The advert test reads links
 * out of the queryAdvert JSON and feeds each link's path and first parameter back into handle,
 * checking that the page it opens has the product's title.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/net/URLParts.h"
#include "platform/testing/HarvestTest.h"
#include "service/Service.h"

namespace {

// The H5 pages of the API host, in process.
class H5PagesTest : public harness::HarvestTest {
protected:
    // Every request is a GET. Caller params and headers are moved in, and encryptId is appended
    // after them only when non-empty, so pages called with "" see no encryptId at all.
    svc::ServiceReply get(const std::string& path, const std::string& encryptId = {},
                          svc::ServiceRequest::Pairs params = {}, svc::ServiceRequest::Pairs headers = {}) {
        svc::ServiceRequest r;
        r.method = "GET";
        r.path = path;
        r.params = std::move(params);
        r.headers = std::move(headers);
        // For example get("/m/tpk/contract/detail.do", "unknown") sends params [("encryptId",
        // "unknown")], which the detail page answers with its generic title.
        if (!encryptId.empty()) r.params.emplace_back("encryptId", encryptId);
        return service_.handle(r);
    }
    // A plain substring search over the whole body, so it also matches text inside tags and
    // attribute values such as href.
    static bool shows(const svc::ServiceReply& reply, const std::string& text) {
        return reply.body.find(text) != std::string::npos;
    }
    // The session fields of a new login of the demo user, as the page host sends them.
    svc::ServiceRequest::Pairs sessionFields() {
        // Each call creates a fresh session, so a loop that calls this per case logs the user in
        // once per iteration.
        svc::Session& s = service_.state().createSession("20160001");
        return {{"accessToken", s.accessToken}, {"purse", s.purse}};
    }
    static std::string title(const svc::ServiceReply& reply) {
        auto from = reply.body.find("<title>"), to = reply.body.find("</title>");
        if (from == std::string::npos || to == std::string::npos) return "(none)";
        // Skips the 7 characters of "<title>" and returns what lies before the first "</title>".
        // For "<title>登录</title>", from is 0 and to is 9, so it returns substr(7, 2). A page with
        // either tag missing gives "(none)", which no case expects.
        return reply.body.substr(from + 7, to - from - 7);
    }

    // Default-constructed for each test, because gtest builds a new fixture per TEST_F, so no
    // state carries over between tests.
    svc::Service service_;
};

// Known encryptIds and fund codes map to their product names, while unknown ones ("unknown", fund
// 999999) fall back to a generic page title and still answer 200. Paths without a page of their
// own get the platform title.
TEST_F(H5PagesTest, EveryPageUnderMHasAChineseTitleAndADetailPageItsProductsName) {
    struct Case {
        std::string path, encryptId, title;
    } cases[] = {
        {"/m/tpk/contract/detail.do", "Q1ZN+dHBr/MDAx=", "恒岚计·企融101期"},
        {"/m/tpk/contract/detail.do", "TmV3YmllMDAx+/=", "恒岚计·新手专享1期"},
        {"/m/tpk/contract/detail.do", "unknown", "产品详情"},
        {"/m/smv/product_detail.do", "", "周汐计·七日盈"},
        {"/m/archives/fund/000012", "", "远川成长股票L"},
        {"/m/archives/fund/999999", "", "基金档案"},
        {"/m/tpk/pay/contract_pay.do", "x", "产品购买"},
        {"/m/fund/t0fund.do", "", "T+0优选基金"},
        {"/m/a<b>&\"c'.do", "", "禾澜通"},
        {"/m/user/login.do", "", "登录"},  // pages of their own keep them
        {"/m/demo/index.do", "", "禾澜通"},
    };
    for (const auto& c : cases) {
        auto reply = get(c.path, c.encryptId);
        EXPECT_EQ(reply.status, 200) << c.path;
        // rfind with position 0 is a starts-with test, so a content type such as "text/html;
        // charset=utf-8" passes.
        EXPECT_EQ(reply.contentType.rfind("text/html", 0), 0u) << c.path;
        EXPECT_EQ(title(reply), c.title) << c.path;
    }
    // The path is page text, never markup.
    EXPECT_NE(get("/m/a<b>&\"c'.do").body.find("/m/a&lt;b&gt;&amp;&quot;c&#39;.do"), std::string::npos);
    EXPECT_EQ(get("/mx/page.do").status, 404);  // only "/m/" itself
    // Without the trailing slash the path is not under "/m/", so it gets 404 like "/mx/".
    EXPECT_EQ(get("/m").status, 404);
}

// No page is read as another type, and only pages of the stand-in's own origin
// may frame one; the pages that carry a form keep their stricter rules.
TEST_F(H5PagesTest, EveryHTMLPageRefusesSniffingAndFramesOfOtherSites) {
    // Returns the first header whose name matches exactly, including case, and "(none)" when it is
    // absent, which keeps a missing header apart from an empty one.
    auto header = [](const svc::ServiceReply& reply, const std::string& name) {
        for (const auto& [k, v] : reply.headers)
            if (k == name) return v;
        return std::string("(none)");
    };
    // Each case pairs its CSP frame-ancestors value with the matching X-Frame-Options value:
    // 'self' with SAMEORIGIN, and 'none' with DENY.
    struct Case {
        std::string path;
        svc::ServiceRequest::Pairs params;
        std::string frames, xFrame;
    } cases[] = {
        {"/m/user/login.do", {}, "frame-ancestors 'self'", "SAMEORIGIN"},
        {"/m/user/cert.do", {}, "frame-ancestors 'self'", "SAMEORIGIN"},
        {"/m/demo/index.do", {}, "frame-ancestors 'self'", "SAMEORIGIN"},
        {"/m/demo/cookie.do", {}, "frame-ancestors 'self'", "SAMEORIGIN"},
        {"/m/bank/xy/cmb.do", {}, "frame-ancestors 'self'", "SAMEORIGIN"},
        {"/m/help/about.do", {}, "frame-ancestors 'none'", "DENY"},
        {"/m/notice/detail.do", {{"id", "1012"}}, "frame-ancestors 'none'", "DENY"},
        {"/m/tpk/pay/contract_pay.do", {{"encryptId", "Q1ZN+dHBr/MDAx="}}, "frame-ancestors 'none'", "DENY"},
    };
    for (const auto& c : cases) {
        // Session headers go with every case so that pages behind a login render as for a
        // logged-in user. ASSERT on the content type stops the test at the first non-HTML reply,
        // before its headers are read.
        const auto reply = get(c.path, {}, c.params, sessionFields());
        ASSERT_EQ(reply.contentType.rfind("text/html", 0), 0u) << c.path;
        EXPECT_EQ(header(reply, "X-Content-Type-Options"), "nosniff") << c.path;
        EXPECT_EQ(header(reply, "Content-Security-Policy"), c.frames) << c.path;
        EXPECT_EQ(header(reply, "X-Frame-Options"), c.xFrame) << c.path;
    }
    // Other replies are what they are.
    EXPECT_EQ(header(get("/zoq/static/test/hello.json"), "X-Frame-Options"), "(none)");
}

// The expected texts pin the formatted figures and links. In the buy link the encryptId's '+', '/'
// and '=' appear percent-encoded, and in the fund link the '&' between parameters appears as
// "&amp;".
TEST_F(H5PagesTest, ReadingPagesShowTheirContentAsMobilePages) {
    struct Case {
        std::string path;
        svc::ServiceRequest::Pairs params;
        std::string title;
        std::vector<std::string> texts;
    } cases[] = {
        {"/m/tpk/contract/detail.do", {{"encryptId", "Q1ZN+dHBr/MDAx="}}, "恒岚计·企融101期",
         {"7.20%", "60天", "120,000.00元", "到期一次还本付息",
          "href=\"/m/tpk/pay/contract_pay.do?encryptId=Q1ZN%2BdHBr%2FMDAx%3D\">立即购买"}},
        {"/m/tpk/contract/detail.do", {{"encryptId", "UVZNdHBr007"}}, "恒岚计·企融107期", {"disabled>计息中"}},
        {"/m/tpk/contract/detail.do", {{"encryptId", "TmV3YmllMDAx+/="}}, "恒岚计·新手专享1期", {"仅限新手", "50,000.00元"}},
        {"/m/archives/fund/000006", {}, "星湖成长股票F",
         {"36.86%", "近一周", "0.15%", "fund_pay.do?fundcode=000006&amp;__fundBuyBackUrl__=app_licai_fund\">立即申购"}},
        {"/m/archives/fund/000012", {}, "远川成长股票L", {"disabled>暂停申购"}},
        {"/m/smv/product_detail.do", {}, "周汐计·七日盈", {"4.5%", "7天"}},
        {"/m/notice/detail.do", {{"id", "1012"}}, "公告详情", {"禾澜通平台服务协议更新公告", "详情请见公告页面"}},
        {"/m/notice/detail.do", {{"id", "999"}}, "公告详情", {"公告不存在"}},
        {"/m/act/invite.html", {}, "邀请好友", {"邀请好友注册，双方各得加息券", "活动规则", "登录后获得您的专属邀请码"}},
        {"/m/act/share.html", {{"code", "HL20160001"}}, "禾澜通 · 一起来理财", {"HL20160001", "立即注册"}},
        {"/m/account/helpcenter.do", {}, "帮助中心", {"/m/account/helpcenter.do"}},
    };
    for (const auto& c : cases) {
        auto reply = get(c.path, {}, c.params);
        EXPECT_EQ(reply.status, 200) << c.path;
        EXPECT_EQ(title(reply), c.title) << c.path;
        // Every reading page must carry a viewport meta tag, which is what the test takes to mark
        // a mobile page.
        EXPECT_TRUE(shows(reply, "name=\"viewport\"")) << c.path;
        for (const auto& text : c.texts) EXPECT_TRUE(shows(reply, text)) << c.path << ": " << text;
    }
    // With the session: the user's own invitation code and the share through the bridge (204, and 211's item).
    auto invite = get("/m/act/invite.html", {}, {}, sessionFields());
    // Without a session the invite page shows the login hint from the case table. With one it
    // shows the demo user's own code.
    EXPECT_TRUE(shows(invite, "HL20160001"));
    EXPECT_TRUE(shows(invite, "立即邀请"));
    EXPECT_TRUE(shows(invite, "jsCallNative(204"));
    EXPECT_TRUE(shows(invite, "jsCallNative(211"));
}

TEST_F(H5PagesTest, AccountPagesShowTheFiguresOfTheMineTab) {
    // One session serves all cases, and each page is requested twice: once with these headers and
    // once without.
    const auto fields = sessionFields();
    struct Case {
        std::string path, title, figure;
    } cases[] = {
        {"/m/fjq/mywallet.do", "我的钱包", "3,000.00"},
        {"/m/tpk/account/account.do", "恒岚计资产", "21,789.12"},
        {"/m/fjq/myfund.do", "我的基金", "20,000.00"},
        {"/m/smv/account/smvaccount.do", "周汐计资产", "10,000.00"},
        {"/m/fintech/account/fintech_account.do", "智能投资账户", "2,000.00"},
    };
    for (const auto& c : cases) {
        auto reply = get(c.path, {}, {}, fields);
        EXPECT_EQ(title(reply), c.title) << c.path;
        // Wrapping the figure in ">" and "</div>" requires it to be a div's whole text, not a
        // substring of some longer number.
        EXPECT_TRUE(shows(reply, ">" + c.figure + "</div>")) << c.path;
        // The same path with no session headers must show the login prompt instead of the figures.
        EXPECT_TRUE(shows(get(c.path), "请先登录")) << c.path;
    }
    EXPECT_TRUE(shows(get("/m/fjq/mywallet.do", {}, {}, fields), "href=\"/m/fjq/recharge.do\">充值"));
}

TEST_F(H5PagesTest, EveryAdvertAndBannerOfTheFixturesLeadsToThePageItNames) {
    // Each picture names a product: its link opens that product's page.
    const struct {
        const char* position;
        size_t index;
        const char* title;
    } adverts[] = {
        {"yxgl_advertinfo_tpk_app_ios_hdy", 0, "恒岚计·新手专享1期"},  // the launch advert
        {"app_qdtcgg_new", 0, "恒岚计·新手专享1期"},                  // pop-overs: a new install,
        {"app_qdtcgg_old", 0, "周汐计·七日盈"},                       // later starts
        {"yxgl_advertinfo_tpk_app_banner", 0, "恒岚计·新手专享1期"},
        {"yxgl_advertinfo_tpk_app_banner", 1, "周汐计·七日盈"},
        {"ycgl_zhgg", 0, "我的钱包"},  // the mine tab's: 沐泉匣, the wallet
    };
    // Links are absolute, so the service's base URL is stripped off to get the path that handle
    // expects.
    const std::string origin = service_.baseURL();
    for (const auto& a : adverts) {
        svc::ServiceRequest query;
        query.method = "POST";
        query.path = "/mapi/tpk/appAdvert/queryAdvert";
        query.params = {{"parentcode", a.position}};
        const auto list = nlohmann::json::parse(service_.handle(query).body)["data"]["list"];
        ASSERT_GT(list.size(), a.index) << a.position;
        const std::string link = list[a.index].value("piclink", "");
        // ASSERT because the substr below relies on the link starting with origin + "/m/".
        ASSERT_EQ(link.rfind(origin + "/m/", 0), 0u) << a.position << " " << link;
        const std::string target = link.substr(origin.size());
        svc::ServiceRequest page;
        page.method = "GET";
        // The path runs up to the first '?'. Only the first query parameter is turned into params:
        // its name is split at the first '=' and its value is percent-decoded, so an encoded "%2B"
        // in the link reaches the page as '+'.
        page.path = target.substr(0, target.find('?'));
        if (auto q = target.find('?'); q != std::string::npos) {
            page.query = target.substr(q + 1);
            const auto eq = page.query.find('=');
            page.params = {{page.query.substr(0, eq), net::percentDecode(page.query.substr(eq + 1))}};
        }
        // A fresh session per advert lets the wallet link of the mine tab render its logged-in
        // page.
        page.headers = sessionFields();
        const auto reply = service_.handle(page);
        EXPECT_EQ(title(reply), a.title) << a.position << " " << link;
        // The title must also appear somewhere in the body, as well as inside <title>.
        EXPECT_TRUE(shows(reply, a.title)) << link;
    }
}

} // namespace
