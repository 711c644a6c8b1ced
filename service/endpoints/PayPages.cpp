// The pay pages of the fixed-term products and the funds: the product, the
// amount, the card and the trade password; the purchase is booked by the
// stand-in (quota, holding, assets) and a result page follows.
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "service/Service.h"
#include "service/endpoints/Catalogue.h"
#include "service/endpoints/Endpoints.h"
#include "service/endpoints/H5Kit.h"

namespace svc {

namespace {

// Minimums in cents: 1000 * 100 is 100,000 cents, or 1,000 yuan, matching the "1,000元" on the term
// card; the fund's is 1,000 cents, or 10 yuan.
constexpr long long kTermMinimumCents = 1000 * 100;
constexpr long long kFundMinimumCents = 10 * 100;
constexpr const char* kTermResultPath = "/m/tpk/pay/result.do";
constexpr const char* kFundResultPath = "/m/fjq/pay/result.do";

// Any code other than H, M or L, an empty one included, shows as unrated.
std::string riskText(const std::string& risk) {
    if (risk == "H") return "高风险";
    if (risk == "M") return "中风险";
    if (risk == "L") return "低风险";
    return "未评级";
}

MoneyFormText buyText(const std::string& note) { return {"购买金额", note, "支付方式（快捷支付）", "确认购买"}; }

// The remaining quota is read from the ledger on each render, so the card reflects purchases
// already booked; its callers hold the state lock while it reads.
std::string termCard(const Ledger& ledger, const TermProduct& p) {
    return "<div class=\"card\"><h1>" + escapeHTML(p.name) + "</h1><div class=\"rate\">" + rateHTML(p.interest, p.interadd) +
           "</div><div class=\"muted\">预期年化收益率</div><div class=\"facts\"><div>投资期限<b>" +
           std::to_string(p.period) + "天</b></div><div>剩余额度<b id=\"quota\">" +
           money(Catalogue::remaining(ledger, p)) + "元</b></div><div>起购金额<b>1,000元</b></div></div></div>";
}

// A fundtype of "2" shows the seven-day yield and any other the one-year rate; the fee rates are
// multiplied by 100 before percentText, the yields are not.
std::string fundCard(const nlohmann::json& f) {
    const bool money = fnd::jsonString(f, "fundtype") == "2";
    const std::string yield = money ? percentText(fnd::jsonDouble(f, "day7profitrate")) : percentText(fnd::jsonDouble(f, "yearrate1"));
    return "<div class=\"card\"><h1>" + escapeHTML(fnd::jsonString(f, "fundname")) + "</h1><div class=\"muted\">" +
           escapeHTML(fnd::jsonString(f, "fundcode")) + " · " + escapeHTML(fnd::jsonString(f, "fundtypedesc")) + " · " +
           riskText(fnd::jsonString(f, "risktype")) + "</div><div class=\"rate\">" + yield +
           "</div><div class=\"muted\">" + (money ? "七日年化收益率" : "近一年收益率") +
           "</div><div class=\"facts\"><div>申购费率<b>" + percentText(fnd::jsonDouble(f, "chargerate") * 100) +
           "</b></div><div>原费率<b>" + percentText(fnd::jsonDouble(f, "benchmarkrates") * 100) +
           "</b></div><div>起购金额<b>10元</b></div></div></div>";
}

// Whether the user may buy a product for new users: no fixed-term holding yet.
bool newcomer(const Catalogue& catalogue, const Ledger& ledger, const User& user) {
    // Both must hold: a tpk_total figure of exactly zero and no order of kind "tpk" in the ledger.
    return catalogue.figure(ledger, user.userId, "tpk_total") == 0 && !ledger.hasOrders(user.userId, "tpk");
}

// Checks run in order: existence, on sale, newcomers only, then quota. The pages pass 0 cents to
// decide whether to show the form; the submit passes the real amount, so 600,000 cents against
// 500,000 left is refused, naming money(500000) as the most that may be bought.
std::optional<std::string> termRefusal(const Catalogue& catalogue, const Ledger& ledger, const User& user,
                                       const TermProduct* p, long long cents) {
    if (!p) return "产品不存在";
    if (!Catalogue::onSale(ledger, *p)) return "该产品当前不可购买";
    if (p->newcomersOnly && !newcomer(catalogue, ledger, user)) return "该产品仅限新手购买";
    const long long left = Catalogue::remaining(ledger, *p);
    if (cents > left) return "超过剩余额度，最多可购买" + money(left) + "元";
    return std::nullopt;
}

// canbuy must be exactly 1; the per-order cap is the catalogue's fundOrderLimit setting, with
// 100,000,000 cents (1,000,000 yuan) as the default passed to setting. The user plays no part.
std::optional<std::string> fundRefusal(const Catalogue& catalogue, const nlohmann::json* f, long long cents) {
    if (!f) return "基金不存在";
    if (fnd::jsonDouble(*f, "canbuy") != 1) return "该基金暂停申购";
    const long long limit = catalogue.setting("fundOrderLimit", 100000000);
    if (cents > limit) return "单笔申购不能超过" + money(limit) + "元";
    return std::nullopt;
}

std::string resultPath(const char* base, const Order& order) { return std::string(base) + "?orderNo=" + order.orderNo; }

// Fills the order from the user, product, amount, card tail and the state's current time; orderNo
// is not set here.
Order book(ServiceState& state, const User& user, const std::string& kind, const std::string& product,
           const std::string& name, long long cents, const BankCard& card) {
    Order o;
    o.userId = user.userId;
    o.kind = kind;
    o.product = product;
    o.productName = name;
    o.cents = cents;
    o.cardTail = card.tailno;
    o.time = state.now();
    return o;
}

// What a purchase booked, with the way back to its product list.
ServiceReply orderPage(const Order& order, const std::string& backTarget) {
    // backTarget is handed to toNative for the way back to the list; the second button calls
    // leavePages.
    const std::string body =
        "<div class=\"done card\"><div class=\"mark\">✓</div><h1>购买成功</h1><p class=\"muted\">已通过快捷支付完成付款</p></div>"
        "<div class=\"card\"><div class=\"row\"><span>产品</span><span>" + escapeHTML(order.productName) +
        "</span></div><div class=\"row\"><span>购买金额</span><span id=\"paid\">" + money(order.cents) +
        "元</span></div><div class=\"row\"><span>支付银行卡</span><span>尾号" + escapeHTML(order.cardTail) +
        "</span></div><div class=\"row\"><span>订单号</span><span>" + escapeHTML(order.orderNo) +
        "</span></div></div><div class=\"actions\"><a id=\"back\" class=\"primary\" href=\"#\" onclick=\"return toNative('" +
        backTarget + "')\">返回产品列表</a><a class=\"secondary\" href=\"#\" onclick=\"return leavePages()\">完成</a></div>";
    return h5Document("购买成功", body);
}

// The lock is held for the whole render. A missing product, a viewer not logged in and an
// uncertified viewer each get the card or a note without a form; only a certified viewer reaches
// formView.
ServiceReply termPayPage(Service& service, const Catalogue& catalogue, const ServiceRequest& r) {
    ServiceState& state = service.state();
    auto lock = state.lock();
    const PageViewer viewer = pageViewer(service, r, true);
    const TermProduct* p = catalogue.product(r.param("encryptId"));
    std::string body;
    if (!p) body = noteHTML("产品不存在", "该产品不存在或已下架。");
    else if (!viewer.user) body = termCard(state.ledger(), *p) + loginNote();
    else if (!viewer.user->isCertified()) body = termCard(state.ledger(), *p) + certificationNote();
    else {
        // What this view booked comes first: it may have sold the rest.
        const FormView view = formView(service, r, viewer, "tpk", p->id);
        if (view.booked) return withFormView(orderPage(*view.booked, "licai_tpk"), viewer, view);
        // With 0 cents the quota test refuses only a negative remainder, so a product with exactly
        // nothing left still shows the form.
        if (auto refused = termRefusal(catalogue, state.ledger(), *viewer.user, p, 0))
            return withViewerCookie(h5Document("产品购买", termCard(state.ledger(), *p) + noteHTML("暂不可购买", *refused)),
                                    viewer);
        body = termCard(state.ledger(), *p) + moneyFormHTML(*viewer.user, view.token, "/m/tpk/pay/submit.do",
                                                            buyText("起购1,000元，须为整数，不超过剩余额度"));
        return withFormView(h5Document("产品购买", body), viewer, view);
    }
    return withViewerCookie(h5Document("产品购买", body), viewer);
}

ServiceReply fundPayPage(Service& service, const Catalogue& catalogue, const ServiceRequest& r) {
    ServiceState& state = service.state();
    auto lock = state.lock();
    const PageViewer viewer = pageViewer(service, r, true);
    const nlohmann::json* f = catalogue.fund(r.param("fundcode"));
    std::string body;
    if (!f) body = noteHTML("基金不存在", "没有找到这只基金。");
    else if (!viewer.user) body = fundCard(*f) + loginNote();
    else if (!viewer.user->isCertified()) body = fundCard(*f) + certificationNote();
    else {
        // The form view is keyed by the fixture's fundcode rather than by the raw request
        // parameter.
        const FormView view = formView(service, r, viewer, "fund", fnd::jsonString(*f, "fundcode"));
        if (view.booked) return withFormView(orderPage(*view.booked, "licai_fund"), viewer, view);
        // A suspended fund shows its card with the reason instead of the form.
        if (auto refused = fundRefusal(catalogue, f, 0))
            return withViewerCookie(h5Document("基金申购", fundCard(*f) + noteHTML("暂不可购买", *refused)), viewer);
        body = fundCard(*f) + moneyFormHTML(*viewer.user, view.token, "/m/fjq/pay/submit.do",
                                            buyText("起购10元，最多保留两位小数"));
        return withFormView(h5Document("基金申购", body), viewer, view);
    }
    return withViewerCookie(h5Document("基金申购", body), viewer);
}

// The result of a purchase of one kind ("tpk", "fund"): what was bought, and
// the way back to its list. An order of another kind is not a purchase.
ServiceReply resultPage(Service& service, const ServiceRequest& r, const std::string& kind, const std::string& backTarget) {
    // The login check comes before the order lookup is used, so a visitor without a session never
    // learns whether an order number exists. The order must belong to the viewer and be of this
    // kind: a tpk order number on the fund result page is answered as not found.
    ServiceState& state = service.state();
    auto lock = state.lock();
    const PageViewer viewer = pageViewer(service, r, true);
    const Order* order = state.ledger().order(r.param("orderNo"));
    if (!viewer.user) return withViewerCookie(h5Document("购买结果", loginNote()), viewer);
    if (!order || order->userId != viewer.user->userId || order->kind != kind)
        return withViewerCookie(h5Document("购买结果", noteHTML("订单不存在", "没有找到这笔订单。")), viewer);
    return withViewerCookie(orderPage(*order, backTarget), viewer);
}

} // namespace

void registerPayPageEndpoints(Service& service) {
    // The catalogue pointer is copied into each route, and s points at the service, which must
    // outlive its routes.
    auto catalogue = service.catalogue();
    Service* s = &service;
    service.route("GET", "/m/tpk/pay/contract_pay.do",
                  [s, catalogue](const ServiceRequest& r) { return termPayPage(*s, *catalogue, r); });
    service.route("GET", "/m/fjq/pay/fund_pay.do",
                  [s, catalogue](const ServiceRequest& r) { return fundPayPage(*s, *catalogue, r); });
    service.route("GET", kTermResultPath, [s](const ServiceRequest& r) { return resultPage(*s, r, "tpk", "licai_tpk"); });
    service.route("GET", kFundResultPath, [s](const ServiceRequest& r) { return resultPage(*s, r, "fund", "licai_fund"); });

    MoneyForm term;
    term.form = "tpk";
    term.what = "购买金额";
    // Term amounts must be whole yuan; the fund form leaves wholeYuan at its default.
    term.wholeYuan = true;
    term.minimumCents = kTermMinimumCents;
    term.limit = [s, catalogue](const User& user, const std::string& id, long long cents) {
        return termRefusal(*catalogue, s->state().ledger(), user, catalogue->product(id), cents);
    };
    // Booking a term purchase lowers the product's quota and raises both the user's tpk_total and
    // total by the same cents. With 500,000 cents left, buying 100,000 sets the quota to 400,000
    // and adds 100,000 to each figure; the order is returned as addOrder stores it.
    term.effect = [s, catalogue](User& user, const std::string& id, long long cents, const BankCard& card) -> const Order& {
        Ledger& ledger = s->state().ledger();
        const TermProduct& p = *catalogue->product(id);
        ledger.setQuota(id, Catalogue::remaining(ledger, p) - cents);
        ledger.changeFigure(user.userId, "tpk_total", cents);
        ledger.changeFigure(user.userId, "total", cents);
        return ledger.addOrder(book(s->state(), user, "tpk", id, p.name, cents, card));
    };
    term.resultPath = [](const Order& o) { return resultPath(kTermResultPath, o); };
    service.route("POST", "/m/tpk/pay/submit.do", [s, term](const ServiceRequest& r) { return runMoneyForm(*s, r, term); });

    MoneyForm fund;
    fund.form = "fund";
    fund.what = "购买金额";
    fund.minimumCents = kFundMinimumCents;
    // Fund limits ignore the user, so no newcomer or quota rule applies.
    fund.limit = [catalogue](const User&, const std::string& code, long long cents) {
        return fundRefusal(*catalogue, catalogue->fund(code), cents);
    };
    // A fund purchase changes no quota; it raises fund_total and total by the amount and names the
    // order after the fixture's fundname.
    fund.effect = [s, catalogue](User& user, const std::string& code, long long cents, const BankCard& card) -> const Order& {
        Ledger& ledger = s->state().ledger();
        ledger.changeFigure(user.userId, "fund_total", cents);
        ledger.changeFigure(user.userId, "total", cents);
        return ledger.addOrder(
            book(s->state(), user, "fund", code, fnd::jsonString(*catalogue->fund(code), "fundname"), cents, card));
    };
    fund.resultPath = [](const Order& o) { return resultPath(kFundResultPath, o); };
    service.route("POST", "/m/fjq/pay/submit.do", [s, fund](const ServiceRequest& r) { return runMoneyForm(*s, r, fund); });
}

} // namespace svc
