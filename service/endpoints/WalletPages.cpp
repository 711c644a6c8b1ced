// The wallet's recharge and withdrawal pages and the account pages of the
// mine tab (wallet, fixed-term, funds, seven-day, robo-advisor): figures
// and orders from the stand-in's books.
#include <algorithm>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "service/Service.h"
#include "service/endpoints/Catalogue.h"
#include "service/endpoints/Endpoints.h"
#include "service/endpoints/H5Kit.h"

namespace svc {

namespace {

constexpr const char* kRechargeResultPath = "/m/fjq/recharge/result.do";
constexpr const char* kWithdrawResultPath = "/m/fjq/withdraw/result.do";

// One direction of money movement: sign is +1 for recharge and −1 for withdrawal, multiplied into
// the cents added to the wallet and total figures.
struct WalletMove {
    const char* form;  // "recharge" or "withdraw"
    const char* title;
    const char* done;  // the result page's title
    MoneyFormText text;
    const char* submitPath;
    const char* resultPath;
    int sign;          // what the move does to the wallet
};

const WalletMove kRecharge{"recharge", "充值", "充值成功",
                           {"充值金额", "最多保留两位小数，单笔不超过50,000元", "从银行卡充值（快捷支付）", "确认充值"},
                           "/m/fjq/recharge/submit.do", kRechargeResultPath, 1};
const WalletMove kWithdraw{"withdraw", "提现", "提现成功",
                           {"提现金额", "最多保留两位小数，不超过钱包余额", "提现到银行卡", "确认提现", true},
                           "/m/fjq/withdraw/submit.do", kWithdrawResultPath, -1};

// Takes the amount in cents and shows it as money().
std::string balanceCard(long long cents) {
    return "<div class=\"card\"><div class=\"muted\">钱包余额（元）</div><div class=\"rate\" id=\"balance\">" +
           money(cents) + "</div></div>";
}

// A recharge is checked against the "rechargeLimit" setting, 5000000 cents when unset. A
// withdrawal is checked against the current wallet figure. An amount equal to the bound passes:
// with a balance of 10000 cents, 10000 is allowed and 10001 is refused.
std::optional<std::string> walletRefusal(const Catalogue& catalogue, const Ledger& ledger, const User& user,
                                         const WalletMove& move, long long cents) {
    if (move.sign > 0) {
        const long long limit = catalogue.setting("rechargeLimit", 5000000);
        if (cents > limit) return "单笔充值不能超过" + money(limit) + "元";
        return std::nullopt;
    }
    const long long balance = catalogue.figure(ledger, user.userId, "fjq_total");
    if (cents > balance) return "提现金额不能超过钱包余额" + money(balance) + "元";
    return std::nullopt;
}

// Shows a login note without a viewer and a certification note for an uncertified user. Only a
// certified user gets the balance and a form with a fresh page token for this move.
ServiceReply movePage(Service& service, const Catalogue& catalogue, const ServiceRequest& r, const WalletMove& move) {
    ServiceState& state = service.state();
    auto lock = state.lock();
    const PageViewer viewer = pageViewer(service, r, true);
    std::string body;
    if (!viewer.user) body = loginNote();
    else if (!viewer.user->isCertified()) body = certificationNote();
    else
        body = balanceCard(catalogue.figure(state.ledger(), viewer.user->userId, "fjq_total")) +
               moneyFormHTML(*viewer.user, issuePageToken(state, viewer, move.form, ""), move.submitPath, move.text);
    return withViewerCookie(h5Document(move.title, body), viewer);
}

// The order must exist, belong to the viewer and be of this move's kind, so a withdrawal order is
// not shown on the recharge result page. The balance shown is the current one, not the balance at
// order time.
ServiceReply moveResultPage(Service& service, const Catalogue& catalogue, const ServiceRequest& r,
                            const WalletMove& move) {
    ServiceState& state = service.state();
    auto lock = state.lock();
    const PageViewer viewer = pageViewer(service, r, true);
    if (!viewer.user) return withViewerCookie(h5Document(move.title, loginNote()), viewer);
    const Order* order = state.ledger().order(r.param("orderNo"));
    if (!order || order->userId != viewer.user->userId || order->kind != move.form)
        return withViewerCookie(
            h5Document(move.title, noteHTML("订单不存在", "没有找到这笔订单。")), viewer);
    const std::string body =
        "<div class=\"done card\"><div class=\"mark\">✓</div><h1>" + std::string(move.done) +
        "</h1></div><div class=\"card\"><div class=\"row\"><span>" + move.text.amount + "</span><span id=\"moved\">" +
        money(order->cents) + "元</span></div><div class=\"row\"><span>银行卡</span><span>尾号" +
        escapeHTML(order->cardTail) + "</span></div><div class=\"row\"><span>钱包余额</span><span>" +
        money(catalogue.figure(state.ledger(), viewer.user->userId, "fjq_total")) +
        "元</span></div></div><div class=\"actions\"><a class=\"primary\" href=\"#\" onclick=\"return leavePages()\">完成</a></div>";
    return withViewerCookie(h5Document(move.done, body), viewer);
}

// The lambdas capture `move` by reference, which relies on it being one of the namespace-scope
// moves above.
MoneyForm walletForm(Service& service, std::shared_ptr<const Catalogue> catalogue, const WalletMove& move) {
    Service* s = &service;
    MoneyForm form;
    form.form = move.form;
    form.what = move.text.amount;
    form.payout = move.text.payout;
    // One cent is the smallest amount accepted.
    form.minimumCents = 1;
    form.limit = [s, catalogue, &move](const User& user, const std::string&, long long cents) {
        return walletRefusal(*catalogue, s->state().ledger(), user, move, cents);
    };
    // Moves the wallet and total figures by the signed amount, then stores the order. The
    // reference returned is to the ledger's copy, whose orderNo feeds resultPath.
    form.effect = [s, &move](User& user, const std::string&, long long cents, const BankCard& card) -> const Order& {
        Ledger& ledger = s->state().ledger();
        ledger.changeFigure(user.userId, "fjq_total", move.sign * cents);
        ledger.changeFigure(user.userId, "total", move.sign * cents);
        Order o;
        o.userId = user.userId;
        o.kind = move.form;
        o.productName = move.title;
        o.cents = cents;
        o.cardTail = card.tailno;
        o.time = s->state().now();
        return ledger.addOrder(std::move(o));
    };
    form.resultPath = [&move](const Order& o) { return std::string(move.resultPath) + "?orderNo=" + o.orderNo; };
    return form;
}

// An account page of the mine tab: one figure, what makes it up and the orders behind it.
struct AccountPage {
    const char* path;
    const char* title;
    const char* figure;
    // Null for the wallet page, which then shows no holdings section.
    const char* holdings;  // the kind of holdings listed; none for the wallet (its balance)
    // Order kinds listed under the records section; empty hides that section.
    std::vector<std::string> kinds;
    bool walletLinks;
};

// Unknown kinds are shown as their raw text.
std::string kindText(const std::string& kind) {
    if (kind == "tpk") return "购买";
    if (kind == "fund") return "申购";
    if (kind == "recharge") return "充值";
    if (kind == "withdraw") return "提现";
    return kind;
}

// The service's clock as the service's users read it (China, UTC+8).
std::string dateText(double time) {
    const std::time_t t = static_cast<std::time_t>(time) + 8 * 3600;
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
    return text;
}

// The records a page shows at once; "更多记录" leads on from the last of them.
constexpr size_t kOrdersPerPage = 20;

// The latest orders after order `after` (none: the newest), each with its date,
// kind and amount, newest first: a page costs the same however many there are.
std::string orderRows(const Ledger& ledger, const std::string& userId, const AccountPage& page,
                      const std::string& after) {
    // Asks for one order more than a page holds, only to learn whether more exist. The "更多记录" link
    // then continues after the twentieth order shown.
    const auto orders = ledger.latestOrders(userId, page.kinds, kOrdersPerPage + 1, after);
    std::string rows;
    for (size_t i = 0; i < orders.size() && i < kOrdersPerPage; ++i) {
        const Order* o = orders[i];
        rows += "<div class=\"row record\"><span>" + escapeHTML(o->productName) + "<br><span class=\"muted\">" +
                kindText(o->kind) + " · " + dateText(o->time) + "</span></span><span>" +
                (o->kind == "withdraw" ? "-" : "+") + money(o->cents) + "元</span></div>";
    }
    if (orders.size() > kOrdersPerPage)
        rows += "<div class=\"actions\"><a class=\"secondary more\" href=\"" + std::string(page.path) +
                "?after=" + orders[kOrdersPerPage - 1]->orderNo + "\">更多记录</a></div>";
    return rows.empty() ? "<p class=\"muted\">暂无记录</p>" : rows;
}

// What makes up the figure: the fixture's holdings and what the pages sold.
std::string holdingRows(const Catalogue& catalogue, const Ledger& ledger, const std::string& userId,
                        const std::string& kind) {
    std::string rows;
    for (const Holding& h : catalogue.holdings(ledger, userId, kind))
        rows += "<div class=\"row holding\"><span>" + escapeHTML(h.name) +
                (h.since.empty() ? "" : "<br><span class=\"muted\">" + escapeHTML(h.since) + " 起持有</span>") +
                "</span><span>持有 " + money(h.cents) + "元</span></div>";
    return rows.empty() ? "<p class=\"muted\">暂无持有</p>" : rows;
}

// Builds up to four sections from the page description: the figure always, then wallet links,
// holdings and records only when the page asks for them.
ServiceReply accountPage(Service& service, const Catalogue& catalogue, const ServiceRequest& r, const AccountPage& page) {
    ServiceState& state = service.state();
    auto lock = state.lock();
    const PageViewer viewer = pageViewer(service, r, true);
    if (!viewer.user) return withViewerCookie(h5Document(page.title, loginNote()), viewer);
    const std::string& userId = viewer.user->userId;
    std::string body = "<div class=\"card\"><div class=\"muted\">" + std::string(page.title) +
                       "（元）</div><div class=\"rate\" id=\"figure\">" +
                       money(catalogue.figure(state.ledger(), userId, page.figure)) + "</div></div>";
    if (page.walletLinks)
        body += "<div class=\"actions\"><a class=\"primary\" href=\"/m/fjq/recharge.do\">充值</a>"
                "<a class=\"secondary\" href=\"/m/fjq/withdraw.do\">提现</a></div>";
    if (page.holdings)
        body += "<div class=\"card\"><h2>我的持有</h2>" + holdingRows(catalogue, state.ledger(), userId, page.holdings) +
                "</div>";
    if (!page.kinds.empty())
        body += "<div class=\"card\"><h2>交易记录</h2>" + orderRows(state.ledger(), userId, page, r.param("after")) +
                "</div>";
    return withViewerCookie(h5Document(page.title, body), viewer);
}

} // namespace

void registerWalletPageEndpoints(Service& service) {
    auto catalogue = service.catalogue();
    Service* s = &service;
    for (const WalletMove* move : {&kRecharge, &kWithdraw}) {
        const std::string page = move->sign > 0 ? "/m/fjq/recharge.do" : "/m/fjq/withdraw.do";
        service.route("GET", page, [s, catalogue, move](const ServiceRequest& r) { return movePage(*s, *catalogue, r, *move); });
        service.route("GET", move->resultPath,
                      [s, catalogue, move](const ServiceRequest& r) { return moveResultPage(*s, *catalogue, r, *move); });
        MoneyForm form = walletForm(service, catalogue, *move);
        service.route("POST", move->submitPath, [s, form](const ServiceRequest& r) { return runMoneyForm(*s, r, form); });
    }
    // Static, so the `&page` each route captures stays valid for the service's life.
    static const AccountPage pages[] = {
        {"/m/fjq/mywallet.do", "我的钱包", "fjq_total", nullptr, {"recharge", "withdraw"}, true},
        {"/m/tpk/account/account.do", "恒岚计资产", "tpk_total", "tpk", {"tpk"}, false},
        {"/m/fjq/myfund.do", "我的基金", "fund_total", "fund", {"fund"}, false},
        {"/m/smv/account/smvaccount.do", "周汐计资产", "smv_total", "smv", {}, false},
        {"/m/fintech/account/fintech_account.do", "智能投资账户", "fintech_total", "fintech", {}, false},
    };
    for (const auto& page : pages)
        service.route("GET", page.path,
                      [s, catalogue, &page](const ServiceRequest& r) { return accountPage(*s, *catalogue, r, page); });
}

} // namespace svc
