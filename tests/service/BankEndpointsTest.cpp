/*
 * Exercises the bank-card endpoints through DispatchTest's in-process dispatcher, which fills in a
 * loopback remote address. The tests cover listing the demo user's cards, listing banks and
 * regions, looking up a card number's region, sending a verification code and binding a card with
 * it, and serving the bank configuration with its logos and agreement page. SetUp creates one
 * session for the demo user, and the local post attaches it unless told not to. Each bind call
 * adds the bind fields and a newly issued form token. The overview's card count is read before and
 * after a bind to show that binding changes it.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/service/DispatchFixture.h"

namespace {

using nlohmann::json;

const std::string kDemoUserId = "20160001";
// Sixteen digits ending in 7890; tests check that tail after binding and that its region is 上海市.
const std::string kNewCard = "9901701234567890";

// The bank-card endpoints and the overview's card count, through the dispatcher.
class BankEndpointsTest : public DispatchTest {
protected:
    void SetUp() override {
        DispatchTest::SetUp();
        session_ = session(kDemoUserId);
    }
    // With the demo user's session unless told otherwise.
    json post(const std::string& path, Pairs params = {}, bool withSession = true) {
        return DispatchTest::post(path, std::move(params), withSession ? session_ : Pairs{});
    }
    // sendVerification takes these same fields, so bind checks the code against the mobile number
    // the code was sent to.
    Pairs card(const std::string& number = kNewCard) {
        return {{"channelid", "9013"}, {"depositaccount", number}, {"mobileno", "13800138000"}};
    }
    int bind(const std::string& code, const std::string& number = kNewCard) {
        Pairs params = card(number);
        params.insert(params.end(), {{"validcode", code}, {"depositcity", "上海市"}, {"cccode", "ZOQ_APP_IOS"}});
        // The parameter named code hides the inherited static code(), so the call is qualified; it
        // reads resultCode or retcode, whichever the reply uses.
        return BankEndpointsTest::code(post("/ucenter/bank/addBankRs", withFormToken(std::move(params))));
    }
    // With all set to "1" closed cards are listed too; "0" leaves out the one with channelstatus
    // 0.
    json myCards(const std::string& all = "1") { return post("/mapi/bank/mybanklist", {{"all", all}})["data"]["list"]; }
    int cardAmount() { return post("/mapi/user/userInfoOverview")["data"]["cardamount"]; }

    Pairs session_;
};

TEST_F(BankEndpointsTest, TheDemoUserHasTwoCardsOneOfThemClosed) {
    auto cards = myCards();
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(cards[0]["tailno"], "3445");
    EXPECT_EQ(cards[0]["channelstatus"], 1);
    EXPECT_EQ(cards[0]["singlelimitdesc"], "单笔5万");
    EXPECT_EQ(cards[1]["tailno"], "0768");
    EXPECT_EQ(cards[1]["channelstatus"], 0);
    for (const char* key : {"sname", "daylimitdesc", "monthlimitdesc", "channelid", "paytype", "channelno"})
        EXPECT_TRUE(cards[1].contains(key)) << key;
    // Without "all" only the open ones; without a session nothing.
    EXPECT_EQ(myCards("0").size(), 1u);
    EXPECT_EQ(code(post("/mapi/bank/mybanklist", {{"all", "1"}}, false)), -401);
}

TEST_F(BankEndpointsTest, BanksRegionsAndTheRegionOfACardNumber) {
    auto banks = post("/mapi/bank/banklist", {}, false)["data"]["quick"];
    ASSERT_EQ(banks.size(), 4u);
    EXPECT_EQ(banks[3]["channelid"], 9001);
    auto regions = post("/mapi/bank/regionlist", {{"channelid", "9013"}}, false)["data"]["list"];
    ASSERT_FALSE(regions.empty());
    EXPECT_EQ(regions[1]["children"][0]["value"], regions[1]["children"][0]["text"]);
    EXPECT_TRUE(post("/mapi/bank/regionlist", {{"channelid", "1"}}, false)["data"]["list"].empty());

    auto region = [&](const std::string& number) {
        return post("/ucenter/bank/getBankcardOwnership", {{"depositaccount", number}}, false);
    };
    EXPECT_EQ(region(kNewCard)["data"]["regionname"], "上海市");
    // A 15-digit number still resolves, while the 14-digit one below gets a nonzero code.
    EXPECT_EQ(region("999999999999999")["data"]["regionname"], "北京市");
    EXPECT_NE(code(region("99017012345678")), 0);  // 14 digits
}

TEST_F(BankEndpointsTest, ACardIsBoundWithTheCodeSentForItOnce) {
    // 2005 before sendVerification has been called at all.
    EXPECT_EQ(bind("123456"), 2005);  // no code sent yet
    EXPECT_EQ(code(post("/ucenter/bank/sendVerification", card())), 0);
    EXPECT_EQ(state().lastSMSCode("13800138000"), "123456");
    // Still 2005, and the code stays unspent: the correct code succeeds two lines later.
    EXPECT_EQ(bind("654321"), 2005);  // a wrong code spends nothing
    EXPECT_EQ(cardAmount(), 2);
    EXPECT_EQ(bind("123456"), 0);
    EXPECT_EQ(cardAmount(), 3);
    auto cards = myCards();
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(cards[2]["tailno"], "7890");
    EXPECT_EQ(cards[2]["sname"], "黄河银行");
    EXPECT_EQ(cards[2]["channelstatus"], 1);
    // The code is spent, and a bound card is not bound again.
    EXPECT_EQ(bind("123456"), 2023);
    post("/ucenter/bank/sendVerification", card());
    EXPECT_EQ(bind("123456"), 2023);
    // An unknown channelid is refused with 2022 before any code is sent.
    EXPECT_EQ(code(post("/ucenter/bank/sendVerification", {{"channelid", "1234"}, {"depositaccount", kNewCard},
                                                            {"mobileno", "13800138000"}})),
              2022);
}

TEST_F(BankEndpointsTest, TheBankConfigurationPointsAtLogosOnTheServiceItself) {
    auto reply = raw("GET", "/zoq/static/app/bankConfig/bankConfig.json");
    auto config = json::parse(reply.body);
    EXPECT_EQ(config["resultCode"], 0);
    ASSERT_EQ(config["data"].size(), 3u);
    std::vector<std::string> types;
    for (const auto& entry : config["data"]) {
        const std::string icon = entry["iconName"];
        // rfind with position 0 only matches at the start, so this checks the icon URL begins with
        // the service's own base URL.
        EXPECT_EQ(icon.rfind(service_->baseURL() + "/zoq/static/app/bankConfig/logo_", 0), 0u) << icon;
        EXPECT_NE(entry["channelNo"], "SHJB");  // one bank has no entry
        types.push_back(entry["colorType"]);
    }
    EXPECT_EQ(types, (std::vector<std::string>{"green", "red", "purple"}));
    EXPECT_EQ(raw("GET", "/zoq/static/app/bankConfig/logo_cj.png").contentType, "image/png");
    EXPECT_NE(raw("GET", "/m/bank/xy/spdb.do").body.find("<title>黄河银行快捷支付业务服务协议</title>"), std::string::npos);
}

} // namespace
