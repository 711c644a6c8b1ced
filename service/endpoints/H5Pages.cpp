// H5 pages of the API host under "/m/": small pages whose scripts talk to the
// client through its bridge once it announces itself, plus the login and
// identity pages the client keeps out of its web views.
#include <fstream>
#include <sstream>
#include <string>

#include "service/Service.h"
#include "service/endpoints/Endpoints.h"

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

ServiceReply page(const std::string& title, const std::string& script) {
    std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title +
                       "</title><script>" + kParamScript + script + "</script></head><body><h1>" + title +
                       "</h1></body></html>";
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


// The path as page text: markup characters become entities.
std::string escapeHTML(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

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
    // Every other "/m/" address (product details, pay pages...) loads a page titled by its path.
    service.routePrefix("*", "/m/", [](const ServiceRequest& r) { return page(escapeHTML(r.path), kReadyScript); });
}

} // namespace svc
