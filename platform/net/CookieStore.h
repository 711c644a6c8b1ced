#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace net {

struct Cookie {
    std::string name;
    std::string value;
    // A leading "." matches the domain and its subdomains; without it the
    // cookie goes to that host only.
    std::string domain;
    std::string path = "/";
    bool secure = false;
    bool httpOnly = false;
    // Seconds since 1970; 0 for a session cookie.
    double expires = 0;

    bool isSessionOnly() const { return expires == 0; }
};

// The process's one cookie jar: requests, web views and the image loader share it.
// Thread-safe (the HTTP thread stores cookies from replies).
class CookieStore {
public:
    static std::shared_ptr<CookieStore> shared();

    // Replaces a cookie with the same name, domain and path; an expired cookie
    // removes it.
    void setCookie(const Cookie& cookie);
    void deleteCookie(const Cookie& cookie);
    void deleteAllCookies();
    std::vector<Cookie> cookies() const;
    // Cookies a request to url would carry (domain, path, secure, expiry), longer paths first.
    std::vector<Cookie> cookiesForURL(const std::string& url) const;

    // Stores the cookies of Set-Cookie header values received for url.
    void setCookiesFromHeaders(const std::vector<std::string>& setCookieValues, const std::string& url);
    // "a=1; b=2" for url, empty when none.
    std::string cookieHeaderForURL(const std::string& url) const;
    // The "Cookie" header value for these cookies, in their order.
    static std::string requestHeaderValue(const std::vector<Cookie>& cookies);

    // One Set-Cookie value parsed against the URL it came from; false when refused.
    static bool parseSetCookie(const std::string& value, const std::string& url, Cookie& out);

    // Told of each change, on the thread that made it and outside the
    // store's lock: the cookie stored or removed; none when deleteAllCookies
    // emptied the store (a copy kept elsewhere then empties whole, cookies
    // this store never heard of included).
    using ChangeHandler = std::function<void(const Cookie* changed)>;
    void setChangeHandler(ChangeHandler handler);

private:
    // Removes and returns the cookies of the same name, domain and path (lock held).
    std::vector<Cookie> takeOutLocked(const Cookie& cookie);
    void changed(const std::vector<Cookie>& removed, const Cookie* stored) const;

    mutable std::mutex mutex_;
    std::vector<Cookie> cookies_;
    std::shared_ptr<const ChangeHandler> handler_;
};

} // namespace net
