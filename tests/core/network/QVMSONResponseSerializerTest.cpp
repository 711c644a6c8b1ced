/*
 * Checks how QVMSONResponseSerializer turns an HTTP response into JSON. A table of bodies, content
 * types and statuses is run through responseObjectForResponse, and then validateResponse's error
 * texts and the static charset and header helpers are checked on their own. Nearly every case
 * builds its response with response() and parses with clientSerializer(). gbk() supplies bodies in
 * another encoding so that the charset fallbacks can be seen.
 */
#include <iconv.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/network/QVMSONResponseSerializer.h"

using nlohmann::json;

namespace {

// Converts UTF-8 text to GBK with iconv. A UTF-8 character takes at least one byte and a GBK
// character at most two, so a buffer of twice the input size holds the output; the unused tail,
// counted by outLeft, is cut off at the end. For "成功", 6 bytes in give a 12-byte buffer; 4 bytes
// are written, outLeft is 8, and the result is resized to 4.
std::string gbk(const std::string& utf8) {
    iconv_t cd = iconv_open("GBK", "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size(), outLeft = out.size();
    char* o = out.data();
    iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

// Every response gets the same loopback URL. An empty contentType sets no Content-Type header at
// all, which the "body without a type" and "no type, no body" cases rely on.
net::HTTPResponse response(const std::string& body, const std::string& contentType, long status = 200) {
    net::HTTPResponse r;
    r.statusCode = status;
    r.url = "https://127.0.0.1/mapi/x";
    r.body = body;
    if (!contentType.empty()) r.setContentType(contentType);
    return r;
}

// Accepts HTML, plain text and JavaScript as well as JSON. The default list refuses text/html, as
// ValidationErrorTexts shows, so the HTML case needs this wider list.
QVMSONResponseSerializer clientSerializer() {
    QVMSONResponseSerializer s;
    s.setAcceptableContentTypes({"application/json", "text/html", "application/x-javascript", "text/plain", "text/json"});
    return s;
}

struct ParseCase {
    const char* name;
    std::string body;
    std::string contentType;
    long status;
    json expected;               // null: nothing
    // Empty when no error may be reported; otherwise it holds the code the error must carry, in
    // kErrorDomain.
    std::optional<long> error;
};

} // namespace

// Control and format characters are dropped from inside string values. A top-level scalar or an
// HTML page comes back as its text, with line feeds removed, and an empty, blank or unreadable
// body gives null with no error. A bad status keeps the parsed JSON beside -1011, and a refused
// type with a body gives -1016. When both are wrong, the status code is the one reported.
TEST(QVMSONResponseSerializerTest, TolerantParse) {
    const std::string kJSON = "application/json";
    const std::vector<ParseCase> cases = {
        {"plain object", R"({"retcode":0,"data":{"a":[1,2]}})", kJSON, 200, {{"retcode", 0}, {"data", {{"a", {1, 2}}}}}, {}},
        {"raw tab, line feed and carriage return inside values", "{\"msg\":\"a\tb\nc\rd\"}", kJSON, 200,
         {{"msg", "abcd"}}, {}},
        {"format characters go too", "{\"msg\":\"a\xE2\x80\x8B" "b\"}\xEF\xBB\xBF", kJSON, 200, {{"msg", "ab"}}, {}},
        {"C1 control and soft hyphen", "{\"msg\":\"\t\xC2\x85x\xC2\xAD\"}", kJSON, 200, {{"msg", "x"}}, {}},
        {"CJK with raw tabs", "{\"msg\":\"成\t功\"}\n", kJSON, 200, {{"msg", "成功"}}, {}},
        {"null values stay", R"({"a":null})", kJSON, 200, {{"a", nullptr}}, {}},
        {"GBK without a character set", gbk(R"({"msg":"成功"})"), kJSON, 200, {{"msg", "成功"}}, {}},
        {"GBK labelled UTF-8", gbk(R"({"msg":"成功"})"), "application/json; charset=UTF-8", 200, {{"msg", "成功"}}, {}},
        {"GBK named as such", gbk(R"({"msg":"成功"})"), "text/plain; charset=GBK", 200, {{"msg", "成功"}}, {}},
        {"HTML page with 200", "<html>\n<title>出错了</title>\n</html>", "text/html", 200,
         json("<html><title>出错了</title></html>"), {}},
        {"scalar is text", "123", kJSON, 200, json("123"), {}},
        {"null is text", "null", kJSON, 200, json("null"), {}},
        {"empty body", "", kJSON, 200, nullptr, {}},
        {"one space", " ", kJSON, 200, nullptr, {}},
        {"bytes of no character set", "\xFF\xFF", kJSON, 200, nullptr, {}},
        {"status 500 with JSON keeps its parse beside the error", R"({"retcode":0})", kJSON, 500, {{"retcode", 0}},
         -1011},
        {"image with a body", "PNG", "image/png", 200, nullptr, -1016},
        {"image without a body", "", "image/png", 200, nullptr, {}},
        {"body without a type", R"({"a":1})", "", 200, nullptr, -1016},
        {"no type, no body", "", "", 200, nullptr, {}},
        {"status and type both wrong", "PNG", "image/png", 404, nullptr, -1011},
    };
    const QVMSONResponseSerializer s = clientSerializer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<fnd::Error> error;
        json out = s.responseObjectForResponse(response(c.body, c.contentType, c.status), &error);
        EXPECT_EQ(out, c.expected) << out.dump();
        // ASSERT ends the whole test before error-> is read on an empty optional.
        ASSERT_EQ(error.has_value(), c.error.has_value());
        if (c.error) {
            EXPECT_EQ(error->code, *c.error);
            EXPECT_EQ(error->domain, QVMSONResponseSerializer::kErrorDomain);
        }
    }
}

// When status and type both fail, one error is reported. Its description names the status, the
// content-type code -1016 is kept as a string under kUnderlyingCodeKey, and the request URL is
// kept under kFailingURLKey.
TEST(QVMSONResponseSerializerTest, ValidationErrorTexts) {
    const QVMSONResponseSerializer s = clientSerializer();
    std::optional<fnd::Error> error;
    EXPECT_FALSE(s.validateResponse(response("x", "image/png", 500), &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->description, "Request failed: internal server error (500)");
    EXPECT_EQ(error->userInfo.at(QVMSONResponseSerializer::kUnderlyingCodeKey), "-1016");
    EXPECT_EQ(error->userInfo.at(QVMSONResponseSerializer::kFailingURLKey), "https://127.0.0.1/mapi/x");

    // The same optional is reused; the empty-body refusal below leaves it empty again, so each
    // call sets it afresh.
    EXPECT_FALSE(s.validateResponse(response("x", "image/png"), &error));
    EXPECT_EQ(error->description, "Request failed: unacceptable content-type: image/png");
    // Refused without a body: invalid, but no error to report.
    EXPECT_FALSE(s.validateResponse(response("", "image/png"), &error));
    EXPECT_FALSE(error);
    EXPECT_TRUE(s.validateResponse(response("", ""), &error));

    // The serializer's own default types leave out HTML.
    std::optional<fnd::Error> plain;
    // A default-constructed serializer refuses text/html, so the parse gives null with -1016.
    EXPECT_TRUE(QVMSONResponseSerializer().responseObjectForResponse(response("<p>", "text/html"), &plain).is_null());
    EXPECT_EQ(plain->code, -1016);
}

TEST(QVMSONResponseSerializerTest, CharacterSetsAndHeaderAccessors) {
    EXPECT_TRUE(QVMSONResponseSerializer::isKnownCharset("gb2312"));
    EXPECT_FALSE(QVMSONResponseSerializer::isKnownCharset("no-such-set"));
    EXPECT_EQ(QVMSONResponseSerializer::decode(gbk("中文"), "gbk"), std::optional<std::string>("中文"));
    EXPECT_FALSE(QVMSONResponseSerializer::decode("\xC3\x28", ""));
    // An unknown set reads as UTF-8.
    const QVMSONResponseSerializer s = clientSerializer();
    std::optional<fnd::Error> error;
    EXPECT_EQ(s.responseObjectForResponse(response(R"({"a":"é"})", "text/plain; charset=x-unknown"), &error),
              json({{"a", "é"}}));

    net::HTTPHeaders h;
    h.set("Content-Length", "42");
    h.set("Connection", "keep-alive");
    h.set("Content-Type", "text/json");
    // The length is compared as a floating value parsed from the header's "42".
    EXPECT_DOUBLE_EQ(ext::contentLength(h), 42);
    EXPECT_EQ(ext::connection(h), "keep-alive");
    EXPECT_EQ(ext::contentType(h), "text/json");
}
