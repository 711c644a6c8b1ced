#include <gtest/gtest.h>

#include "platform/testing/HarvestTest.h"
#include "service/Service.h"

namespace {

// The H5 pages of the API host, in process.
class H5PagesTest : public harness::HarvestTest {
protected:
    svc::ServiceReply get(const std::string& path, const std::string& query = {}) {
        svc::ServiceRequest r;
        r.method = "GET";
        r.path = path;
        r.query = query;
        return service_.handle(r);
    }
    static std::string title(const svc::ServiceReply& reply) {
        auto from = reply.body.find("<title>"), to = reply.body.find("</title>");
        if (from == std::string::npos || to == std::string::npos) return "(none)";
        return reply.body.substr(from + 7, to - from - 7);
    }

    svc::Service service_;
};

TEST_F(H5PagesTest, AnyOtherPageUnderMIsTitledByItsPath) {
    struct Case {
        std::string path, query, title;
    } cases[] = {
        {"/m/tpk/contract/detail.do", "encryptId=a%2Bb", "/m/tpk/contract/detail.do"},
        {"/m/tpk/pay/contract_pay.do", "encryptId=x", "/m/tpk/pay/contract_pay.do"},
        {"/m/a<b>&\"c'.do", "", "/m/a&lt;b&gt;&amp;&quot;c&#39;.do"},  // page text, never markup
        {"/m/user/login.do", "", "登录"},                                // pages of their own keep them
        {"/m/demo/index.do", "", "禾澜通"},
    };
    for (const auto& c : cases) {
        auto reply = get(c.path, c.query);
        EXPECT_EQ(reply.status, 200) << c.path;
        EXPECT_EQ(reply.contentType.rfind("text/html", 0), 0u) << c.path;
        EXPECT_EQ(title(reply), c.title) << c.path;
    }
    EXPECT_EQ(get("/mx/page.do").status, 404);  // only "/m/" itself
    EXPECT_EQ(get("/m").status, 404);
}

} // namespace
