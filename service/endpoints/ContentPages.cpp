// The reading pages: a fixed-term product's and a fund's details, the
// seven-day product, the invitation page and the page a shared invitation
// opens.
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "service/Service.h"
#include "service/endpoints/Catalogue.h"
#include "service/endpoints/Endpoints.h"
#include "service/endpoints/H5Kit.h"

namespace svc {

namespace {

// Percent-encodes every byte except letters, digits and "-_.~", writing two uppercase hex digits.
// A space (0x20) becomes "%20", and each byte of a multi-byte UTF-8 character gets its own escape.
// Reading the byte as unsigned keeps c >> 4 within 0..15.
std::string queryValue(const std::string& text) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
        else out += std::string("%") + kHex[c >> 4] + kHex[c & 15];
    }
    return out;
}

// Both the label and the value are HTML-escaped, so fixture text cannot add markup to the page.
std::string row(const std::string& name, const std::string& value) {
    return "<div class=\"row\"><span>" + escapeHTML(name) + "</span><span>" + escapeHTML(value) + "</span></div>";
}

// Maps a product status to the label on its disabled button. Any code not listed, for example 5,
// falls back to the generic "not available" text.
std::string statusText(int status) {
    switch (status) {
    case -4: return "已流标";
    case -3: return "已下架";
    case -2: return "暂停投资";
    case -1: return "待审核";
    case 0: return "立即购买";
    case 1: return "已售罄";
    case 2: return "计息中";
    case 3: return "回款中";
    case 4: return "已结束";
    case 11: return "即将开售";
    default: return "暂不可购买";
    }
}

// The state lock is held for the whole page because pageViewer and the ledger reads both run under
// it. An unknown "encryptId" still gets a page, a note, carrying the viewer cookie.
ServiceReply termDetail(Service& service, const Catalogue& catalogue, const ServiceRequest& r) {
    ServiceState& state = service.state();
    auto lock = state.lock();
    // Its link to the pay page carries no session fields: the page's cookie does.
    const PageViewer viewer = pageViewer(service, r, true);
    const TermProduct* p = catalogue.product(r.param("encryptId"));
    if (!p) return withViewerCookie(h5Document("产品详情", noteHTML("产品不存在", "该产品不存在或已下架。")), viewer);
    const Ledger& ledger = state.ledger();
    const bool onSale = Catalogue::onSale(ledger, *p);
    std::string body =
        "<div class=\"card\"><h1>" + escapeHTML(p->name) + "</h1><div class=\"rate\">" + rateHTML(p->interest, p->interadd) +
        "</div><div class=\"muted\">预期年化收益率</div><div class=\"facts\"><div>投资期限<b>" + std::to_string(p->period) +
        "天</b></div><div>剩余额度<b id=\"quota\">" + money(Catalogue::remaining(ledger, *p)) +
        "元</b></div><div>起购金额<b>1,000元</b></div></div></div><div class=\"card\"><h2>产品信息</h2>" +
        row("还款方式", p->repayment == 2 ? "按月付息，到期还本" : "到期一次还本付息") + row("产品特色", p->lsbq) +
        row("购买条件", p->newcomersOnly ? "仅限新手" : "实名认证用户") + row("支付方式", "银行卡快捷支付") +
        "</div><div class=\"card\"><h2>风险提示</h2><p class=\"muted\">预期收益不代表实际收益，投资有风险，请根据自身风险承受能力谨慎选择。</p></div>"
        "<div class=\"actions\">";
    // onSale needs status 0 and quota left. So a status-0 product that is not on sale has sold out
    // and must show the sold-out label, not statusText(0), which reads as "buy now".
    if (onSale)
        body += "<a class=\"primary\" href=\"/m/tpk/pay/contract_pay.do?encryptId=" + queryValue(p->id) + "\">立即购买</a>";
    else
        body += "<button class=\"primary\" type=\"button\" disabled>" +
                std::string(p->status == 0 ? "已售罄" : statusText(p->status)) + "</button>";
    body += "</div>";
    return withViewerCookie(h5Document(p->name.empty() ? "产品详情" : p->name, body), viewer);
}

