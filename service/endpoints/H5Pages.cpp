// H5 pages of the API host under "/m/": small pages whose scripts talk to the
// client through its bridge once it announces itself, plus the login and
// identity pages the client keeps out of its web views.
#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/foundation/FileManager.h"
#include "service/Service.h"
#include "service/endpoints/Endpoints.h"
#include "service/endpoints/FixtureOverrides.h"
#include "service/endpoints/H5Kit.h"

namespace svc {

namespace {

// Reads a query parameter on the page itself.
constexpr const char* kParamScript = R"JS(
function param(name) {
  var m = new RegExp('[?&]' + name + '=([^&#]*)').exec(location.search);
  return m ? decodeURIComponent(m[1].replace(/\+/g, ' ')) : null;
}
function onBridgeReady(fn) { document.addEventListener('WebViewJavascriptBridgeReady', fn); }
)JS";

ServiceReply page(const std::string& title, const std::string& script, const std::string& text = {}) {
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                       "</title><script>" + kParamScript + script + "</script></head><body><h1>" + title + "</h1>" +
                       (text.empty() ? "" : "<p>" + text + "</p>") + "</body></html>";
    return ServiceReply::text(html, "text/html;charset=UTF-8");
}

// Remembers each bridge announcement: what it carried and what ios() said.
constexpr const char* kReadyScript = R"JS(
window.readyEvents = [];
onBridgeReady(function (e) {
  readyEvents.push({ platid: e.bridge.platid,
                     ios: typeof QVMZoqApp === 'undefined' ? null : QVMZoqApp.ios() });
});
)JS";

// One command: type, the argument as text ("arg"), or of another kind
// ("kind": object, number, none), and what the callback answers ("ret").
constexpr const char* kCommandScript = R"JS(
window.calls = [];
onBridgeReady(function () {
  var kind = param('kind') || 'text';
  var ret = param('ret') !== 'false';
  var type = Number(param('type'));
  var callback = function (a) { calls.push(a); return ret; };
  if (param('callback') === 'none') callback = 'not a function';
  if (kind === 'none') { QVMZoqApp.jsCallNative(type); return; }
  var value = kind === 'object' ? { target: 'fintech' } : kind === 'number' ? 7 : param('arg');
  QVMZoqApp.jsCallNative(type, value, callback);
});
)JS";

// A share page: the share item asks for the share; the outcome is kept.
constexpr const char* kShareScript = R"JS(
window.shareTaps = [];
window.shareResults = [];
onBridgeReady(function () {
  QVMZoqApp.jsCallNative(211, '', function (a) {
    shareTaps.push(a);
    QVMZoqApp.jsCallNative(204, JSON.stringify({ img: param('img') || '', title: '禾澜通',
                                                 desc: param('desc') || '一起来理财', url: location.href }));
  });
  QVMZoqApp.jsCallNative(212, '', function (r) { shareResults.push(r); });
});
)JS";


// What each page is called in its bar.
const std::map<std::string, std::string>& pageTitles() {
    static const std::map<std::string, std::string> titles = {
        {"/m/tpk/pay/contract_pay.do", "产品购买"},
        {"/m/fjq/pay/fund_pay.do", "基金申购"},
        {"/m/tpk/account/account.do", "恒岚计资产"},
        {"/m/smv/account/smvaccount.do", "周汐计资产"},
        {"/m/fjq/mywallet.do", "我的钱包"},
        {"/m/fjq/myfund.do", "我的基金"},
        {"/m/fjq/withdraw.do", "提现"},
        {"/m/fjq/recharge.do", "充值"},
        {"/m/fund/t0fund.do", "T+0优选基金"},
        {"/m/account/safe.do", "账户安全"},
        {"/m/account/helpcenter.do", "帮助中心"},
        {"/m/account/aboutus.do", "关于我们"},
        {"/m/risktest/risktest_range.do", "风险测评"},
        {"/m/fintech/risk_init.do", "风险测评"},
        {"/m/fintech/choice_fintech.do", "智能投资"},
        {"/m/fintech/account/fintech_account.do", "智能投资账户"},
        {"/m/kestu/index.do", "投资课堂"},
        {"/m/coupons/my_coupons.do", "我的优惠券"},
        {"/m/notice/detail.do", "公告详情"},
        {"/m/act/invite.html", "邀请好友"},
    };
    return titles;
}

