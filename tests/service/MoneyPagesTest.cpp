/*
 * Tests the H5 money pages end to end: the pay pages of term products and funds, recharge,
 * withdrawal, the risk test and the account pages. They use the H5PageClientTest helpers: login
 * yields session fields, open and reload load a page with them, submit posts a page's token with
 * an amount, password and card, listed and assets read the product list and the user's figures,
 * and state() reaches the service state directly. A page view issues a signed submit token and an
 * H5SESSION cookie, and a submit needs both. Across the cases the tests check that a token books
 * at most once and that a refusal changes no quota or assets. They also check that wrong trade
 * passwords lock trading across pages and logins, and that bookings, locks and levels outlive a
 * restart on the same data folder. Time moves only through runFor, so expiries are set by exact
 * offsets.
 */
#include <algorithm>
#include <regex>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/foundation/Sqlite.h"
#include "tests/service/H5PageClient.h"

namespace {

using nlohmann::json;

// The product most tests buy. Each booking lowers listed(kTermId)["surplusMoney"] by its amount:
// buying 5000 and then 1000 leaves "114000.00".
constexpr const char* kTermId = "Q1ZN+dHBr/MDAx=";  // 恒岚计·企融101期, 120,000 left
// Submit paths of the fund pay, recharge and withdraw pages, each used with the token of its own
// page.
constexpr const char* kFundSubmit = "/m/fjq/pay/submit.do";
constexpr const char* kRechargeSubmit = "/m/fjq/recharge/submit.do";
constexpr const char* kWithdrawSubmit = "/m/fjq/withdraw/submit.do";

// Adds nothing to H5PageClientTest; each test starts from the fixture's user and products.
class MoneyPagesTest : public H5PageClientTest {};

TEST_F(MoneyPagesTest, ThePayPageShowsTheProductTheOpenCardsAndTheFormUnderACookieOfItsOwn) {
    const auto fields = login();
    Reply page = open(kTermPay, fields);
    ASSERT_EQ(page.status, 200);
    EXPECT_EQ(page.title(), "产品购买");
    // The product's name, rate, term and remaining quota with thousands separators, the two form
    // fields, the button and the open card by bank and last four digits.
    for (const char* text : {"name=\"viewport\"", "恒岚计·企融101期", "7.20%", "60天", "120,000.00元", "placeholder=\"购买金额\"",
                             "placeholder=\"交易密码\"", ">确认购买</button>", "长江银行（尾号3445）"})
        EXPECT_TRUE(page.shows(text)) << text;
    // The closed channel cannot pay; a full card number never shows.
    EXPECT_FALSE(page.shows("黄河银行"));
    // The card is shown only by its tail, 3445.
    EXPECT_FALSE(page.shows("9902200200112233445"));
    // Signed, not stored: longer than a bare nonce, and nothing of the login in it.
    EXPECT_GT(page.token().size(), 64u);
    // rfind with position 0 is a prefix test. The cookie must be the first Set-Cookie value, named
    // H5SESSION.
    const std::string cookie = page.headers.value("Set-Cookie");
    EXPECT_EQ(cookie.rfind("H5SESSION=", 0), 0u) << cookie;
    for (const char* attribute : {"HttpOnly", "Secure", "SameSite=Strict", "Path=/"})
        EXPECT_NE(cookie.find(attribute), std::string::npos) << attribute;
    EXPECT_EQ(cookie.find("Domain"), std::string::npos);  // the API host alone

    // Without the session fields (and no cookie yet) the page asks for a login and issues nothing.
    net::CookieStore::shared()->deleteAllCookies();
    // No cookie and empty fields, so there is no session to read and nothing to issue: no token
    // and no Set-Cookie.
    Reply anonymous = open(kTermPay, {});
    EXPECT_TRUE(anonymous.shows("请先登录"));
    EXPECT_TRUE(anonymous.shows("/m/user/login.do"));
    EXPECT_TRUE(anonymous.token().empty());
    EXPECT_TRUE(anonymous.headers.value("Set-Cookie").empty());
    // An uncertified user is sent to the real-name page first.
    Reply newbie = open(kTermPay, login("newbie"));
    EXPECT_TRUE(newbie.shows("请先完成实名认证"));
    EXPECT_TRUE(newbie.token().empty());
    // The first user's token still gets 3007 after the newbie's page load, but -401 once the store
    // is emptied below. The answer depends on the cookie held, not on the token alone.
    EXPECT_EQ(submit(kTermSubmit, page.token(), "1000").code(), 3007);
    // A submit without the page's cookie is refused.
    net::CookieStore::shared()->deleteAllCookies();
    EXPECT_EQ(submit(kTermSubmit, page.token(), "1000").code(), -401);
}

TEST_F(MoneyPagesTest, BadAmountsBuyNothingAndAGoodOneBooksQuotaHoldingAndAssetsOnce) {
    const auto fields = login();
    const json before = assets(fields);
    const std::string token = open(kTermPay, fields).token();
    // Each refused amount with its retcode and message. 3005 marks a malformed or out-of-range
    // amount, 3001 one over the remaining quota.
    struct Case {
        const char* amount;
        int code;
        const char* message;
    } cases[] = {
        {"", 3005, "请输入购买金额"},
        {"abc", 3005, "购买金额只能填写数字"},
        {"1000元", 3005, "购买金额只能填写数字"},
        {"１０００", 3005, "购买金额只能填写数字"},
        {"1e4", 3005, "购买金额只能填写数字"},
        {"-1000", 3005, "购买金额必须大于0"},
        {"0", 3005, "购买金额必须大于0"},
        {"1000.5", 3005, "购买金额须为整数"},
        {"1000.005", 3005, "购买金额须为整数"},
        {"999", 3005, "购买金额不能低于1,000.00元"},
        {"120001", 3001, "超过剩余额度，最多可购买120,000.00元"},
        {"99999999999999999999", 3005, "购买金额超出上限"},
    };
    // Every case uses the same token; the refusals leave it unspent, as the step after the loop
    // relies on.
    for (const auto& c : cases) {
        Reply r = submit(kTermSubmit, token, c.amount);
        EXPECT_EQ(r.code(), c.code) << c.amount;
        EXPECT_EQ(r.message(), c.message) << c.amount;
    }
    // None of the twelve refusals touched the quota or the user's figures.
    EXPECT_EQ(listed(kTermId)["surplusMoney"], "120000.00");
    EXPECT_EQ(assets(fields), before);

    // A refusal keeps the page view's token: the corrected amount goes through.
    Reply bought = submit(kTermSubmit, token, " 5000 ");
    // data.next is the result page of the order; the same path comes back on a replayed submit
    // below.
    ASSERT_EQ(bought.code(), 0) << bought.body;
    const std::string next = bought.json()["data"]["next"];
    Reply result = send("GET", next);
    EXPECT_EQ(result.title(), "购买成功");
    for (const char* text : {"恒岚计·企融101期", "5,000.00元", "尾号3445", "toNative('licai_tpk')", "返回产品列表"})
        EXPECT_TRUE(result.shows(text)) << text;
    // 120000 - 5000.
    EXPECT_EQ(listed(kTermId)["surplusMoney"], "115000.00");
    const json after = assets(fields);
    // The term holding and the total grow by exactly the amount.
    EXPECT_DOUBLE_EQ(after["tpk_total"].get<double>(), before["tpk_total"].get<double>() + 5000);
    EXPECT_DOUBLE_EQ(after["total"].get<double>(), before["total"].get<double>() + 5000);
    EXPECT_EQ(after["fjq_total"], before["fjq_total"]);  // quick pay from the card, not the wallet
    EXPECT_TRUE(open("/m/tpk/account/account.do", fields).shows("5,000.00元"));

    // The same submit again (a replay, a second tap) books nothing.
    Reply again = submit(kTermSubmit, token, "5000");
    // 3002 marks a token already spent. The reply still carries the first order's result page, so
    // a second tap lands where the first did.
    EXPECT_EQ(again.code(), 3002);
    EXPECT_EQ(again.message(), "该笔交易已提交，请勿重复提交");
    EXPECT_EQ(again.json()["data"]["next"], next);
    EXPECT_EQ(listed(kTermId)["surplusMoney"], "115000.00");
    EXPECT_EQ(assets(fields), after);
    // A token made up, or of another page, is refused.
    EXPECT_EQ(submit(kTermSubmit, std::string(32, 'a'), "5000").code(), 3003);
    // A recharge page's token posted to the fund submit: a token is bound to the page that issued
    // it.
    EXPECT_EQ(submit(kFundSubmit, open("/m/fjq/recharge.do", fields).token(), "5000").code(), 3003);
    // So is one of this page altered, or viewed by another login of the same user.
    const std::string viewed = open(kTermPay, fields).token();
    std::string altered = viewed;
    // Flips one character between '0' and '1', so the token keeps its length but its content no
    // longer matches what was issued.
    altered[4] = altered[4] == '0' ? '1' : '0';
    EXPECT_EQ(submit(kTermSubmit, altered, "1000").code(), 3003);
    // Opening the page under another login replaces the H5SESSION cookie in the shared store.
    // `viewed`, issued under the first login's page session, now arrives with the wrong session.
    open(kTermPay, login());  // the other login's page session takes the cookie
    EXPECT_EQ(submit(kTermSubmit, viewed, "1000").code(), 3003);
    // A new page view buys again; the holding is both purchases.
    EXPECT_EQ(submit(kTermSubmit, open(kTermPay, fields).token(), "1000").code(), 0);
    // 115000 - 1000; the holding line adds both purchases, 5,000 + 1,000.
    EXPECT_EQ(listed(kTermId)["surplusMoney"], "114000.00");
    EXPECT_TRUE(open("/m/tpk/account/account.do", fields).shows("持有 6,000.00元"));
}

TEST_F(MoneyPagesTest, AReloadedPayPageIsItsViewTillSpentThenShowsTheOrderOnce) {
    const auto fields = login();
    // The same reload rules are checked for the term pay page and a fund's pay page.
    for (const std::string& pay : {std::string(kTermPay), std::string("/m/fjq/pay/fund_pay.do?fundcode=000001")}) {
        SCOPED_TRACE(pay);
        const std::string token = open(pay, fields).token();
        ASSERT_FALSE(token.empty());
        // Reloaded before its submit went through: the same form, the same submission.
        EXPECT_EQ(reload(pay, fields).token(), token);
        const Reply bought = submit(pay == kTermPay ? kTermSubmit : kFundSubmit, token, "1000");
        ASSERT_EQ(bought.code(), 0) << bought.body;
        // Reloaded after (its reply never reached the page): the order, no form.
        const Reply shown = reload(pay, fields);
        EXPECT_EQ(shown.title(), "购买成功");
        EXPECT_TRUE(shown.shows(bought.json()["data"]["orderNo"].get<std::string>()));
        EXPECT_TRUE(shown.token().empty());
        // Once told, the next load is a new view with a form of its own.
        const std::string next = reload(pay, fields).token();
        EXPECT_FALSE(next.empty());
        EXPECT_NE(next, token);
    }
}

TEST_F(MoneyPagesTest, TwoSubmitsOfOnePageViewAtOnceBuyOnce) {
    const auto fields = login();
    const std::string token = open(kTermPay, fields).token();
    // Parks requests to the submit path inside the service, so both posts are in flight before
    // either is handled.
    state().holdPath(kTermSubmit);
    auto results = std::make_shared<std::vector<int>>();
    for (int i = 0; i < 2; ++i) {
        net::HTTPRequest r;
        r.method = "POST";
        r.url = service_->baseURL() + kTermSubmit;
        r.headers.set("Content-Type", "application/x-www-form-urlencoded");
        r.headers.set("Origin", service_->baseURL());
        // The Origin names the service's own base URL. Without a matching Origin or Referer the
        // post would be refused with 403 before the token is looked at.
        r.body = net::formURLEncode({{"token", token}, {"amount", "2000"}, {"card", "0"}, {"password", "147258"}});
        net::HTTPClient::shared()->send(r, [results](const net::HTTPResponse& resp, const std::optional<fnd::Error>&) {
            // -999 stands for a body that is not JSON or has no retcode, so a malformed reply
            // fails the comparison below.
            results->push_back(json::parse(resp.body, nullptr, false).value("retcode", -999));
        });
    }
    // Both requests must be held before release; otherwise they could be handled one after the
    // other and not at once.
    ASSERT_TRUE(waitFor([this] { return state().heldCount(kTermSubmit) == 2; }));
    state().releasePath(kTermSubmit);
    ASSERT_TRUE(waitFor([results] { return results->size() == 2; }));
    // Sorted because the replies may arrive in either order. Exactly one must book (0) and the
    // other see the spent token (3002).
    std::sort(results->begin(), results->end());
    EXPECT_EQ(*results, (std::vector<int>{0, 3002}));
    // 120000 - 2000: a single booking.
    EXPECT_EQ(listed(kTermId)["surplusMoney"], "118000.00");
}

TEST_F(MoneyPagesTest, ALinkFromADetailPageReachesThePayPageUnderTheDetailPagesCookie) {
    const auto fields = login();
    // The query is kTermId percent-encoded.
    Reply detail = open("/m/tpk/contract/detail.do?encryptId=Q1ZN%2BdHBr%2FMDAx%3D", fields);
    EXPECT_EQ(detail.headers.value("Set-Cookie").rfind("H5SESSION=", 0), 0u);
    // The link carries no session fields.
    Reply pay = send("GET", kTermPay);
    EXPECT_FALSE(pay.token().empty()) << pay.body;
    // No page session of its own (its view's cookie aside).
    EXPECT_EQ(pay.headers.value("Set-Cookie").find("H5SESSION"), std::string::npos);
    // The same from a fund's page.
    net::CookieStore::shared()->deleteAllCookies();
    // A fund's archive page under a new login plays the detail page's part for the fund pay page.
    open("/m/archives/fund/000006", login());
    EXPECT_FALSE(send("GET", "/m/fjq/pay/fund_pay.do?fundcode=000006&__fundBuyBackUrl__=app_licai_fund").token().empty());
}

TEST_F(MoneyPagesTest, AnOldPageViewAnOldPageSessionAndAnEndedLoginBuyNothing) {
    const auto fields = login();
    const std::string old = open(kTermPay, fields).token();
    runFor(31 * 60);  // a page view lives 30 minutes
    // 31 minutes after the view, the token is past its life and refused with the expiry message,
    // while the cookie still stands.
    Reply late = submit(kTermSubmit, old, "1000");
    EXPECT_EQ(late.code(), 3003);
    EXPECT_EQ(late.message(), "页面已过期，请返回后重新进入");
    runFor(30 * 60);  // the page's cookie lives an hour
    // 61 minutes in, past the cookie's hour, the session is gone and the answer becomes -401.
    EXPECT_EQ(submit(kTermSubmit, old, "1000").code(), -401);
    // The page session ends with its login.
    const std::string token = open(kTermPay, login()).token();
    // Ends the user's logins, which ends the page session opened under them.
    state().expireLoginTokens("20160001");
    EXPECT_EQ(submit(kTermSubmit, token, "1000").code(), -401);
    // The same cookie no longer opens the page: it asks for a login.
    EXPECT_TRUE(send("GET", kTermPay).shows("请先登录"));
    EXPECT_EQ(listed(kTermId)["surplusMoney"], "120000.00");
}

TEST_F(MoneyPagesTest, SellingTheWholeQuotaSellsTheProductOut) {
    const auto fields = login();
    const char* pay = "/m/tpk/pay/contract_pay.do?encryptId=UVZNdHBrMDAy";  // 56,800 left
    // Two views of the same page, taken before either is spent.
    const std::string first = open(pay, fields).token(), second = open(pay, fields).token();
    // Buys all 56,800 left, bringing the quota to 0.00.
    ASSERT_EQ(submit(kTermSubmit, first, "56800").code(), 0);
    const json product = listed("UVZNdHBrMDAy");
    EXPECT_EQ(product["surplusMoney"], "0.00");
    EXPECT_EQ(product["status"], 1);  // "已售罄" in the list
    // The home page's products follow.
    const json home = send("POST", "/mapi/fjq/fund/hotProduct").json();
    // The home list follows the booking: the sold-out product is the second of three, and kTermId,
    // first, is untouched.
    ASSERT_EQ(home["data"]["tpklist"].size(), 3u);
    EXPECT_EQ(home["data"]["tpklist"][1]["id"], "UVZNdHBrMDAy");
    EXPECT_EQ(home["data"]["tpklist"][1]["surplusMoney"], "0.00");
    EXPECT_EQ(home["data"]["tpklist"][1]["status"], 1);
    EXPECT_EQ(home["data"]["tpklist"][0]["surplusMoney"], "120000.00");
    // The second view's token is still valid, so the refusal comes from the product state: 3001
    // with the not-purchasable message, not a token error.
    Reply late = submit(kTermSubmit, second, "1000");
    EXPECT_EQ(late.code(), 3001);
    EXPECT_EQ(late.message(), "该产品当前不可购买");
    EXPECT_TRUE(open(pay, fields).shows("暂不可购买"));
    EXPECT_TRUE(open("/m/tpk/contract/detail.do?encryptId=UVZNdHBrMDAy", fields).shows("已售罄"));
    // Products not on sale and the one for new users refuse the demo user.
    EXPECT_TRUE(open("/m/tpk/pay/contract_pay.do?encryptId=UVZNdHBr006", fields).shows("该产品当前不可购买"));
    EXPECT_TRUE(open("/m/tpk/pay/contract_pay.do?encryptId=UVZNdHBrMDA1", fields).shows("该产品仅限新手购买"));
}

TEST_F(MoneyPagesTest, ThreeWrongTradePasswordsLockTradingOnEveryMoneyPage) {
    const auto fields = login();
    const std::string token = open(kTermPay, fields).token();
    Reply first = submit(kTermSubmit, token, "1000", "111111");
    EXPECT_EQ(first.code(), 2010);
    EXPECT_EQ(first.message(), "交易密码错误，还可输入2次");
    // The message counts 2 tries left after one wrong password. An empty password is refused
    // before the count, so the next wrong one leaves 1.
    EXPECT_EQ(submit(kTermSubmit, token, "1000", "").message(), "请输入交易密码");  // an empty one counts nothing
    EXPECT_EQ(submit(kTermSubmit, token, "1000", "222222").message(), "交易密码错误，还可输入1次");
    // The lock message. The tests that lift the lock wait three hours for it.
    const std::string locked = "交易密码连续输错3次，已暂停交易，请3小时后再试或找回交易密码";
    Reply third = submit(kTermSubmit, token, "1000", "333333");
    EXPECT_EQ(third.code(), 3004);
    EXPECT_EQ(third.message(), locked);
    // The right password, a new page view, another money page, a new login: still locked.
    EXPECT_EQ(submit(kTermSubmit, token, "1000").message(), locked);
    EXPECT_EQ(submit(kTermSubmit, open(kTermPay, fields).token(), "1000").code(), 3004);
    EXPECT_EQ(submit(kRechargeSubmit, open("/m/fjq/recharge.do", fields).token(), "100").code(), 3004);
    EXPECT_EQ(submit(kTermSubmit, open(kTermPay, login()).token(), "1000").code(), 3004);
    EXPECT_EQ(listed(kTermId)["surplusMoney"], "120000.00");
    // A right password before the limit clears the count.
    runFor(3 * 3600);
    const auto again = login();
    const std::string fresh = open(kTermPay, again).token();
    // One wrong password, then a right one, clears the count. The next wrong one again says 2
    // tries are left, not 1.
    EXPECT_EQ(submit(kTermSubmit, fresh, "1000", "111111").code(), 2010);
    EXPECT_EQ(submit(kTermSubmit, fresh, "1000").code(), 0);
    EXPECT_EQ(submit(kTermSubmit, open(kTermPay, again).token(), "1000", "111111").message(), "交易密码错误，还可输入2次");
}

TEST_F(MoneyPagesTest, FundPurchasesTakeCentsFromTenOnAndPausedFundsRefuse) {
    const auto fields = login();
    const std::string pay = "/m/fjq/pay/fund_pay.do?fundcode=000006&__fundBuyBackUrl__=app_licai_fund";
    Reply page = open(pay, fields);
    EXPECT_EQ(page.title(), "基金申购");
    for (const char* text : {"星湖成长股票F", "000006", "高风险", "placeholder=\"购买金额\"", ">确认购买</button>"})
        EXPECT_TRUE(page.shows(text)) << text;
    const json before = assets(fields);
    struct Case {
        const char* amount;
        const char* message;
    } refused[] = {{"9.99", "购买金额不能低于10.00元"},
                   {"10.005", "购买金额最多保留两位小数"},
                   {"ten", "购买金额只能填写数字"},
                   {"-10", "购买金额必须大于0"},
                   {"1000000.01", "单笔申购不能超过1,000,000.00元"}};
    // All refusals share the page's token, which the 10.5 purchase then spends.
    for (const auto& c : refused) EXPECT_EQ(submit(kFundSubmit, page.token(), c.amount).message(), c.message) << c.amount;
    Reply bought = submit(kFundSubmit, page.token(), "10.5");
    ASSERT_EQ(bought.code(), 0) << bought.body;
    Reply result = send("GET", bought.json()["data"]["next"]);
    EXPECT_EQ(result.title(), "购买成功");
    EXPECT_TRUE(result.shows("toNative('licai_fund')"));
    const json after = assets(fields);
    // EXPECT_NEAR, as the amounts now carry cents.
    EXPECT_NEAR(after["fund_total"].get<double>(), before["fund_total"].get<double>() + 10.5, 1e-9);
    EXPECT_NEAR(after["total"].get<double>(), before["total"].get<double>() + 10.5, 1e-9);
    EXPECT_TRUE(open("/m/fjq/myfund.do", fields).shows("持有 12,010.50元"));  // the fixture's 12,000.00 and this

    // The paused fund offers no form, and its submit is refused all the same.
    Reply paused = open("/m/fjq/pay/fund_pay.do?fundcode=000012", fields);
    EXPECT_TRUE(paused.shows("该基金暂停申购"));
    EXPECT_TRUE(paused.token().empty());
    // The paused fund's page issues no token, so one is made directly through the ledger. It needs
    // the state lock, the session's login token, the kind "fund", the fund code and the current
    // time.
    std::string forged;
    {
        auto lock = state().lock();
        const svc::Session* session = state().sessionByAccessToken(fields.value("accessToken"));
        ASSERT_NE(session, nullptr);
        forged = state().ledger().issueSubmitToken(session->loginToken, "fund", "000012", state().now());
    }
    // The pause is enforced at submit too: 3001 with the same message as the page, and the figures
    // stay as after the purchase.
    Reply refusedPaused = submit(kFundSubmit, forged, "100");
    EXPECT_EQ(refusedPaused.code(), 3001);
    EXPECT_EQ(refusedPaused.message(), "该基金暂停申购");
    EXPECT_EQ(assets(fields), after);
}

TEST_F(MoneyPagesTest, RechargeAndWithdrawalMoveTheWalletAndNeverBelowZero) {
    const auto fields = login();
    const json before = assets(fields);  // wallet 3,000
    Reply recharge = open("/m/fjq/recharge.do", fields);
    EXPECT_EQ(recharge.title(), "充值");
    for (const char* text : {"3,000.00", "placeholder=\"充值金额\"", "placeholder=\"交易密码\"", ">确认充值</button>"})
        EXPECT_TRUE(recharge.shows(text)) << text;
    // 50,000.00 is the single-recharge limit; 50000.01 is one cent over.
    EXPECT_EQ(submit(kRechargeSubmit, recharge.token(), "50000.01").message(), "单笔充值不能超过50,000.00元");
    EXPECT_EQ(submit(kRechargeSubmit, recharge.token(), "1.234").message(), "充值金额最多保留两位小数");
    // Card index 1 is the second card, whose channel refuses payment.
    EXPECT_EQ(submit(kRechargeSubmit, recharge.token(), "100", "147258", "1").message(),
              "该银行卡暂不支持支付，请选择其他银行卡");
    // Only an exact index of a listed card is accepted: out of range, beyond 64 bits, negative, in
    // exponent form, with a leading space or in hex all count as no card.
    for (const char* card : {"7", "99999999999999999999", "-1", "1e0", " 0", "0x0"})
        EXPECT_EQ(submit(kRechargeSubmit, recharge.token(), "100", "147258", card).message(), "请选择银行卡") << card;
    // 3,000.00 + 500.50 = 3,500.50 in the wallet.
    Reply done = submit(kRechargeSubmit, recharge.token(), "500.5");
    ASSERT_EQ(done.code(), 0) << done.body;
    Reply result = send("GET", done.json()["data"]["next"]);
    EXPECT_EQ(result.title(), "充值成功");
    EXPECT_TRUE(result.shows("3,500.50元"));
    EXPECT_NEAR(assets(fields)["fjq_total"].get<double>(), 3500.5, 1e-9);

    Reply withdraw = open("/m/fjq/withdraw.do", fields);
    EXPECT_EQ(withdraw.title(), "提现");
    EXPECT_TRUE(withdraw.shows("placeholder=\"提现金额\""));
    EXPECT_TRUE(withdraw.shows(">确认提现</button>"));
    // One cent over the wallet balance is refused with the balance in the message.
    Reply over = submit(kWithdrawSubmit, withdraw.token(), "3500.51");
    EXPECT_EQ(over.code(), 3001);
    EXPECT_EQ(over.message(), "提现金额不能超过钱包余额3,500.50元");
    ASSERT_EQ(submit(kWithdrawSubmit, withdraw.token(), "3500.50").code(), 0);
    // The token was spent by the withdrawal above, so the same amount again is a duplicate.
    EXPECT_EQ(submit(kWithdrawSubmit, withdraw.token(), "3500.50").code(), 3002);
    // A new view can try again, but the wallet is empty now: even 0.01 is refused.
    EXPECT_EQ(submit(kWithdrawSubmit, open("/m/fjq/withdraw.do", fields).token(), "0.01").message(),
              "提现金额不能超过钱包余额0.00元");
    const json after = assets(fields);
    EXPECT_EQ(after["fjq_total"], 0);
    // The total moves by +500.50 - 3,500.50 = -3,000.
    EXPECT_NEAR(after["total"].get<double>(), before["total"].get<double>() - 3000, 1e-9);
    Reply wallet = open("/m/fjq/mywallet.do", fields);
    EXPECT_EQ(wallet.title(), "我的钱包");
    EXPECT_TRUE(wallet.shows("-3,500.50元"));
    EXPECT_TRUE(wallet.shows("500.50元"));
}

TEST_F(MoneyPagesTest, TheRiskTestStoresItsLevelAndTheOverviewAnswersIt) {
    const auto fields = login();
    EXPECT_EQ(apiData("/mapi/user/userInfoOverview", fields)["risklevelDesc"], "稳健型");  // the fixture's
    Reply page = open("/m/risktest/risktest_range.do", fields);
    EXPECT_EQ(page.title(), "风险测评");
    // Exactly ten questions, q1 to q10.
    EXPECT_TRUE(page.shows("name=\"q10\""));
    EXPECT_FALSE(page.shows("name=\"q11\""));
    EXPECT_TRUE(page.shows(">提交测评</button>"));
    EXPECT_TRUE(page.shows("您当前的风险承受能力：<b>稳健型</b>"));
    Params answers = {{"token", page.token()}};
    // Every answer but q5, so the submit names the missing question.
    for (int i = 1; i <= 10; ++i)
        if (i != 5) answers.emplace_back("q" + std::to_string(i), "D");
    Reply missing = send("POST", "/m/risktest/submit.do", answers);
    EXPECT_EQ(missing.message(), "请回答第5题");
    // "E" is no option; it counts as no answer to q5.
    answers.emplace_back("q5", "E");
    EXPECT_EQ(send("POST", "/m/risktest/submit.do", answers).message(), "请回答第5题");
    // Replaces the invalid q5 answer in place, keeping one entry per question.
    answers.back().second = "D";
    Reply done = send("POST", "/m/risktest/submit.do", answers);
    ASSERT_EQ(done.code(), 0) << done.body;
    Reply result = send("GET", done.json()["data"]["next"]);
    EXPECT_EQ(result.title(), "测评结果");
    // All "D" gives the boldest level, 5, which the overview reports.
    EXPECT_TRUE(result.shows("激进型"));
    const json overview = apiData("/mapi/user/userInfoOverview", fields);
    EXPECT_EQ(overview["risklevel"], 5);
    EXPECT_EQ(overview["risklevelDesc"], "激进型");
    // The risk form's token is spent like a pay page's: 3002 on a second submit.
    EXPECT_EQ(send("POST", "/m/risktest/submit.do", answers).code(), 3002);

    // From the robo tab: all "A" is the most careful level, and the result leads to the robo tab.
    Reply robo = open("/m/fintech/risk_init.do", fields);
    Params careful = {{"token", robo.token()}};
    for (int i = 1; i <= 10; ++i) careful.emplace_back("q" + std::to_string(i), "A");
    Reply roboDone = send("POST", "/m/risktest/submit.do", careful);
    ASSERT_EQ(roboDone.code(), 0);
    EXPECT_TRUE(send("GET", roboDone.json()["data"]["next"]).shows("toNative('fintech')"));
    EXPECT_EQ(apiData("/mapi/user/userInfoOverview", fields)["risklevelDesc"], "保守型");
}

TEST_F(MoneyPagesTest, PurchasesLocksAndLevelsSurviveARestartOnTheDataFolder) {
    // The data folder lives in the test's sandbox; both runs below use it.
    const std::string dir = (std::filesystem::path(sandbox()) / "standin").string();
    svc::Service::Options options;
    options.dataDir = dir;
    startService(options);
    auto fields = login();
    // 3,000 bought here and 1,000 below leave 120,000 - 4,000 = 116,000 after the restart.
    ASSERT_EQ(submit(kTermSubmit, open(kTermPay, fields).token(), "3000").code(), 0);
    ASSERT_EQ(submit(kRechargeSubmit, open("/m/fjq/recharge.do", fields).token(), "100").code(), 0);
    Reply risk = open("/m/risktest/risktest_range.do", fields);
    Params answers = {{"token", risk.token()}};
    for (int i = 1; i <= 10; ++i) answers.emplace_back("q" + std::to_string(i), "C");
    ASSERT_EQ(send("POST", "/m/risktest/submit.do", answers).code(), 0);
    const std::string spent = open(kTermPay, fields).token();
    ASSERT_EQ(submit(kTermSubmit, spent, "1000").code(), 0);
    // Viewed but never submitted; after the restart it shows that the token key survived.
    const std::string pending = open(kTermPay, fields).token();
    // Three wrong passwords, each on a fresh view, set the lock that must outlive the restart.
    for (const char* wrong : {"1", "2", "3"}) submit(kTermSubmit, open(kTermPay, fields).token(), "1000", wrong);
    const json figures = assets(fields);

    startService(options);  // the same folder, a new run; the page's cookie is still in the store
    EXPECT_EQ(listed(kTermId)["surplusMoney"], "116000.00");
    EXPECT_EQ(assets(fields), figures);
    EXPECT_EQ(apiData("/mapi/user/userInfoOverview", fields)["risklevelDesc"], "积极型");
    // The spent token is still known as spent in the new run.
    EXPECT_EQ(submit(kTermSubmit, spent, "1000").code(), 3002);
    EXPECT_EQ(submit(kTermSubmit, open(kTermPay, fields).token(), "1000").code(), 3004);
    // A page viewed in the last run still reads (the key is kept): the lock answers, not an expiry.
    EXPECT_EQ(submit(kTermSubmit, pending, "1000").code(), 3004);
    EXPECT_TRUE(open("/m/tpk/account/account.do", fields).shows("3,000.00元"));

    // Page views write nothing: the folder's file is as it was after any number of them.
    auto db = fnd::Sqlite::open((std::filesystem::path(dir) / svc::StateStore::kFileName).string());
    ASSERT_TRUE(db);
    auto version = [&db] {
        long long v = -1;
        // Keeps the first column of the row in v; -1 remains if no row comes back.
        db->query("PRAGMA data_version", {}, [&v](const fnd::Sqlite::Statement& row) {
            v = row.integer(0);
            return false;
        });
        return v;
    };
    const long long before = version();
    for (int i = 0; i < 5; ++i) ASSERT_FALSE(open(kTermPay, fields).token().empty());
    EXPECT_EQ(version(), before);
    // A wrong password while locked: refused, and as the check below asserts, it commits nothing.
    ASSERT_EQ(submit(kRechargeSubmit, open("/m/fjq/recharge.do", fields).token(), "100", "1").code(), 3004);
    submit(kTermSubmit, spent, "1000");
    EXPECT_EQ(version(), before) << "refusals write nothing either";
}

// "12,010.50" -> 1201050.
long long centsOf(const std::string& money) {
    // Only right for amounts with exactly two decimals, as every figure matched in these tests
    // has.
    std::string digits;
    for (char c : money)
        if (c != ',' && c != '.') digits += c;
    return std::stoll(digits);
}

TEST_F(MoneyPagesTest, HoldingsAddUpToTheFiguresAndEachRecordHasItsDateKindAndAmount) {
    const auto fields = login();
    auto holdingsAddUp = [&](const std::string& path) {
        const Reply page = open(path, fields);
        std::smatch figure;
        // The page's headline figure, which must equal the sum of its holdings.
        EXPECT_TRUE(std::regex_search(page.body, figure, std::regex("id=\"figure\">([0-9,.]+)<"))) << path;
        long long sum = 0;
        int count = 0;
        const std::regex held("持有 ([0-9,.]+)元");
        // Adds up every holding line of the page in cents, so the comparison is exact.
        for (auto it = std::sregex_iterator(page.body.begin(), page.body.end(), held); it != std::sregex_iterator();
             ++it, ++count)
            sum += centsOf((*it)[1].str());
        EXPECT_GT(count, 0) << path;
        EXPECT_EQ(sum, centsOf(figure[1].str())) << path;
        return page;
    };
    for (const char* path : {"/m/tpk/account/account.do", "/m/fjq/myfund.do", "/m/smv/account/smvaccount.do",
                             "/m/fintech/account/fintech_account.do"})
        holdingsAddUp(path);

    const Reply fund = submit(kFundSubmit, open("/m/fjq/pay/fund_pay.do?fundcode=000001", fields).token(), "100");
    ASSERT_EQ(fund.code(), 0) << fund.body;
    const Reply funds = holdingsAddUp("/m/fjq/myfund.do");
    // The fund page's headline after the 100 purchase, which the sum check just above also
    // confirms.
    EXPECT_TRUE(funds.shows(">20,100.00</div>"));
    EXPECT_TRUE(funds.shows("持有 8,100.00元"));  // the fixture's 8,000.00 of the fund and this
    const std::string date = "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}";
    // A record shows the product, the kind with its date and minute, and the signed amount.
    EXPECT_TRUE(std::regex_search(funds.body, std::regex("恒岚货币A<br><span class=\"muted\">申购 · " + date +
                                                          "</span></span><span>\\+100.00元")));

    // A recharge and a withdrawal: their records, and result pages named after their kind.
    const Reply recharge = open("/m/fjq/recharge.do", fields);
    // A recharge is paid from the card through its quick pay channel.
    EXPECT_TRUE(recharge.shows("长江银行（尾号3445） 快捷支付"));
    const Reply in = submit(kRechargeSubmit, recharge.token(), "500");
    ASSERT_EQ(in.code(), 0) << in.body;
    const Reply withdraw = open("/m/fjq/withdraw.do", fields);
    // A payout goes to a card, not through a payment channel.
    EXPECT_TRUE(withdraw.shows("长江银行（尾号3445）</label>"));
    EXPECT_FALSE(withdraw.shows("快捷支付"));
    const Reply out = submit(kWithdrawSubmit, withdraw.token(), "200");
    ASSERT_EQ(out.code(), 0) << out.body;
    const Reply wallet = open("/m/fjq/mywallet.do", fields);
    EXPECT_TRUE(std::regex_search(wallet.body, std::regex("充值 · " + date + "</span></span><span>\\+500.00元")));
    EXPECT_TRUE(std::regex_search(wallet.body, std::regex("提现 · " + date + "</span></span><span>-200.00元")));
    const std::string rechargeOrder = in.json()["data"]["orderNo"];
    EXPECT_EQ(send("GET", in.json()["data"]["next"]).title(), "充值成功");
    EXPECT_EQ(send("GET", out.json()["data"]["next"]).title(), "提现成功");
    // A recharge's order number on either purchase result page is not found, since those pages
    // only show purchases.
    for (const char* purchase : {"/m/fjq/pay/result.do?orderNo=", "/m/tpk/pay/result.do?orderNo="}) {
        const Reply elsewhere = send("GET", purchase + rechargeOrder);
        EXPECT_NE(elsewhere.title(), "购买成功") << purchase;
        EXPECT_TRUE(elsewhere.shows("订单不存在")) << purchase;
    }
}

} // namespace

