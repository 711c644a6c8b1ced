/*
 * Exercises Log's redaction, with the fixture sending every written line into `lines` through
 * setSink so tests read what would have been logged. One table covers key-based masking in form
 * bodies, JSON, escaped JSON and key = value blocks. Phone-shaped values keep their first three
 * and last four digits, card-like values keep their last four, and other secret values become
 * "***". The other test covers values registered with addSecret, which are masked anywhere in a
 * line until removeSecret.
 */
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/testing/HarvestTest.h"

using namespace fnd;

class LogTest : public harness::HarvestTest {
protected:
    std::vector<std::string> lines;
    void SetUp() override {
        HarvestTest::SetUp();
        Log::setSink([this](const std::string& l) { lines.push_back(l); });
    }
};

TEST_F(LogTest, RedactsSecretKeysInFormsAndJson) {
    struct Row {
        std::string in, out;
    };
    // The rows show which keys count. userName, mobile, loginToken and the password variants are
    // masked, while phone, passportId, tokenType and mytoken are kept. An eleven-digit value under
    // a phone key keeps its ends, but mobile=137 is too short for that shape and is fully masked.
    const Row rows[] = {
        {"POST /app/login password=e14fcd72fc01736928c70c08a0328de5&phone=138",
         "POST /app/login password=***&phone=138"},
        {"newPwd=abc&oldPwd=def&x=1", "newPwd=***&oldPwd=***&x=1"},
        {"smsCode=123456", "smsCode=***"},
        {R"({"retcode":0,"loginToken":"LT-998877","userName":"bob"})",
         R"({"retcode":0,"loginToken":"***","userName":"***"})"},
        // A registered user's login name is the phone.
        {R"({"data":{"userName": "13912345678","passportId":"20160003"}})",
         R"({"data":{"userName": "139****5678","passportId":"20160003"}})"},
        {R"({"accessToken" : "AT 12 34", "n":1})", R"({"accessToken" : "***", "n":1})"},
        {R"({"password":"p\"w,d"})", R"({"password":"***"})"},
        {R"({"idNo":"110101199003077777","cardNo":9902200202020202})",
         R"({"idNo":"***","cardNo":****0202})"},
        // Phone numbers and cards show as the screens show them.
        {"mobileno=13800138000&newmobileno=13900139000&mobile=137",
         "mobileno=138****8000&newmobileno=139****9000&mobile=***"},
        {"loginID=13800138000&loginPassword=x", "loginID=138****8000&loginPassword=***"},
        {"mobleno: 13800138000", "mobleno: 138****8000"},
        {R"({"mobile":"13800138000","mobileNo":13800138000,"bankCardNo":"6222 0202 0000 1234"})",
         R"({"mobile":"138****8000","mobileNo":138****8000,"bankCardNo":"****1234"})"},
        {R"(params:{\"mobileno\":\"13800138000\",\"depositAccount\":\"9902200200112233445\"})",
         R"(params:{\"mobileno\":\"138****8000\",\"depositAccount\":\"****3445\"})"},
        {R"(body: "{\"loginToken\":\"LT 1\",\"n\":2}")", R"(body: "{\"loginToken\":\"***\",\"n\":2}")"},
        {"{\n    accessToken = \"AT-1 2\";\n    gesture = 1235789;\n}", "{\n    accessToken = \"***\";\n    gesture = ***;\n}"},
        {"purse=AAA;pursesign=BBB", "purse=***;pursesign=***"},
        {"tokenType=bearer mytoken=keep userName=bob", "tokenType=bearer mytoken=keep userName=***"},
    };
    // Calls Log::redact directly, so no sink or file is involved; the failing input is printed
    // with the mismatch.
    for (const auto& r : rows) EXPECT_EQ(Log::redact(r.in), r.out) << r.in;
}

TEST_F(LogTest, RedactsRegisteredSecretValuesAnywhere) {
    Log::addSecret("tok-5f3a9c");
    Log::addSecret("abc"); // too short to mask safely: ignored
    // logf masks registered values like Log::write does. "abc" stays visible because addSecret
    // ignored it.
    logf("cookie: at=%s; other=%s", "tok-5f3a9c", "abc");
    DLOG("reply %s", "x tok-5f3a9c y");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "cookie: at=***; other=abc");
    // DLOG adds a " [Line " location marker, so only the pieces of the line are checked rather
    // than the whole text.
    EXPECT_NE(lines[1].find(" [Line "), std::string::npos);
    EXPECT_NE(lines[1].find("reply x *** y"), std::string::npos);
    EXPECT_EQ(lines[1].find("tok-5f3a9c"), std::string::npos);
    Log::removeSecret("tok-5f3a9c");
    Log::write("tok-5f3a9c");
    // Once removed, the value passes through unmasked.
    EXPECT_EQ(lines.back(), "tok-5f3a9c");
}
