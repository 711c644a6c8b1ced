#include "Tool/Category/NSMutableDictionary/NSMutableDictionary+Extern.h"
#include "core/network/QVMHandler.h"
#include "tests/core/network/ClientFixture.h"

using nlohmann::json;

namespace {

struct Token {
    long retcode = 0;
    std::optional<std::string> name, token;
    int calls = 0;
};

} // namespace

class QVMHandlerTest : public ClientTest {
protected:
    Token fetchToken() {
        auto out = std::make_shared<Token>();
        QVMHandler::refreshDataToken([out](long retcode, const std::optional<std::string>& name,
                                           const std::optional<std::string>& token) {
            out->retcode = retcode;
            out->name = name;
            out->token = token;
            ++out->calls;
        });
        EXPECT_TRUE(waitFor([out] { return out->calls > 0; }));
        return *out;
    }
};

TEST_F(QVMHandlerTest, FormTokenIsSentWithTheForm) {
    logIn();
    Token t = fetchToken();
    EXPECT_EQ(t.retcode, 0);
    ASSERT_TRUE(t.name && t.token);

    json form = json::object();
    ext::setMutableValue(form, std::string(R"({"retcode":0})"), "body");
    ext::setMutableValue(form, std::optional<std::string>(), "mobileno");
    QVMHandler::addFormToken(form, t.name, t.token);
    Result r = post("/mapi/test/reply", form);
    EXPECT_FALSE(r.error.has_value());
    auto sent = requests("/mapi/test/reply");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].param("wqz.token.name"), *t.name);
    EXPECT_EQ(sent[0].param("wqz.token"), *t.token);
    EXPECT_FALSE(sent[0].hasParam("mobileno"));
    // The pair is the one the service issued, and it is good once.
    EXPECT_TRUE(service().state().consumeFormToken(*t.name, *t.token));
    EXPECT_FALSE(service().state().consumeFormToken(*t.name, *t.token));
    EXPECT_EQ(allLogs().find(*t.token), std::string::npos);
}

TEST_F(QVMHandlerTest, FormTokenFailures) {
    // A refusal: its code, no token.
    service().state().forceEnvelopeCode(QVMHandler::kFormTokenPath, 1005, 1, "请求过于频繁");
    Token refused = fetchToken();
    EXPECT_EQ(refused.retcode, 1005);
    EXPECT_FALSE(refused.name || refused.token);

    // No reply at all is a failed step, never a token of code 0.
    service().state().forceHTTPStatus(QVMHandler::kFormTokenPath, 503, 1);
    Token down = fetchToken();
    EXPECT_EQ(down.retcode, -1011);
    EXPECT_FALSE(down.token);

    logIn();
    service().state().forceEnvelopeCode(QVMHandler::kFormTokenPath, -402, 4);
    Token spent = fetchToken();
    EXPECT_NE(spent.retcode, 0);
    EXPECT_FALSE(spent.token);

    // A page that is not JSON, served with 200, is no token either.
    service().route("POST", QVMHandler::kFormTokenPath, [](const svc::ServiceRequest&) {
        return svc::ServiceReply::text("<html><title>维护中</title></html>", "text/html;charset=UTF-8");
    });
    Token page = fetchToken();
    EXPECT_EQ(page.retcode, QVMNetworkClient::kNoResultCode);
    EXPECT_FALSE(page.name || page.token);
}

TEST_F(QVMHandlerTest, HandlersAreClientsThatSendThroughTheSharedOne) {
    auto handler = std::make_shared<QVMHandler>();
    int loaded = 0;
    handler->setLoadFinishedBlock([&loaded](const json& a, const json& b) { loaded += a.is_null() && b.is_null(); });
    handler->loadFinishedBlock()(nullptr, nullptr);
    EXPECT_EQ(loaded, 1);
    EXPECT_NE(std::static_pointer_cast<QVMNetworkClient>(handler), QVMNetworkClient::sharedClient());

    // A handler that no shared pointer owns still gets its reply, through the shared client.
    QVMHandler onStack;
    auto out = std::make_shared<Result>();
    onStack.POST(QVMConfig::apiURL("/mapi/test/reply"), {{"body", R"({"retcode":0})"}}, collect(out));
    ASSERT_TRUE(waitAll({out}));
    EXPECT_FALSE(out->error.has_value());
}

TEST(NSMutableDictionaryExternTest, NilLeavesTheDictionaryAsItWas) {
    json d;
    ext::setMutableValue(d, std::string("1"), "a");
    ext::setMutableValue(d, std::optional<std::string>(), "a");
    ext::setMutableValue(d, static_cast<const char*>(nullptr), "b");
    ext::setMutableValue(d, json(), "c");
    ext::setMutableValue(d, 10485760, "sizeMax");
    ext::setMutableValue(d, true, "flag");
    EXPECT_EQ(d, json({{"a", "1"}, {"sizeMax", 10485760}, {"flag", true}}));
    json list = json::array();
    ext::setMutableValue(list, std::string("x"), "a");
    EXPECT_EQ(list, json::array());
}

class QVMConfigTest : public harness::HarvestTest {};

TEST_F(QVMConfigTest, BasesComeFromTheSettings) {
    auto settings = fnd::Settings::shared();
    EXPECT_EQ(QVMConfig::apiURL("/mapi/user/userInfoOverview"), "/mapi/user/userInfoOverview");
    settings->setString(QVMConfig::kAPIBaseKey, "https://api.example.test/");
    settings->setString(QVMConfig::kStaticBaseKey, "https://static.example.test/zoq");
    EXPECT_EQ(QVMConfig::apiURL("/mapi/user/userInfoOverview"), "https://api.example.test/mapi/user/userInfoOverview");
    EXPECT_EQ(QVMConfig::staticURL("/static/app/update/zoq_ios_update.json"),
              "https://static.example.test/zoq/static/app/update/zoq_ios_update.json");
    // Script packages live under the static base unless set apart.
    EXPECT_EQ(QVMConfig::scriptPackageBase(), "https://static.example.test/zoq");
    settings->setString(QVMConfig::kScriptPackageBaseKey, "https://cdn.example.test");
    EXPECT_EQ(QVMConfig::scriptPackageBase(), "https://cdn.example.test");
}
