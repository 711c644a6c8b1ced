/*
 * Holds cookies in a single list under a mutex and answers which of them apply to a URL. setCookie
 * and deleteCookie first take out every cookie with the same name, domain and path, then report
 * the changes to a handler outside the lock. Lookups skip expired cookies and keep secure ones
 * away from URLs that are not secure. parseSetCookie turns one Set-Cookie value into a Cookie,
 * enforcing domain, path and expiry rules, and setCookiesFromHeaders feeds each parsed cookie into
 * setCookie.
 */
#include "platform/net/CookieStore.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Registry.h"
#include "platform/net/URLParts.h"

namespace net {

namespace {

// Only spaces and tabs count as blank; an all-blank string gives an empty one.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// Any colon counts as an IPv6 address; otherwise the host must be only digits and dots.
bool isIPAddress(const std::string& host) {
    return host.find(':') != std::string::npos ||
           std::all_of(host.begin(), host.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == '.'; });
}

// A domain without a leading dot matches its exact host only. ".example.com" matches "example.com"
// and "a.example.com" but not "badexample.com", because the compared suffix includes the dot.
bool domainMatches(const std::string& cookieDomain, const std::string& host) {
    if (cookieDomain.empty()) return false;
    if (cookieDomain[0] != '.') return cookieDomain == host;
    std::string bare = cookieDomain.substr(1);
    if (host == bare) return true;
    return host.size() > cookieDomain.size() && host.compare(host.size() - cookieDomain.size(), cookieDomain.size(), cookieDomain) == 0;
}

// "/docs" matches "/docs" and "/docs/x" but not "/docsx"; "/docs/" matches "/docs/x".
bool pathMatches(const std::string& cookiePath, const std::string& path) {
    if (cookiePath.empty() || cookiePath == "/") return true;
    if (path.compare(0, cookiePath.size(), cookiePath) != 0) return false;
    return path.size() == cookiePath.size() || cookiePath.back() == '/' || path[cookiePath.size()] == '/';
}

// The directory part of the request path, e.g. "/a/b/c" gives "/a/b", while "/a" and "" give "/".
std::string defaultPath(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

// RFC 1123 dates ("Wed, 21 Oct 2026 07:28:00 GMT") and the old dashed form.
double parseHTTPDate(const std::string& text) {
    std::tm tm{};
    for (const char* fmt : {"%a, %d %b %Y %H:%M:%S", "%a, %d-%b-%Y %H:%M:%S", "%A, %d-%b-%y %H:%M:%S"}) {
        tm = {};
        // tm is reset before each format because a failed attempt may have filled some fields.
        // Text after the seconds, such as " GMT", is left unparsed, and the fields are read as UTC
        // through timegm.
        if (strptime(text.c_str(), fmt, &tm)) return static_cast<double>(timegm(&tm));
    }
    return -1;
}

bool sameIdentity(const Cookie& a, const Cookie& b) {
    return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

// Session-only cookies never expire here; an expiry equal to now already counts as expired.
bool isExpired(const Cookie& c, double now) { return !c.isSessionOnly() && c.expires <= now; }

} // namespace

std::shared_ptr<CookieStore> CookieStore::shared() { return fnd::shared<CookieStore>(); }

// Domains are stored lowercased and an empty path becomes "/". Taking out equal identities first
// keeps at most one cookie per name, domain and path.
void CookieStore::setCookie(const Cookie& cookie) {
    Cookie c = cookie;
    c.domain = lower(c.domain);
    if (c.path.empty()) c.path.assign(1, '/');  // not = "/": GCC 12 warns wrongly (-Wrestrict)
    std::vector<Cookie> removed;
    bool stored = false;
    {
        std::lock_guard lock(mutex_);
        removed = takeOutLocked(c);
        // A nameless or already expired cookie is not stored, so the call works as a delete.
        if (!c.name.empty() && !isExpired(c, fnd::Clock::shared().now())) {
            cookies_.push_back(c);
            stored = true;
        }
    }
    // A replaced cookie is told as the new one.
    if (stored) removed.clear();
    // The handler runs outside the lock, so it may call back into the store.
    changed(removed, stored ? &c : nullptr);
}

void CookieStore::deleteCookie(const Cookie& cookie) {
    std::vector<Cookie> removed;
    {
        std::lock_guard lock(mutex_);
        removed = takeOutLocked(cookie);
    }
    changed(removed, nullptr);
}

// The caller holds mutex_. stable_partition keeps the survivors in their order and moves the
// matches to the end, where they are copied out and erased.
std::vector<Cookie> CookieStore::takeOutLocked(const Cookie& cookie) {
    auto gone = std::stable_partition(cookies_.begin(), cookies_.end(),
                                      [&](const Cookie& o) { return !sameIdentity(o, cookie); });
    std::vector<Cookie> removed(gone, cookies_.end());
    cookies_.erase(gone, cookies_.end());
    return removed;
}

void CookieStore::deleteAllCookies() {
    std::shared_ptr<const ChangeHandler> handler;
    {
        std::lock_guard lock(mutex_);
        cookies_.clear();
        handler = handler_;
    }
    // One call with null stands for all cookies being gone.
    if (handler) (*handler)(nullptr);
}

void CookieStore::setChangeHandler(ChangeHandler handler) {
    std::lock_guard lock(mutex_);
    // Held through a shared_ptr, so a notifier's copy stays valid even if the handler is replaced
    // during the call.
    handler_ = handler ? std::make_shared<const ChangeHandler>(std::move(handler)) : nullptr;
}

void CookieStore::changed(const std::vector<Cookie>& removed, const Cookie* stored) const {
    std::shared_ptr<const ChangeHandler> handler;
    {
        std::lock_guard lock(mutex_);
        handler = handler_;
    }
    if (!handler) return;
    // The handler is called once per removed cookie, then once for the stored one.
    for (const auto& c : removed) (*handler)(&c);
    if (stored) (*handler)(stored);
}

// Expired cookies are skipped here but stay in the list until replaced or deleted.
std::vector<Cookie> CookieStore::cookies() const {
    double now = fnd::Clock::shared().now();
    std::lock_guard lock(mutex_);
    std::vector<Cookie> out;
    for (const auto& c : cookies_)
        if (!isExpired(c, now)) out.push_back(c);
    return out;
}

std::vector<Cookie> CookieStore::cookiesForURL(const std::string& url) const {
    URLParts u = URLParts::parse(url);
    std::vector<Cookie> out;
    if (!u.valid) return out;
    double now = fnd::Clock::shared().now();
    {
        std::lock_guard lock(mutex_);
        for (const auto& c : cookies_) {
            // Secure cookies go only to URLs that URLParts reports as secure.
            if (isExpired(c, now) || (c.secure && !u.isSecure())) continue;
            if (domainMatches(c.domain, u.host) && pathMatches(c.path, u.path)) out.push_back(c);
        }
    }
    // Longer paths come first; the stable sort keeps insertion order among paths of equal length.
    std::stable_sort(out.begin(), out.end(), [](const Cookie& a, const Cookie& b) { return a.path.size() > b.path.size(); });
    return out;
}

std::string CookieStore::cookieHeaderForURL(const std::string& url) const {
    return requestHeaderValue(cookiesForURL(url));
}

// Plain name=value pairs joined by "; ", with no quoting or escaping.
std::string CookieStore::requestHeaderValue(const std::vector<Cookie>& cookies) {
    std::string header;
    for (const auto& c : cookies) {
        if (!header.empty()) header += "; ";
        header += c.name;
        header += '=';
        header += c.value;
    }
    return header;
}

bool CookieStore::parseSetCookie(const std::string& value, const std::string& url, Cookie& out) {
    URLParts u = URLParts::parse(url);
    if (!u.valid) return false;
    std::vector<std::string> parts;
    size_t start = 0;
    // Splitting keeps empty parts, and `<=` makes an empty value give one empty part, so parts[0]
    // always exists. E.g. "a=1; Secure" gives "a=1" and "Secure".
    while (start <= value.size()) {
        size_t semi = value.find(';', start);
        parts.push_back(trim(value.substr(start, semi == std::string::npos ? std::string::npos : semi - start)));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    auto eq = parts[0].find('=');
    if (eq == std::string::npos) return false;
    Cookie c;
    c.name = trim(parts[0].substr(0, eq));
    c.value = trim(parts[0].substr(eq + 1));
    if (c.name.empty()) return false;
    // By default the cookie is host-only (no leading dot) and its path is the directory of the
    // URL's path.
    c.domain = u.host;
    c.path = defaultPath(u.path);
    double now = fnd::Clock::shared().now();
    bool haveMaxAge = false;
    for (size_t i = 1; i < parts.size(); ++i) {
        auto peq = parts[i].find('=');
        std::string key = lower(trim(parts[i].substr(0, peq)));
        std::string val = peq == std::string::npos ? "" : trim(parts[i].substr(peq + 1));
        if (key == "domain" && !val.empty()) {
            std::string d = lower(val);
            if (d[0] == '.') d.erase(0, 1);
            if (d.empty()) continue;
            // A server may only widen a cookie to a domain it belongs to, and never to
            // a whole top-level domain.
            bool subdomain = !isIPAddress(u.host) && d.find('.') != std::string::npos && u.host.size() > d.size() &&
                             u.host.compare(u.host.size() - d.size() - 1, d.size() + 1, "." + d) == 0;
            // E.g. host "a.example.com" accepts Domain=example.com; Domain=com has no dot and is
            // refused; an IP host accepts only itself. A refused Domain rejects the whole cookie.
            bool ok = d == u.host || subdomain;
            if (!ok) return false;
            // Names get a leading dot so that domainMatches accepts their subdomains; an IP
            // address stays exact.
            c.domain = isIPAddress(d) ? d : "." + d;
        } else if (key == "path" && !val.empty() && val[0] == '/') {
            // A Path that does not begin with '/' is ignored, and the default path stays.
            c.path = val;
        } else if (key == "secure") {
            c.secure = true;
        } else if (key == "httponly") {
            c.httpOnly = true;
        } else if (key == "max-age" && !val.empty()) {
            char* end = nullptr;
            long long secs = std::strtoll(val.c_str(), &end, 10);
            // The whole value must parse, so "10s" is ignored. Zero or negative puts expiry one
            // second in the past, and setCookie then drops the cookie. Max-Age wins in either
            // order: it overwrites an earlier Expires, and a later Expires is skipped.
            if (end && *end == '\0') {
                haveMaxAge = true;
                c.expires = secs <= 0 ? now - 1 : now + static_cast<double>(secs);
            }
        } else if (key == "expires" && !haveMaxAge) {
            double t = parseHTTPDate(val);
            // A date that does not parse leaves the expiry untouched; a date exactly at the epoch
            // is stored as 1.
            if (t >= 0) c.expires = t <= 0 ? 1 : t;
        }
    }
    // `out` is written only on success.
    out = std::move(c);
    return true;
}

void CookieStore::setCookiesFromHeaders(const std::vector<std::string>& setCookieValues, const std::string& url) {
    for (const auto& v : setCookieValues) {
        Cookie c;
        // Each value is parsed on its own, and rejected ones are skipped without affecting the
        // rest.
        if (parseSetCookie(v, url, c)) setCookie(c);
    }
}

} // namespace net
