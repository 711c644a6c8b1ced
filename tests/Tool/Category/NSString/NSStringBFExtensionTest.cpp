/*
 * Tests the string helpers from NSString+BFExtension.h, each against a table of inputs and
 * expected outputs: hashing, character-aware reversal, mobile-number checks, money formatting,
 * masking, ID length and date formatting. Every EXPECT streams its input, so a failing row names
 * itself. The reversal and masking rows are built from raw UTF-8 escapes, so characters made of
 * several code points, or lying outside the basic plane, are checked as single units.
 */
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Text.h"
#include "platform/testing/HarvestTest.h"

using namespace ext;

class NSStringBFExtensionTest : public harness::HarvestTest {};

struct TextCase {
    std::string in;
    std::string out;
};

TEST_F(NSStringBFExtensionTest, MD5IsPlainLowerCaseHexUpToTheFirstNul) {
    // The row with an embedded NUL uses the length constructor. Built from a plain literal, the
    // std::string would stop at the NUL, and the row could not show how toMD5 treats the bytes
    // after it.
    const std::vector<TextCase> cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"123456", "e10adc3949ba59abbe56e057f20f883e"},
        {"你好", "7eca689f0d3389d9dea66ae112e5cfd7"},
        {std::string("a\0b", 3), "0cc175b9c0f1b6a831c399e269772661"},
    };
    for (const auto& c : cases) EXPECT_EQ(toMD5(c.in), c.out) << c.in;
}

TEST_F(NSStringBFExtensionTest, ReverseKeepsComposedCharactersWhole) {
    const std::vector<TextCase> cases = {
        {"", ""},
        {"abc", "cba"},
        {"禾澜通", "通澜禾"},
        {"e\xCC\x81x", "xe\xCC\x81"},                       // e + combining acute
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "a", "a\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"}, // thumbs up, skin tone
        {"\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5",
         "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3"}, // two flags
    };
    for (const auto& c : cases) EXPECT_EQ(reverseString(c.in), c.out) << c.in;
    // ASCII takes a shorter way; CR LF stays one character there too.
    for (const std::string in : {"a\r\nb", "\r\r\n", "\n\r", "\r\n\r\n", "\n\r\n\r", "uuid-1F2E3.2.0"}) {
        const auto chars = fnd::text::graphemes(in);
        EXPECT_EQ(reverseString(in), std::accumulate(chars.rbegin(), chars.rend(), std::string())) << in;
    }
}

TEST_F(NSStringBFExtensionTest, MainlandMobileNumbers) {
    // Only eleven ASCII digits with an accepted prefix pass: 138, 150, 189, 134, 153 and 180 do;
    // 145, 177 and 154 don't. A trailing newline, a country code or full-width digits each fail.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"13812345678", true},  {"15012345678", true},  {"18912345678", true},
        {"13412345678", true},  {"15312345678", true},  {"18012345678", true},
        {"1381234567", false},  {"138123456789", false}, {"+8613812345678", false},
        {"14512345678", false}, {"17712345678", false},  {"15412345678", false},
        {"1381234567a", false}, {"", false},             {"13812345678\n", false},
        {"１３８１２３４５６７８", false}, // full-width digits
    };
    for (const auto& [text, valid] : cases) EXPECT_EQ(isValidateTelPhoneNum(text), valid) << text;
}