// The fund code comes from the path, not a parameter. Money funds (fundtype "2") lead with the
// seven-day yield, the others with the one-year rate. The two fee rates are multiplied by 100
// before percentText and the performance rates are not, so a chargerate of 0.015 is passed as 1.5.
ServiceReply fundArchive(Service& service, const Catalogue& catalogue, const ServiceRequest& r, const std::string& code) {
    auto lock = service.state().lock();
    const PageViewer viewer = pageViewer(service, r, true);
    const nlohmann::json* f = catalogue.fund(code);
    if (!f) return withViewerCookie(h5Document("基金档案", noteHTML("基金不存在", "没有找到这只基金。")), viewer);
    const std::string name = fnd::jsonString(*f, "fundname");
    const bool moneyFund = fnd::jsonString(*f, "fundtype") == "2";
    // "canbuy" counts only when it reads as exactly 1; any other or missing value shows the paused
    // button.
    const bool canBuy = fnd::jsonDouble(*f, "canbuy") == 1;
    std::string body = "<div class=\"card\"><h1>" + escapeHTML(name) + "</h1><div class=\"muted\">" + escapeHTML(code) +
                       " · " + escapeHTML(fnd::jsonString(*f, "fundtypedesc")) + "</div><div class=\"rate\">" +
                       percentText(fnd::jsonDouble(*f, moneyFund ? "day7profitrate" : "yearrate1")) +
                       "</div><div class=\"muted\">" + (moneyFund ? "七日年化收益率" : "近一年收益率") +
                       "</div></div><div class=\"card\"><h2>业绩表现</h2>" +
                       row("近一周", percentText(fnd::jsonDouble(*f, "weekrate1"))) +
                       row("近一月", percentText(fnd::jsonDouble(*f, "monthrate1"))) +
                       row("近三月", percentText(fnd::jsonDouble(*f, "quartzrate1"))) +
                       row("近一年", percentText(fnd::jsonDouble(*f, "yearrate1"))) +
                       row("今年以来", percentText(fnd::jsonDouble(*f, "thisyearrate"))) +
                       "</div><div class=\"card\"><h2>交易规则</h2>" + row("起购金额", "10元") +
                       row("申购费率", percentText(fnd::jsonDouble(*f, "chargerate") * 100)) +
                       row("原费率", percentText(fnd::jsonDouble(*f, "benchmarkrates") * 100)) +
                       "</div><div class=\"actions\">";
    // The "&amp;" is needed because the link sits inside an HTML attribute, where a bare "&" would
    // start an entity.
    if (canBuy)
        body += "<a class=\"primary\" href=\"/m/fjq/pay/fund_pay.do?fundcode=" + queryValue(code) +
                "&amp;__fundBuyBackUrl__=app_licai_fund\">立即申购</a>";
    else
        body += "<button class=\"primary\" type=\"button\" disabled>暂停申购</button>";
    body += "</div>";
    return withViewerCookie(h5Document(name.empty() ? "基金档案" : name, body), viewer);
}

// Reads only the catalogue, so it takes no lock and sets no viewer cookie. Its fields are read as
// strings and escaped as they stand, with no number formatting.
ServiceReply sevenDay(const Catalogue& catalogue) {
    const nlohmann::json& p = catalogue.sevenDay();
    const std::string name = fnd::jsonString(p, "assetname");
    const std::string body = "<div class=\"card\"><h1>" + escapeHTML(name) + "</h1><div class=\"rate\">" +
                             escapeHTML(fnd::jsonString(p, "interest")) +
                             "%</div><div class=\"muted\">预期年化收益率</div><div class=\"facts\"><div>周期<b>" +
                             escapeHTML(fnd::jsonString(p, "period")) + "天</b></div><div>可投额度<b>" +
                             escapeHTML(fnd::jsonString(p, "quota")) + "元</b></div></div></div>"
                             "<div class=\"card\"><h2>产品说明</h2><p class=\"muted\">每七天为一个周期，到期自动续投，可随时申请退出。</p></div>";
    return h5Document(name.empty() ? "产品详情" : name, body);
}

// The share item and the page's own button share the invitation.
constexpr const char* kInviteScript = R"JS(
function shareInvite() {
  var share = { img: '', title: document.body.getAttribute('data-title'),
                desc: document.body.getAttribute('data-desc'),
                url: location.origin + '/m/act/share.html?code=' + encodeURIComponent(document.body.getAttribute('data-code')) };
  if (window.QVMZoqApp && QVMZoqApp.jsCallNative) QVMZoqApp.jsCallNative(204, JSON.stringify(share));
  else showMessage('请在禾澜通客户端中分享');
  return false;
}
document.addEventListener('WebViewJavascriptBridgeReady', function () {
  QVMZoqApp.jsCallNative(211, '', function () { shareInvite(); return true; });
});
)JS";

// The code is the user id with a fixed prefix: user "1024" gets "HL1024".
std::string inviteCode(const User& user) { return "HL" + user.userId; }

