// Addresses from outside (replies, pages, QR codes, redirects): URL parts,
// percent-coding, reference resolution, the query helpers, and the host check
// that decides where the session goes, hop by hop.
#include <string>
#include <vector>

#include "Tool/Category/NSString/NSString+OAURLEncodingAdditions.h"
#include "Tool/Category/NSString/NSString+PercentEncoding.h"
#include "Tool/Category/NSString/NSString+UrlEncode.h"
#include "core/network/QVMConfig.h"
#include "core/network/QVMHostCheck.h"
#include "fuzz/FuzzTarget.h"
#include "platform/foundation/Settings.h"
#include "platform/net/CurlEngine.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/URLParts.h"
#include "platform/web/WebURL.h"

namespace fuzz {
namespace {

// Only ASCII A–Z count as upper case; every other byte passes.
bool isLower(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 'A' && c <= 'Z') return false;
    return true;
}

void parts(const std::string& url) {
    const auto u = net::URLParts::parse(url);
    // Text that fails to parse is not checked; only the fields of a valid parse are constrained.
    if (!u.valid) return;
    check(!u.host.empty() && isLower(u.host) && isLower(u.scheme), "a valid URL has a lower-case scheme and host");
    check(!u.path.empty() && u.path.front() == '/', "a valid URL's path starts with /");
    check(u.port >= 0, "ports are not negative");
}

constexpr const char* kAPIBase = "https://api.harvest.test";

bool isWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

// What an address the host check accepts must be, whatever the base.
void hostCheck(const std::string& url, const std::string& base) {
    // Addresses the check rejects say nothing here; only an accepted one must meet the rules
    // below.
    if (!QVMHostCheck::isServiceURL(url, base)) return;
    const auto u = net::URLParts::parse(url);
    const auto b = net::URLParts::parse(base);
    check(u.valid && !u.userInfo && isWebScheme(u.scheme), "an accepted URL is a plain http(s) URL");
    check(u.scheme == b.scheme && u.host == b.host && u.port == b.port,
          "an accepted URL has exactly the base's scheme, host and port");
    check(QVMHostCheck::isServiceURL(web::stripFragment(url), base), "an accepted URL stays accepted without fragment");
    // "/m/index.do?x=1" is an absolute path, so it keeps the accepted page's origin and must be
    // accepted as well.
    check(QVMHostCheck::isServiceURL(web::resolveURL(url, "/m/index.do?x=1"), base),
          "an absolute path resolved on an accepted page stays on the base");
}

// Session fields of a request: all of them or none.
size_t sessionFieldsIn(const net::HTTPRequest& request) {
    size_t n = 0;
    // Counts how many session fields are present, so a caller can require all of them (the full
    // size) or none (0).
    for (const auto& field : QVMHostCheck::sessionFields()) n += request.headers.has(field) ? 1 : 0;
    return n;
}

net::HTTPRequest sessionRequest(const std::string& url) {
    net::HTTPRequest r;
    r.url = url;
    // Every session field gets the same placeholder value. X-Page is added beside them so that the
    // header-only limit at 502 can be seen.
    for (const auto& field : QVMHostCheck::sessionFields()) r.headers.set(field, "secret");
    r.headers.set("X-Page", "h5");
    return r;
}

// The session goes to the configured API host only, on the first hop and on
// every redirect; once a hop leaves that host no later hop carries it.
void sessionScope(const std::string& text, const std::vector<std::string>& hops) {
    const size_t all = QVMHostCheck::sessionFields().size();
    const bool service = QVMHostCheck::isServiceURL(text);
    check(service == QVMHostCheck::serviceCheck()(text), "the check for other threads agrees");
    check(QVMHostCheck::isServiceURL(std::string(kAPIBase) + "/" + text),
          "whatever follows the API origin's first slash is a path on the API host");
    if (text.find_first_of("/?#") == std::string::npos)
        check(!QVMHostCheck::isServiceURL("https://" + text + "@api.harvest.test/"), "user info never passes");

    net::HTTPRequest direct = sessionRequest(text);
    QVMHostCheck::limitToServiceHost(direct);
    if (service) {
        check(sessionFieldsIn(direct) == all && direct.scope && direct.scope->allows(text),
              "a request to the API host keeps its session, scoped");
    } else {
        check(sessionFieldsIn(direct) == 0 && !direct.scope, "a request elsewhere carries no session");
    }
    net::HTTPRequest page = sessionRequest(text);
    QVMHostCheck::limitHeadersToServiceHost(page);
    check(page.headers.has("X-Page") == service, "a page elsewhere gets none of the H5 host's fields");

    // The transfer starts on the API host with its session fields and is prepared once there
    // before any redirect hop is applied.
    net::TransferSpec spec;
    spec.request = sessionRequest(std::string(kAPIBase) + "/m/index.do");
    QVMHostCheck::limitToServiceHost(spec.request);
    net::CurlEngine::prepareHop(spec);
    bool stayed = true;
    for (const auto& hop : hops) {
        spec.request.url = hop;
        net::CurlEngine::prepareHop(spec);
        // Once a hop leaves the API host, stayed stays false. For hops (off-host resolved, text,
        // base, back.do), even the final API-host hop must carry nothing.
        stayed = stayed && QVMHostCheck::isServiceURL(hop);
        check(sessionFieldsIn(spec.request) == (stayed ? all : 0),
              "a redirect hop carries the session only while every hop was on the API host");
        // The spec is given no cookie store, so any cookie header would have come from somewhere
        // else.
        check(spec.cookieHeader.empty(), "no cookies without a store");
    }
}

void setUp() { fnd::Settings::shared()->setString(QVMConfig::kAPIBaseKey, kAPIBase); }

void run(const uint8_t* data, size_t size) {
    Input in(data, size);
    // The base is up to 256 bytes ending at the first NUL, and the text is everything after it.
    const std::string base = in.text(256);
    const std::string text = in.rest();

    parts(text);
    parts(base);
    const std::string resolved = web::resolveURL(base, text);
    parts(resolved);
    // An empty base is replaced by the API origin for this check only; resolved is still checked
    // against the raw base.
    hostCheck(text, base.empty() ? kAPIBase : base);
    hostCheck(resolved, base);
    sessionScope(text, {resolved, text, base, std::string(kAPIBase) + "/m/back.do"});
    web::isLoadableURL(resolved);
    web::isLoadableURL(text);
    check(web::stripFragment(text).find('#') == std::string::npos, "no fragment is left");

    check(net::percentDecode(net::percentEncode(text)) == text, "form coding round-trips");
    net::percentDecode(text);
    const std::string encoded = ext::URLEncodedString(text);
    // value_or(text) makes a decode that returns none count as a pass, so only a decode that
    // succeeds with the wrong text fails.
    check(ext::urlDecodeUsingEncoding(encoded, ext::StringEncoding::UTF8).value_or(text) == text,
          "percent-encoding round-trips");
    // The remaining calls run only so that a crash on odd input shows up; no result is checked.
    ext::urlDecodeUsingEncoding(text, ext::StringEncoding::UTF8);
    ext::urlDecodeUsingEncoding(text, ext::StringEncoding::GB18030);
    ext::URLDecodedString(text);
    ext::decodeFromPercentEscapeString(text);
    ext::encodeToPercentEscapeString(text);
    ext::URLGBKEncodedString(text);
    ext::urlEncodeUsingEncoding(text, ext::StringEncoding::GB18030);
    ext::decodeURLString(text);
    ext::encodeParam(text);
    ext::dictionaryFromURLParameters(text);
}

} // namespace

extern const Target kURLTarget{"url", setUp, run, nullptr};

} // namespace fuzz