TEST_F(NSStringBFExtensionTest, MoneyTexts) {
    // Text is read from its leading number, so "  12abc" gives 12 and text with no number gives 0.
    // The value is then rounded to two places with a comma every three integer digits. Values that
    // don't come out finite format as 0.00.
    const std::vector<TextCase> cases = {
        {"0", "0.00"},
        {"999", "999.00"},
        {"1000", "1,000.00"},
        {"-1000", "-1,000.00"},
        {"1234567.891", "1,234,567.89"},
        {"12344.89", "12,344.89"},
        {"100000", "100,000.00"},
        {"abc", "0.00"},
        {"", "0.00"},
        {"  12abc", "12.00"},
        {"1e999", "0.00"}, // overflows to infinity
        {"inf", "0.00"},
        {"nan", "0.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(doWithMoney(c.in), c.out) << c.in;
    EXPECT_EQ(doWithMoney(12344.89), "12,344.89");
    EXPECT_EQ(doWithMoney(std::numeric_limits<double>::infinity()), "0.00");
    EXPECT_EQ(doWithMoney(-std::numeric_limits<double>::infinity()), "0.00");
    EXPECT_EQ(doWithMoney(std::nan("")), "0.00");
    EXPECT_EQ(doWithMoney(1e20), "100,000,000,000,000,000,000.00");

    const std::vector<TextCase> commas = {
        {"", ""}, {"1", "1"}, {"123", "123"}, {"1234", "1,234"}, {"123456", "123,456"}, {"1234567", "1,234,567"},
    };
    for (const auto& c : commas) EXPECT_EQ(insertComma(c.in), c.out) << c.in;
}

TEST_F(NSStringBFExtensionTest, MaskingNeverReadsPastTheTextOrSplitsACharacter) {
    // Three units stay, up to four more become stars, and the rest stays. Units are UTF-16, so in
    // the emoji row the emoji and "56" fill the four masked places and "78" remains.
    const std::vector<TextCase> phones = {
        {"13812345678", "138****5678"},
        {"", ""},
        {"138", "138"},
        {"13812", "138**"},
        {"1381234", "138****"},
        {"138\xF0\x9F\x98\x80" "5678", "138****78"}, // the emoji fills two of the four units
    };
    for (const auto& c : phones) EXPECT_EQ(showSecurePhone(c.in), c.out) << c.in;

    // A name keeps its first and last character and gets a star for each one between. A
    // two-character name stars its last character, and a single character is left alone.
    const std::vector<TextCase> names = {
        {"", ""},
        {"李", "李"},
        {"张三", "张*"},
        {"王小明", "王*明"},
        {"欧阳娜娜", "欧**娜"},
        {"Ann", "A*n"},
        {"\xF0\x9F\x98\x80小明", "\xF0\x9F\x98\x80*明"},
    };
    for (const auto& c : names) EXPECT_EQ(hidenName(c.in), c.out) << c.in;

    // Six characters stay, then up to eight stars, then whatever is left. So 18 characters give 6
    // + 8 + 4, 15 give 6 + 8 + 1, and 13 give 6 + 7 with nothing after.
    const std::vector<TextCase> ids = {
        {"11010119900307777X", "110101********777X"},
        {"110101900307777", "110101********7"},
        {"1101011990030", "110101*******"},
        {"110101", "110101"},
        {"1101", "1101"},
        {"", ""},
    };
    for (const auto& c : ids) EXPECT_EQ(hidenIdCardNumber(c.in), c.out) << c.in;
}

TEST_F(NSStringBFExtensionTest, SmallTests) {
    for (size_t n = 13; n <= 20; ++n)
        EXPECT_EQ(isIdCardNumberCorrect(std::string(n, 'x')), n >= 15 && n <= 18) << n;
    EXPECT_TRUE(isIdCardNumberCorrect("一二三四五六七八九十一二三四五")); // counted in characters, not bytes

    EXPECT_FALSE(checkNullString(std::nullopt));
    EXPECT_TRUE(checkNullString(std::string()));
    EXPECT_FALSE(checkNullString(std::string(" ")));

    EXPECT_EQ(stringWithDate(std::nullopt, "yyyy"), std::nullopt);
    EXPECT_EQ(stringWithDate(fnd::Clock::kVirtualEpoch, "yyyy-MM-dd HH:mm"), "2026-12-01 10:00");
    // The millisecond string is expected to fall on the harness clock's current day, so only the
    // time follows the day label.
    EXPECT_EQ(qvmDateFormat("1796090400000"), "今天 10:00");
}