// Reads the invite settings from the "invite" object of trading(), or an empty object. Each array
// entry in "rules" becomes one paragraph, and an entry that is not a string becomes an empty one.
// Without a signed-in user, the code is empty and the page offers login instead of sharing.
ServiceReply invitePage(Service& service, const Catalogue& catalogue, const ServiceRequest& r) {
    ServiceState& state = service.state();
    auto lock = state.lock();
    const PageViewer viewer = pageViewer(service, r, true);
    const nlohmann::json invite = catalogue.trading().value("invite", nlohmann::json::object());
    const std::string title = fnd::jsonString(invite, "title", "邀请好友");
    std::string rules;
    if (const auto* list = fnd::jsonArray(invite, "rules"))
        for (const auto& rule : *list) rules += "<p>" + escapeHTML(rule.is_string() ? rule.get<std::string>() : "") + "</p>";
    const std::string code = viewer.user ? inviteCode(*viewer.user) : std::string();
    std::string body = "<div class=\"card done\"><h1>" + escapeHTML(fnd::jsonString(invite, "headline")) + "</h1>";
    body += viewer.user ? "<p class=\"muted\">我的邀请码</p><div class=\"rate\" id=\"code\">" + escapeHTML(code) + "</div>"
                        : "<p class=\"muted\">登录后获得您的专属邀请码</p>";
    body += "</div><div class=\"card\"><h2>活动规则</h2>" + rules + "</div>";
    body += "<div id=\"message\" class=\"message\" role=\"alert\"></div><div class=\"actions\">";
    body += viewer.user ? "<a class=\"primary\" href=\"#\" onclick=\"return shareInvite()\">立即邀请</a>"
                        : "<a class=\"primary\" href=\"/m/user/login.do\">去登录</a>";
    body += "</div>";
    // The share texts ride on the body; the script reads them from there.
    ServiceReply reply = h5Document(title, body, kInviteScript);
    const std::string attributes = " data-title=\"" + escapeHTML(fnd::jsonString(invite, "shareTitle")) + "\" data-desc=\"" +
                                   escapeHTML(fnd::jsonString(invite, "shareDesc")) + "\" data-code=\"" + escapeHTML(code) + "\"";
    // Adding 5 lands just after "<body", so "<body>" becomes "<body data-title=...
    // data-code=...>". If the document has no literal "<body>", nothing is added and the script
    // finds no data attributes.
    const size_t at = reply.body.find("<body>");
    if (at != std::string::npos) reply.body.insert(at + 5, attributes);
    return withViewerCookie(reply, viewer);
}

// Uses no session and no lock. The "code" parameter is shown escaped, and only when it is not
// empty. The title falls back to the fixed name when "shareTitle" is missing.
ServiceReply sharePage(const Catalogue& catalogue, const ServiceRequest& r) {
    const nlohmann::json invite = catalogue.trading().value("invite", nlohmann::json::object());
    const std::string code = r.param("code");
    std::string body = "<div class=\"card done\"><h1>" + escapeHTML(fnd::jsonString(invite, "shareDesc")) + "</h1>";
    if (!code.empty()) body += "<p class=\"muted\">邀请码</p><div class=\"rate\">" + escapeHTML(code) + "</div>";
    body += "</div><div class=\"card\"><h2>新人专享</h2><p>注册并完成实名认证，即可领取加息券，首次购买恒岚计享新手专属收益。</p></div>"
            "<div class=\"actions\"><a class=\"primary\" href=\"/m/user/login.do\">立即注册</a></div>";
    return h5Document(fnd::jsonString(invite, "shareTitle", "禾澜通"), body);
}

} // namespace

// Each route holds its own copy of the catalogue pointer, which keeps the catalogue alive. The
// Service is captured as a raw pointer, so it must outlive its routes.
void registerContentPageEndpoints(Service& service) {
    auto catalogue = service.catalogue();
    Service* s = &service;
    service.route("GET", "/m/tpk/contract/detail.do",
                  [s, catalogue](const ServiceRequest& r) { return termDetail(*s, *catalogue, r); });
    service.routePrefix("GET", "/m/archives/fund/", [s, catalogue](const ServiceRequest& r) {
        // The fund code is whatever follows the prefix: "/m/archives/fund/000001" asks for
        // "000001".
        return fundArchive(*s, *catalogue, r, r.path.substr(std::string("/m/archives/fund/").size()));
    });
    service.route("GET", "/m/smv/product_detail.do", [catalogue](const ServiceRequest&) { return sevenDay(*catalogue); });
    service.route("GET", "/m/act/invite.html",
                  [s, catalogue](const ServiceRequest& r) { return invitePage(*s, *catalogue, r); });
    service.route("GET", "/m/act/share.html", [catalogue](const ServiceRequest& r) { return sharePage(*catalogue, r); });
}

} // namespace svc
