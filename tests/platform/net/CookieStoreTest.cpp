/*
 * Checks how CookieStore scopes cookies taken from Set-Cookie headers by domain, path, scheme and
 * lifetime, and how it replaces and deletes them. Each test uses the shared store, so cookies from
 * one step are still there for the next step in the same test.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/net/CookieStore.h"
#include "platform/testing/HarvestTest.h"

namespace {

class CookieStoreTest : public harness::HarvestTest {};

TEST_F(CookieStoreTest, SetCookieHeadersAreScopedByDomainPathAndScheme) {
    auto store = net::CookieStore::shared();
    store->setCookiesFromHeaders({"a=1; Path=/", "b=2; Domain=example.com; Path=/app", "c=3; Secure",
                                  "d=4; Domain=other.com", "e=5; Domain=.com"},
                                 "https://api.example.com/app/appLogin");
    // Five headers arrive and three are kept, since d names a domain the request host is not in
    // and e names a domain as broad as ".com".
    ASSERT_EQ(store->cookies().size(), 3u);  // the other.com and .com cookies are refused
    // Cookies with longer paths come first, so a (Path=/) comes last; b and c both have /app and
    // keep the order they were set in.
    EXPECT_EQ(store->cookieHeaderForURL("https://api.example.com/app/x"), "b=2; c=3; a=1");  // c takes the default path /app
    // Over plain http the Secure cookie c is left out.
    EXPECT_EQ(store->cookieHeaderForURL("http://api.example.com/app/x"), "b=2; a=1");
    // Only b names a domain, so it alone reaches a sibling host; a and c belong to api.example.com
    // only.
    EXPECT_EQ(store->cookieHeaderForURL("https://www.example.com/app/x"), "b=2");
    // "/apple" starts with "/app" but is not inside the /app path, so b does not match.
    EXPECT_EQ(store->cookieHeaderForURL("https://www.example.com/apple"), "");
    EXPECT_EQ(store->cookieHeaderForURL("https://badexample.com/app"), "");
}

TEST_F(CookieStoreTest, ExpiryReplacementAndDeletion) {
    auto store = net::CookieStore::shared();
    const std::string url = "http://127.0.0.1:8080/";
    // The 2015 Expires is already past, so "old" is never stored and only s and m remain.
    store->setCookiesFromHeaders({"s=1", "m=2; Max-Age=60", "old=3; Expires=Thu, 01 Jan 2015 00:00:00 GMT"}, url);
    ASSERT_EQ(store->cookies().size(), 2u);
    EXPECT_TRUE(store->cookiesForURL(url)[0].isSessionOnly());
    // After 61 seconds of harness time, m's 60-second Max-Age has run out.
    runFor(61);
    EXPECT_EQ(store->cookieHeaderForURL(url), "s=1");
    // A header with the same name, domain and path replaces s instead of adding a second cookie.
    store->setCookiesFromHeaders({"s=5"}, url);
    EXPECT_EQ(store->cookieHeaderForURL(url), "s=5");
    // Max-Age=0 removes s, the last cookie left.
    store->setCookiesFromHeaders({"s=; Max-Age=0"}, url);
    EXPECT_TRUE(store->cookies().empty());
    net::Cookie c;
    c.name = "k";
    c.value = "v";
    c.domain = "127.0.0.1";
    store->setCookie(c);
    EXPECT_EQ(store->cookieHeaderForURL(url), "k=v");
    store->deleteAllCookies();
    EXPECT_TRUE(store->cookies().empty());
}

} // namespace
