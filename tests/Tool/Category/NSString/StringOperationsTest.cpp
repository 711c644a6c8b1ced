/*
 * Runs table-driven checks of the ext string helpers: validation, percent encoding, query strings,
 * MIME lookup, UUIDs, day differences, containment, conversions, measuring and emoji. Most tests
 * are plain gtest TESTs with no shared state. The UUID and day-difference tests use the
 * HarvestTest fixture, so their results can depend on its clock.
 */
#include <climits>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+Contains.h"
#include "Tool/Category/NSString/NSString+Emoji.h"
#include "Tool/Category/NSString/NSString+Help.h"
#include "Tool/Category/NSString/NSString+MIME.h"
#include "Tool/Category/NSString/NSString+Measure.h"
#include "Tool/Category/NSString/NSString+PercentEncoding.h"
#include "Tool/Category/NSString/NSString+UUID.h"
#include "Tool/Category/NSString/NSString+Validators.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Regex.h"
#include "platform/testing/HarvestTest.h"

namespace {

using ext::StringEncoding;

struct Check {
    const char* name;
    std::function<bool(const std::string&)> fn;
    std::string text;
    bool expected;
};

TEST(StringValidators, Table) {
    // Empty text passes both the decimal and the number check. Decimals allow at most two places
    // and a bare trailing point, but no leading zero, and neither check accepts non-ASCII digits.
    // isMobileNumber accepts the 145, 170 and 177 prefixes that isValidateTelPhoneNum refuses. A
    // quoted local part may hold two dots in a row. Dates follow the Gregorian leap rule, so
    // 2000-02-29 passes, 1900-02-29 fails and year 0000 is refused. Names must be two to five
    // characters.
    const Check cases[] = {
        {"decimal", ext::isValidDecimalNumber, "", true},
        {"decimal", ext::isValidDecimalNumber, "0", true},
        {"decimal", ext::isValidDecimalNumber, "-1.25", true},
        {"decimal", ext::isValidDecimalNumber, "1.", true},
        {"decimal", ext::isValidDecimalNumber, "01", false},
        {"decimal", ext::isValidDecimalNumber, "1.234", false},
        {"decimal", ext::isValidDecimalNumber, "１", false},
        {"number", ext::validateNumber, "", true},
        {"number", ext::validateNumber, "0123", true},
        {"number", ext::validateNumber, "12a", false},
        {"number", ext::validateNumber, "٣", false},
        {"letters", ext::validatecharcate, "abC", true},
        {"letters", ext::validatecharcate, "ab1", false},
        {"mobile", ext::isMobileNumber, "14512345678", true},
        {"mobile", ext::isMobileNumber, "17012345678", true},
        {"mobile", ext::isMobileNumber, "17712345678", true},
        {"mobile", ext::isMobileNumber, "17051234567", true},
        {"mobile", ext::isMobileNumber, "1381234567", false},
        {"mobile", ext::isMobileNumber, "12345678901", false},
        {"mobile", ext::isMobileNumber, "13812345678\n", false},
        {"email", ext::validateEmail, "A.B@Example.com", true},
        {"email", ext::validateEmail, "a@[127.0.0.1]", true},
        {"email", ext::validateEmail, "\"x..y\"@a.cn", true},
        {"email", ext::validateEmail, "x..y@a.cn", false},
        {"email", ext::validateEmail, "a@b", false},
        {"email", ext::validateEmail, "a@@b.cn", false},
        {"email", ext::validateEmail, "a b@c.cn", false},
        {"nick", ext::validateNick, "小明_abc9", true},
        {"nick", ext::validateNick, "Émile", true},
        {"nick", ext::validateNick, "a b", false},
        {"nick", ext::validateNick, "", false},
        {"password", ext::validatePassW, "abc123", true},
        {"password", ext::validatePassW, "ABCDEF123", true},
        {"password", ext::validatePassW, "abc12", false},
        {"password", ext::validatePassW, "abcdefghij1234567", false},
        {"password", ext::validatePassW, "abc_123", false},
        {"date", ext::isDate, "2016-02-29", true},
        {"date", ext::isDate, "2000-02-29", true},
        {"date", ext::isDate, "2016-12-31", true},
        {"date", ext::isDate, "2015-02-29", false},
        {"date", ext::isDate, "1900-02-29", false},
        {"date", ext::isDate, "2016-04-31", false},
        {"date", ext::isDate, "2016-13-01", false},
        {"date", ext::isDate, "0000-01-01", false},
        {"chinese", ext::isValidChinese, "中文", true},
        {"chinese", ext::isValidChinese, "中a", false},
        {"chinese", ext::isValidChinese, "", false},
        {"name", ext::isValidateName, "张三", true},
        {"name", ext::isValidateName, "欧阳娜娜娜", true},
        {"name", ext::isValidateName, "张", false},
        {"name", ext::isValidateName, "欧阳娜娜娜娜", false},
        {"name", ext::isValidateName, "张a", false},
        {"name", ext::isValidateName, "一二", false}, // U+4E00 lies just below the range
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.text), c.expected) << c.name << " of \"" << c.text << "\"";
    // isValidateByRegex must match the whole text, so a trailing "x" after the match fails.
    EXPECT_TRUE(ext::isValidateByRegex("ab12", "[a-z]+\\d+"));
    EXPECT_FALSE(ext::isValidateByRegex("ab12x", "[a-z]+\\d+"));
    EXPECT_FALSE(ext::isValidateByRegex("ab", "([a-z")); // a broken pattern matches nothing
}