namespace {

// However many orders there are, an account page shows the latest records,
// and its "更多记录" leads on to the older ones, page by page, in order.
TEST_F(MoneyPagesTest, AccountPagesShowTheLatestRecordsAndLeadOnToOlderOnes) {
    struct Case {
        const char* page;
        // Where there are two kinds, the orders alternate between them, so the paging has to mix
        // kinds.
        std::vector<std::string> kinds;  // taking turns, oldest first
    };
    const Case cases[] = {{"/m/fjq/myfund.do", {"fund"}}, {"/m/fjq/mywallet.do", {"recharge", "withdraw"}}};
    // 45 orders give pages of 20, 20 and 5.
    const int orders = 45;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // Each case starts from a fresh state, so only its 45 orders are counted.
        state().reset();
        const auto fields = login();
        {
            // Orders go straight into the ledger under the state lock. Times rise by a second
            // each, so the last added is the newest. cents = (i + 1) * 100 makes each record's
            // yuan its position: 1 to 45.
            auto lock = state().lock();
            for (int i = 0; i < orders; ++i) {
                svc::Order o;
                o.userId = "20160001";
                o.kind = c.kinds[static_cast<size_t>(i) % c.kinds.size()];
                o.product = "000001";
                o.productName = "恒岚货币A";
                o.cents = (i + 1) * 100;
                o.time = state().now() + i;
                state().ledger().addOrder(o);
            }
        }
        std::vector<int> shown;  // yuan, as the records show them
        std::vector<size_t> pages;
        // Captures the whole yuan of a record's signed amount; `.*?` stops at the first record's
        // end, so rows are not merged.
        const std::regex record("<div class=\"row record\">.*?<span>[+-]([0-9]+)\\.00元</span></div>");
        // The link to older records carries an after cursor of the form HL followed by hex digits.
        const std::regex more(std::string("href=\"(") + c.page + "\\?after=HL[0-9a-f]+)\">更多记录</a>");
        std::string next = c.page;
        // At most five pages, so a link that never ends cannot loop the test.
        while (!next.empty() && pages.size() < 5) {
            const Reply page = pages.empty() ? open(next, fields) : send("GET", next);  // its cookie reads on
            ASSERT_EQ(page.status, 200);
            size_t count = 0;
            for (auto it = std::sregex_iterator(page.body.begin(), page.body.end(), record); it != std::sregex_iterator();
                 ++it, ++count)
                shown.push_back(std::stoi((*it)[1].str()));
            pages.push_back(count);
            std::smatch link;
            next = std::regex_search(page.body, link, more) ? link[1].str() : "";
        }
        // The last page holds the 5 oldest and has no "更多记录" link.
        EXPECT_EQ(pages, (std::vector<size_t>{20, 20, 5}));
        std::vector<int> newestFirst;
        // Newest first across all pages, with no record repeated or skipped at a page boundary: 45
        // down to 1.
        for (int i = orders; i >= 1; --i) newestFirst.push_back(i);
        EXPECT_EQ(shown, newestFirst);
    }
    // Another user's order leads nowhere.
    state().reset();
    const auto fields = login();
    svc::Order other;
    {
        auto lock = state().lock();
        other.userId = "20160002";
        other.kind = "fund";
        other.cents = 100;
        // addOrder returns the stored order, which now carries its order number.
        other = state().ledger().addOrder(other);
    }
    // A cursor naming another user's order shows the empty list, not that user's records.
    EXPECT_TRUE(open("/m/fjq/myfund.do?after=" + other.orderNo, fields).shows("暂无记录"));
}

} // namespace
