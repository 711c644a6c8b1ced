/*
 * Sends malformed, oversized and out-of-range numbers to the list endpoints, the upload form, the
 * admin hooks and the test-page hooks through DispatchTest. Each must be refused with the
 * endpoint's own code or HTTP status and message. The lists also keep defaults for missing or low
 * values and cap large ones. kMalformedOrHuge covers signs, spaces, exponents, hex, full-width
 * digits, trailing text, an embedded NUL and values too large for their bounds.
 */
#include <string>
#include <vector>

#include "service/endpoints/TestPages.h"
#include "tests/service/DispatchFixture.h"

namespace {

using nlohmann::json;

// Numbers no endpoint takes: no whole decimal, or beyond every bound.
const std::vector<std::string> kMalformedOrHuge = {
    "9223372036854775807", "9223372036854775808", "99999999999999999999", "-99999999999999999999",
    "1000001",             "abc",                 "1e3",                  " 2",
    "2 ",                  "+2",                  "2.0",                  "0x10",
    "１",                  "-",                   "2abc",                 std::string("2\0", 2),
};

// Every number a request carries is read with its bounds: out of them, or no
// number at all, the endpoint answers its own refusal and never crashes.
class RequestNumbersTest : public DispatchTest {};

TEST_F(RequestNumbersTest, ListsRefuseMalformedAndHugePagesAndKeepTheirDefaults) {
    struct List {
        const char* path;
        const char* page;
        const char* size;
        size_t firstPage;  // items of the first page at the default size
    };
    // firstPage is what a request with no parameters returns: 20 funds, 10 products, 10 history
    // notices or 3 homepage notices.
    const List lists[] = {
        {"/mapi/fjq/fund/fundList", "page", "pagesize", 20},
        {"/mapi/tpk/appContract/queryList", "pageNum", "defaultSize", 10},
        {"/cms/notice/historyList", "page", "pagesize", 10},
        {"/cms/notice/homepageList", "page", "pagesize", 3},
    };
    for (const auto& list : lists) {
        SCOPED_TRACE(list.path);
        const json first = post(list.path, {});
        ASSERT_EQ(code(first), 0);
        ASSERT_EQ(first["data"]["list"].size(), list.firstPage);
        // Each bad value is sent as the page and as the size in turn, never both at once, so each
        // parameter is refused on its own.
        for (const char* name : {list.page, list.size})
            for (const auto& value : kMalformedOrHuge) {
                const json reply = post(list.path, {{name, value}});
                EXPECT_EQ(code(reply), 1) << name << "=" << value;
                EXPECT_EQ(reply.value("msg", ""), "参数错误") << name << "=" << value;
            }
        // Missing or below 1: the first page at the default size (a client sends page 0 for it).
        for (const char* low : {"", "0", "-3", "-9223372036854775808"}) {
            // Each low value must give exactly the no-parameter list, item for item.
            EXPECT_EQ(post(list.path, {{list.page, low}})["data"]["list"], first["data"]["list"]) << low;
            EXPECT_EQ(post(list.path, {{list.size, low}})["data"]["list"], first["data"]["list"]) << low;
        }
        // The last page there is and the largest size: an empty page, and at most 100.
        const json last = post(list.path, {{list.page, "1000000"}, {list.size, "1000000"}});
        EXPECT_EQ(code(last), 0);
        EXPECT_TRUE(last["data"]["list"].empty());
        // A size of 1000000 is accepted but never yields more than 100 items.
        EXPECT_LE(post(list.path, {{list.size, "1000000"}})["data"]["list"].size(), 100u);
    }
}

TEST_F(RequestNumbersTest, FormsAndHooksRefuseNumbersOutOfTheirBounds) {
    // The /__test endpoints answer only after being registered on the service.
    svc::registerTestPageEndpoints(*service_);
    struct Case {
        const char* path;
        Pairs params;
        int status;  // the HTTP status of the refusal
        const char* says;
    };
    const Pairs upload = {{"backJson", "1"}, {"channel", "hp"}};
    // Copies the base params and appends the extra pairs, so the upload base stays unchanged for
    // the next case.
    auto with = [](Pairs params, Pairs more) {
        params.insert(params.end(), more.begin(), more.end());
        return params;
    };
    // Upload refusals come back as HTTP 200 with an error message in the body. Admin and test
    // hooks answer 400 and name the offending field.
    const Case cases[] = {
        {"/proxy/upfile/upload", with(upload, {{"sizeMax", "99999999999999999999"}}), 200, "参数错误"},
        {"/proxy/upfile/upload", with(upload, {{"sizeMax", "12abc"}}), 200, "参数错误"},
        {"/proxy/upfile/upload", with(upload, {{"sizeMax", " 5"}}), 200, "参数错误"},
        {"/__admin/force", {{"path", "/a"}, {"code", "99999999999"}}, 400, "code must be"},
        {"/__admin/force", {{"path", "/a"}, {"code", "-403"}, {"count", "1e9"}}, 400, "count must be"},
        {"/__admin/status", {{"path", "/a"}, {"status", "9999"}}, 400, "status must be"},
        {"/__admin/status", {{"path", "/a"}, {"status", "503"}, {"count", "-2"}}, 400, "count must be"},
        {"/__admin/delay", {{"path", "/a"}, {"seconds", "1e400"}}, 400, "seconds must be"},
        {"/__admin/delay", {{"path", "/a"}, {"seconds", "-1"}}, 400, "seconds must be"},
        {"/__admin/delay", {{"path", "/a"}, {"seconds", "nan"}}, 400, "seconds must be"},
        {"/__admin/delay", {{"path", "/a"}, {"seconds", "100000"}}, 400, "seconds must be"},
        {"/__admin/delay", {{"path", "/a"}, {"seconds", "1"}, {"count", "99999999999999999999"}}, 400, "count must be"},
        {"/__test/reply", {{"status", "99999"}}, 400, "bad status"},
        {"/__test/reply", {{"body", "@@"}, {"item", "x"}, {"repeat", "2147483648"}}, 400, "bad repeat"},
        {"/__test/redirect", {{"to", "/"}, {"hops", "-1"}}, 400, "bad hops"},
        {"/__test/redirect", {{"to", "/"}, {"status", "302x"}}, 400, "bad status"},
    };
    for (const auto& c : cases) {
        const svc::ServiceReply reply = raw("POST", c.path, c.params);
        EXPECT_EQ(reply.status, c.status) << c.path << " " << reply.body;
        EXPECT_NE(reply.body.find(c.says), std::string::npos) << c.path << " " << reply.body;
    }
    // None of the refused hook requests may leave a delay set on /a.
    EXPECT_FALSE(state().takeHook("/a").delay > 0) << "nothing refused was set";

    // The download hook offers at most 16 MiB.
    EXPECT_EQ(raw("GET", "/__admin/download", {{"size", "300000000"}}).status, 400);
    EXPECT_EQ(raw("GET", "/__admin/download", {{"size", "-1"}}).status, 400);
    // Exactly 16777216 bytes is at the limit and is served in full.
    EXPECT_EQ(raw("GET", "/__admin/download", {{"size", "16777216"}}).body.size(), 16777216u);
    // Without a size, the download is 1024 bytes.
    EXPECT_EQ(raw("GET", "/__admin/download").body.size(), 1024u);
}

} // namespace