TEST(StringPercentEncoding, EncodersAndDecoders) {
    EXPECT_EQ(ext::URLEncodedString("a b+c", StringEncoding::UTF8), "a%20b%2Bc");
    // The encoding argument decides which bytes get escaped: "你" becomes two escapes in GB18030
    // here and three in UTF-8 below.
    EXPECT_EQ(ext::URLEncodedString("你", StringEncoding::GB18030), "%C4%E3");
    EXPECT_EQ(ext::URLGBKEncodedString("café"), "caf%E9");
    EXPECT_EQ(ext::URLGBKEncodedString("你"), std::nullopt);
    EXPECT_EQ(ext::URLCFEncodedString("1080*1920"), "1080%2A1920");
    EXPECT_EQ(ext::urlEncode("\"a b\"/?"), "%22a%20b%22%2F%3F");
    EXPECT_EQ(ext::urlEncodeUsingEncoding("你", StringEncoding::UTF8), "%E4%BD%A0");
    EXPECT_EQ(ext::encodeToPercentEscapeString("^!"), "%5E%21");
    // URLDecodedString keeps '+' as it is, while decodeFromPercentEscapeString below turns an
    // unescaped '+' into a space. urlDecode returns nullopt when the escapes stop partway through
    // a UTF-8 sequence.
    EXPECT_EQ(ext::URLDecodedString("%E4%BD%A0+"), "你+");
    EXPECT_EQ(ext::urlDecode("%E4%BD"), std::nullopt);
    EXPECT_EQ(ext::decodeFromPercentEscapeString("a+b%2B"), "a b+");
    EXPECT_EQ(ext::getTipsValue("one\\ntwo\\n"), "one\ntwo\n");
}

TEST(StringPercentEncoding, QueryStrings) {
    using Map = std::map<std::string, std::string>;
    // decodeURLString reads the query after '?' and splits it on '&'. It drops a pair with no '=',
    // lets a later key overwrite an earlier one, and leaves values escaped. Here the second '?'
    // cuts "3?z=9" down to "3".
    EXPECT_EQ(ext::decodeURLString("http://h/p?a=1&b=%20&c&a=3?z=9"), (Map{{"a", "3"}, {"b", "%20"}}));
    EXPECT_TRUE(ext::decodeURLString("http://h/p").empty());
    // encodeParam drops pairs with no '=' and escapes each value after its first '='. So "x/y=z"
    // becomes "x%2Fy%3Dz", and a lone "b" leaves an empty string.
    EXPECT_EQ(ext::encodeParam("a=1 2&b&c=x/y=z"), "a=1%202&c=x%2Fy%3Dz");
    EXPECT_EQ(ext::encodeParam("b"), "");
    // With encoding on, space and '/' are escaped but the apostrophe and '%' are kept. A base that
    // already has a query is joined with '&' instead of '?'.
    EXPECT_EQ(ext::URLWithBaseString("http://h/p", {{"k", "a b'%/"}, {"n", "1"}}, true), "http://h/p?k=a%20b'%%2F&n=1");
    EXPECT_EQ(ext::URLWithBaseString("http://h/p?x=0", {{"k", "a b"}}, false), "http://h/p?x=0&k=a b");
    // Values are percent-decoded and each ends at its next '='. A pair with no '=' is left out,
    // and so is one whose value does not decode.
    EXPECT_EQ(ext::dictionaryFromURLParameters("a=%E4%BD%A0&b=1=2&c&d=%E4"), (Map{{"a", "你"}, {"b", "1"}}));
}

