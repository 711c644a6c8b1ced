// Addresses from outside (replies, pages, QR codes, redirects): URL parts,
// percent-coding, reference resolution and the query helpers.
#include "Tool/Category/NSString/NSString+OAURLEncodingAdditions.h"
#include "Tool/Category/NSString/NSString+PercentEncoding.h"
#include "Tool/Category/NSString/NSString+UrlEncode.h"
#include "fuzz/FuzzTarget.h"
#include "platform/net/URLParts.h"
#include "platform/web/WebURL.h"

namespace fuzz {
namespace {

bool isLower(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 'A' && c <= 'Z') return false;
    return true;
}

void parts(const std::string& url) {
    const auto u = net::URLParts::parse(url);
    if (!u.valid) return;
    check(!u.host.empty() && isLower(u.host) && isLower(u.scheme), "a valid URL has a lower-case scheme and host");
    check(!u.path.empty() && u.path.front() == '/', "a valid URL's path starts with /");
    check(u.port >= 0, "ports are not negative");
}

void run(const uint8_t* data, size_t size) {
    Input in(data, size);
    const std::string base = in.text(256);
    const std::string text = in.rest();

    parts(text);
    parts(base);
    const std::string resolved = web::resolveURL(base, text);
    parts(resolved);
    web::isLoadableURL(resolved);
    web::isLoadableURL(text);
    check(web::stripFragment(text).find('#') == std::string::npos, "no fragment is left");

    check(net::percentDecode(net::percentEncode(text)) == text, "form coding round-trips");
    net::percentDecode(text);
    const std::string encoded = ext::URLEncodedString(text);
    check(ext::urlDecodeUsingEncoding(encoded, ext::StringEncoding::UTF8).value_or(text) == text,
          "percent-encoding round-trips");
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

extern const Target kURLTarget{"url", nullptr, run, nullptr};

} // namespace fuzz
