/*
 * Checks that URLEncodedString percent-escapes every UTF-8 byte except letters, digits and "-._~".
 * Also checks that urlDecodeUsingEncoding reverses it in the given encoding, including a round
 * trip of mixed text.
 */
#include <optional>
#include <string>
#include <vector>

#include "Tool/Category/NSString/NSString+OAURLEncodingAdditions.h"
#include "Tool/Category/NSString/NSString+UrlEncode.h"
#include "platform/testing/HarvestTest.h"

using namespace ext;

class URLEncodingTest : public harness::HarvestTest {};

TEST_F(URLEncodingTest, EncodesEverythingButUnreservedCharacters) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1080*1920", "1080%2A1920"},
        {"a b+c", "a%20b%2Bc"},
        {"AZaz09-._~", "AZaz09-._~"},
        {"!*'();:@&=+$,/?%#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D"},
        {"你", "%E4%BD%A0"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(URLEncodedString(in), out) << in;
}

TEST_F(URLEncodingTest, DecodesEscapesInTheGivenEncoding) {
    struct Case {
        std::string in;
        StringEncoding encoding;
        std::optional<std::string> out;
    };
    // Hex digits may be lower case, and '+' stays '+'. A '%' without two hex digits is copied as
    // it is. Escapes that don't make whole characters in the given encoding give nullopt.
    const std::vector<Case> cases = {
        {"%E4%BD%A0", StringEncoding::UTF8, "你"},
        {"%e4%bd%a0", StringEncoding::UTF8, "你"},
        {"a%2Bb+c", StringEncoding::UTF8, "a+b+c"},
        {"%E4%BD", StringEncoding::UTF8, std::nullopt},   // cut character
        {"%FF", StringEncoding::UTF8, std::nullopt},
        {"100%", StringEncoding::UTF8, "100%"},           // no escape: left as it is
        {"%zz%4", StringEncoding::UTF8, "%zz%4"},
        {"%2Fm%2Findex.html%3Fa%3D1", StringEncoding::UTF8, "/m/index.html?a=1"},
        {"%C4%E3好", StringEncoding::GB18030, "你好"},
        {"%C4", StringEncoding::GB18030, std::nullopt},
        {"", StringEncoding::UTF8, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(urlDecodeUsingEncoding(c.in, c.encoding), c.out) << c.in;

    const std::string mixed = "a b/c?d=你好&e=😀";
    EXPECT_EQ(urlDecodeUsingEncoding(URLEncodedString(mixed), StringEncoding::UTF8), mixed);
}