// Product names by what their detail pages are addressed with.
struct ProductNames {
    std::map<std::string, std::string> byEncryptId;  // fixed-term products
    std::map<std::string, std::string> byFundCode;
    std::string sevenDay;                             // the seven-day product
};

std::shared_ptr<const ProductNames> loadProductNames(const std::string& dir) {
    auto names = std::make_shared<ProductNames>();
    auto text = [](const nlohmann::json& o, const char* key) {
        return o.is_object() && o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
    };
    const nlohmann::json products = readFixtureFile(dir + "/products.json");
    if (products.contains("tpk") && products["tpk"].is_array())
        for (const auto& p : products["tpk"]) names->byEncryptId[text(p, "id")] = text(p, "contractname");
    const nlohmann::json funds = readFixtureFile(dir + "/funds.json");
    if (funds.contains("funds") && funds["funds"].is_array())
        for (const auto& f : funds["funds"]) names->byFundCode[text(f, "fundcode")] = text(f, "fundname");
    const nlohmann::json home = readFixtureFile(dir + "/home.json");
    if (home.contains("newdate")) names->byEncryptId[text(home["newdate"], "encryptId")] = text(home["newdate"], "contractname");
    if (home.contains("smvdate")) names->sevenDay = text(home["smvdate"], "assetname");
    return names;
}

std::string titleFor(const ServiceRequest& r, const ProductNames& names) {
    auto named = [](const std::map<std::string, std::string>& m, const std::string& key) {
        auto it = m.find(key);
        return it == m.end() || it->second.empty() ? std::string("产品详情") : it->second;
    };
    if (r.path == "/m/tpk/contract/detail.do") return named(names.byEncryptId, r.param("encryptId"));
    if (r.path == "/m/smv/product_detail.do") return names.sevenDay.empty() ? "产品详情" : names.sevenDay;
    static const std::string archive = "/m/archives/fund/";
    if (r.path.rfind(archive, 0) == 0) {
        auto it = names.byFundCode.find(r.path.substr(archive.size()));
        return it == names.byFundCode.end() || it->second.empty() ? std::string("基金档案") : it->second;
    }
    auto it = pageTitles().find(r.path);
    return it == pageTitles().end() ? "禾澜通" : it->second;
}

std::string readFile(const std::string& path) { return fnd::FileManager::readFile(path).value_or(""); }

} // namespace

void registerH5PageEndpoints(Service& service) {
    service.route("*", "/m/demo/index.do", [](const ServiceRequest&) { return page("禾澜通", kReadyScript); });
    service.route("*", "/m/demo/next.do", [](const ServiceRequest&) { return page("第二页", kReadyScript); });
    service.route("*", "/m/demo/command.do", [](const ServiceRequest&) { return page("命令", kCommandScript); });
    service.route("*", "/m/demo/share.do", [](const ServiceRequest&) { return page("分享活动", kShareScript); });
    service.route("*", "/m/demo/cookie.do", [](const ServiceRequest&) {
        ServiceReply reply = page("设置Cookie", kReadyScript);
        reply.headers.push_back({"Set-Cookie", "h5page=1; Path=/"});
        return reply;
    });
    std::string picture = service.state().resourceDir() + "/../images/shareicon@2x.png";
    service.route("GET", "/m/demo/share.png", [picture](const ServiceRequest&) {
        std::string bytes = readFile(picture);
        if (bytes.empty()) return ServiceReply::text("not found", "text/plain", 404);
        return ServiceReply::text(bytes, "image/png");
    });
    // The client never shows these: it opens its own login and real-name screens.
    service.route("*", "/m/user/login.do", [](const ServiceRequest&) { return page("登录", ""); });
    service.route("*", "/m/user/cert.do", [](const ServiceRequest&) { return page("实名认证", ""); });
    // Every other "/m/" address (product details, pay pages...) loads a page
    // with its Chinese title (a detail page: the product's name); the path
    // is in its text.
    auto names = std::make_shared<const Lazy<std::shared_ptr<const ProductNames>>>(
        [dir = service.state().resourceDir()] { return loadProductNames(dir); });
    service.routePrefix("*", "/m/", [names](const ServiceRequest& r) {
        const std::string title = titleFor(r, *names->get());
        return h5Document(title,
                          "<div class=\"card\"><h1>" + escapeHTML(title) + "</h1><p class=\"muted\">" +
                              escapeHTML(r.path) + "</p></div>",
                          std::string(kParamScript) + kReadyScript);
    });
}

} // namespace svc
