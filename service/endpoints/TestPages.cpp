// "/__test/reply": a reply made to order. Parameters:
//   body         the text to send (UTF-8)
//   contentType  the Content-Type value; "none" sends none; default JSON in UTF-8
//   status       the HTTP status (default 200)
//   encoding     "gbk" sends the body re-encoded as GBK
//   item, repeat "@@" in the body becomes `repeat` copies of `item` joined by ","
//                (each "%d" in a copy is its index), for replies larger than a form takes
// "/__test/redirect": a redirect, logged like any request (unlike the admin one).
//   to           where it points (a path or a full address, another origin too)
//   status       the redirect status (default 302)
//   hops         redirects to itself (one hop fewer each time) before pointing to `to`
#include "service/endpoints/TestPages.h"

#include <cerrno>
#include <iconv.h>

#include "platform/net/URLParts.h"
#include "service/RequestNumbers.h"
#include "service/Service.h"

namespace svc {

namespace {

std::string toGBK(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return utf8;
    std::string out(utf8.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return utf8;
    out.resize(out.size() - outLeft);
    return out;
}

std::string expand(std::string body, const std::string& item, int repeat) {
    const size_t at = body.find("@@");
    if (at == std::string::npos) return body;
    std::string list;
    for (int i = 0; i < repeat; ++i) {
        std::string copy = item;
        for (size_t pos = copy.find("%d"); pos != std::string::npos; pos = copy.find("%d", pos))
            copy.replace(pos, 2, std::to_string(i));
        if (i > 0) list.push_back(',');
        list.append(copy);
    }
    return body.replace(at, 2, list);
}

// Bounds of the numbers: an HTTP status, and lists or chains a test can need.
constexpr long long kMaxRepeat = 1'000'000;
constexpr long long kMaxHops = 100;

ServiceReply badPageNumber(const char* name) { return ServiceReply::text(std::string("bad ") + name, "text/plain", 400); }

ServiceReply reply(const ServiceRequest& r) {
    const auto repeat = wholeParam(r, "repeat", 0, kMaxRepeat);
    const auto status = wholeParam(r, "status", 100, 599);
    if (repeat.refused()) return badPageNumber("repeat");
    if (status.refused()) return badPageNumber("status");
    std::string body = expand(r.param("body"), r.param("item"), static_cast<int>(repeat.value));
    if (r.param("encoding") == "gbk") body = toGBK(body);
    std::string type = r.hasParam("contentType") ? r.param("contentType") : "application/json;charset=UTF-8";
    if (type == "none") type.clear();
    return ServiceReply::text(body, type, static_cast<int>(status.valueOr(200)));
}

ServiceReply redirect(const ServiceRequest& r) {
    const auto statusParam = wholeParam(r, "status", 100, 599);
    const auto hopsParam = wholeParam(r, "hops", 1, kMaxHops);
    if (statusParam.refused()) return badPageNumber("status");
    if (hopsParam.refused()) return badPageNumber("hops");
    const long long status = statusParam.valueOr(302), hops = hopsParam.valueOr(1);
    ServiceReply reply = ServiceReply::text("", "text/plain", static_cast<int>(status));
    std::string location = r.param("to");
    if (hops > 1) {
        location = r.path + "?status=" + std::to_string(status) + "&hops=" + std::to_string(hops - 1) +
                   "&to=" + net::percentEncode(r.param("to"));
    }
    reply.headers.emplace_back("Location", location);
    return reply;
}

} // namespace

void registerTestPageEndpoints(Service& service) {
    service.route("*", "/__test/redirect", redirect);
    service.route("*", "/__test/reply", reply);
    // The same under an API-looking path, for envelope and refresh tests.
    service.route("*", "/mapi/test/reply", reply);
}

} // namespace svc
