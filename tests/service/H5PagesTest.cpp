#include <gtest/gtest.h>

#include "platform/testing/HarvestTest.h"
#include "service/Service.h"

namespace {

// The H5 pages of the API host, in process.
class H5PagesTest : public harness::HarvestTest {
protected:
    svc::ServiceReply get(const std::string& path, const std::string& encryptId = {}) {
        svc::ServiceRequest r;
        r.method = "GET";
        r.path = path;
        if (!encryptId.empty()) r.params.emplace_back("encryptId", encryptId);
        return service_.handle(r);
    }
    static std::string title(const svc::ServiceReply& reply) {
        auto from = reply.body.find("<title>"), to = reply.body.find("</title>");
        if (from == std::string::npos || to == std::string::npos) return "(none)";
        return reply.body.substr(from + 7, to - from - 7);
    }

    svc::Service service_;
};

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
        EXPECT_EQ(reply.contentType.rfind("text/html", 0), 0u) << c.path;
        EXPECT_EQ(title(reply), c.title) << c.path;
    }
    // The path is page text, never markup.
    EXPECT_NE(get("/m/a<b>&\"c'.do").body.find("/m/a&lt;b&gt;&amp;&quot;c&#39;.do"), std::string::npos);
    EXPECT_EQ(get("/mx/page.do").status, 404);  // only "/m/" itself
    EXPECT_EQ(get("/m").status, 404);
}

} // namespace