TEST(StringMIME, Table) {
    const auto table = ext::MIMEDict();
    ASSERT_EQ(table.size(), 195u);
    EXPECT_EQ(table.front(), (std::pair<std::string, std::string>{"", "application/octet-stream"}));
    EXPECT_EQ(table.back().first, "zip");
    // Lookups ignore case, as "PNG" and "PDF" show, and an unknown extension gives nullopt.
    // MIMEType takes the extension from a path and gives application/octet-stream when there is
    // none.
    EXPECT_EQ(ext::MIMETypeForExtension("PNG"), "image/png");
    EXPECT_EQ(ext::MIMETypeForExtension("docx"),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    EXPECT_EQ(ext::MIMETypeForExtension("nope"), std::nullopt);
    EXPECT_EQ(ext::MIMEType("dir/report.PDF"), "application/pdf");
    EXPECT_EQ(ext::MIMEType("README"), "application/octet-stream");
}

class StringClockTest : public harness::HarvestTest {};

TEST_F(StringClockTest, UUIDTexts) {
    const std::string a = ext::UUID(), b = ext::UUID();
    EXPECT_TRUE(fnd::Regex::matches(a, "[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")) << a;
    EXPECT_NE(a, b);
    // UUIDTimestamp is compared with the fixture clock's current time in milliseconds, so both
    // reads must see the same now.
    EXPECT_EQ(ext::UUIDTimestamp(), fnd::Date::millisecondsString(fnd::Date::now()));
}

TEST_F(StringClockTest, DayDifference) {
    // The result is the first date minus the second, in whole days, and a trailing space is
    // accepted. 2016 is a leap year, so February has 29 days. Text that does not parse gives
    // nullopt.
    EXPECT_EQ(ext::differencewithDate("2016-03-01 ", "2016-02-01 "), 29);
    EXPECT_EQ(ext::differencewithDate("2016-01-01", "2016-01-31"), -30);
    EXPECT_EQ(ext::differencewithDate("soon", "2016-01-31 "), std::nullopt);
}

TEST(StringContains, ChecksAndConversions) {
    EXPECT_EQ(ext::filterHTML("<p>a&nbsp;b</p><b>c</b> <br"), "a bc <br");
    EXPECT_FALSE(ext::isContainChinese("abc é"));
    EXPECT_FALSE(ext::isContainChinese("😀"));
    EXPECT_TRUE(ext::isContainChinese("a你"));
    EXPECT_TRUE(ext::isContainBlank("a b"));
    EXPECT_FALSE(ext::isContainBlank("a\tb"));
    EXPECT_TRUE(ext::containsCharacterSet("abc", "xyzc"));
    EXPECT_TRUE(ext::containsCharacterSet("价格", "格"));
    EXPECT_FALSE(ext::containsCharacterSet("abc", "xyz"));
    EXPECT_TRUE(ext::containsaString("abc", "bc"));
    EXPECT_FALSE(ext::containsaString("abc", ""));

    EXPECT_EQ(ext::makeUnicodeToString("\\u4f60\\u597d"), "你好");
    // An escaped surrogate pair joins into one character outside the basic plane, and other
    // escapes such as \t are decoded too. A lone trailing backslash yields nullopt.
    EXPECT_EQ(ext::makeUnicodeToString("\\ud83d\\ude00 say \"hi\""), "😀 say \"hi\"");
    EXPECT_EQ(ext::makeUnicodeToString("a\\tb"), "a\tb");
    EXPECT_EQ(ext::makeUnicodeToString("dangling\\"), std::nullopt);

    struct Count {
        std::string text;
        long words;
    };
    // Words are split by whitespace, but each Chinese character counts as a word on its own, so
    // "你好" and "你 a" both give 2.
    for (const auto& c : {Count{"ab c", 2}, Count{"你好", 2}, Count{" \t ", 0}, Count{"你 a", 2}, Count{"", 0}})
        EXPECT_EQ(ext::wordsCount(c.text), c.words) << c.text;
}

TEST(StringHelp, Conversions) {
    struct Case {
        std::string text, grouped;
    };
    for (const auto& c : {Case{"12345678", "1234 5678"}, Case{"123456", "1234 56"}, Case{"123", " 123"},
                          Case{"1234", "1234"}, Case{"", ""}, Case{"一二三四五", "一二三四 五"}})
        EXPECT_EQ(ext::changStringWith(c.text), c.grouped) << c.text;

    // convertToInt counts an ASCII character as 1 and a Chinese one as 2, giving 3.
    // getCharacterFormStr counts characters, giving 2.
    EXPECT_EQ(ext::convertToInt("a你"), 3);
    EXPECT_EQ(ext::getCharacterFormStr("a你"), 2);
    // StringToInt skips leading whitespace and stops at the first non-digit. It clamps
    // out-of-range values to INT_MAX or INT_MIN, and gives 0 when no number leads the text.
    EXPECT_EQ(ext::StringToInt(" -42abc"), -42);
    EXPECT_EQ(ext::StringToInt("99999999999"), INT_MAX);
    EXPECT_EQ(ext::StringToInt("-99999999999"), INT_MIN);
    EXPECT_EQ(ext::StringToInt("x1"), 0);
    EXPECT_EQ(ext::lowercaseFirstCharacter("ABC"), "aBC");
    EXPECT_EQ(ext::uppercaseFirstCharacter("éa"), "Éa");
    EXPECT_EQ(ext::uppercaseFirstCharacter(""), "");
    EXPECT_TRUE(ext::isEmpty(" \n\t\u3000"));
    EXPECT_FALSE(ext::isEmpty(" a "));
    EXPECT_EQ(ext::md5HexDigest(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(ext::parseByte2HexString("\x01\xAB\x7F"), "01ab7f");
    EXPECT_EQ(ext::parseByteArray2HexString(""), "");
    EXPECT_EQ(ext::filterTheForeAndAftWhitespaceAndLineBreaks("  a\r\nb \n"), "ab");
    EXPECT_EQ(ext::stringByFloat(2.5), "2.50");
    EXPECT_EQ(ext::stringByFloat(-0.004), "-0.00");
    EXPECT_EQ(ext::byteLenth("a你😀"), 5);
    EXPECT_EQ(ext::encryptedTel("13812345678"), "138*****678");
    EXPECT_EQ(ext::encryptedTel("1381234567"), "1381234567");

    // Numbers are true when nonzero. Text is true for "true" but not for "TRUE" or "1", and null
    // is false.
    EXPECT_TRUE(ext::returnValidBOOLValue(true));
    EXPECT_TRUE(ext::returnValidBOOLValue(2));
    EXPECT_TRUE(ext::returnValidBOOLValue("true"));
    EXPECT_FALSE(ext::returnValidBOOLValue(0));
    EXPECT_FALSE(ext::returnValidBOOLValue("TRUE"));
    EXPECT_FALSE(ext::returnValidBOOLValue("1"));
    EXPECT_FALSE(ext::returnValidBOOLValue(nullptr));
}

TEST(StringMeasure, SizesAndReversal) {
    const gfx::Font font = gfx::Font::systemFont(15);
    const std::string text = "金额 收益 日期 金额 收益 日期 金额 收益 日期";
    // Heights and widths come back rounded up to whole points. At a width of 60 points the text
    // wraps to more than one line. Constrained to one line's height, it lays out as a single wider
    // line.
    const double oneLine = ext::heightWithFont("金额", font, 300);
    EXPECT_GT(oneLine, 0);
    EXPECT_EQ(oneLine, std::ceil(oneLine));
    EXPECT_GT(ext::heightWithFont(text, font, 60), oneLine);
    const gfx::Size wide = ext::sizeWithFontConstrainedToHeight(text, font, oneLine);
    EXPECT_EQ(wide.height, oneLine);
    EXPECT_GT(wide.width, 60);
    const gfx::Size narrow = ext::sizeWithFontConstrainedToWidth(text, font, 60);
    EXPECT_LE(narrow.width, 60);
    EXPECT_EQ(narrow.height, ext::heightWithFont(text, font, 60));

    EXPECT_EQ(ext::reverseUTF16String("ab😀你"), "你😀ba");
}

TEST(StringEmoji, ComposedCharacters) {
    EXPECT_TRUE(ext::stringContainsEmoji("hi😀"));
    EXPECT_TRUE(ext::stringContainsEmoji("1\u20E3"));
    EXPECT_TRUE(ext::stringContainsEmoji("★"));
    EXPECT_TRUE(ext::stringContainsEmoji("©"));
    EXPECT_FALSE(ext::stringContainsEmoji("你好 abc"));
    EXPECT_FALSE(ext::stringContainsEmoji("é"));
    // removeEmoji drops the emoji and ☀ but keeps ©, which stringContainsEmoji above does count,
    // so the two functions do not use the same set.
    EXPECT_EQ(ext::removeEmoji("a😀b☀c©"), "abc©");
    EXPECT_EQ(ext::removeEmoji("你好"), "你好");
}

} // namespace
