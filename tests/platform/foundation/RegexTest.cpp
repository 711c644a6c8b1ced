#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Regex.h"
#include "platform/testing/HarvestTest.h"

using fnd::Regex;

namespace {

const char* kDecimal = R"(^$|^\-?([1-9]\d*|0)(\.\d{0,2})?$)";
const char* kDigits = "^[0-9]*$";
const char* kLetters = "^[a-zA-Z]*$";
const char* kMobile = R"(^1(3[0-9]|4[57]|5[0-35-9]|8[0-9]|70)\d{8}$)";
const char* kMobileAlt = R"((^1(3[4-9]|4[7]|5[0-27-9]|7[8]|8[2-478])\d{8}$)|(^1705\d{7}$))";
const char* kNick = R"([\u4E00-\u9FA5\uF900-\uFA2D\w]+)";
const char* kPassword = "^[a-zA-Z0-9]{6,16}$";
const char* kDate =
    "(([0-9]{3}[1-9]|[0-9]{2}[1-9][0-9]{1}|[0-9]{1}[1-9][0-9]{2}|[1-9][0-9]{3})-(((0[13578]|1[02])-(0[1-9]|[12][0-9]|3[01]))|"
    "((0[469]|11)-(0[1-9]|[12][0-9]|30))|(02-(0[1-9]|[1][0-9]|2[0-8]))))|((([0-9]{2})(0[48]|[2468][048]|[13579][26])|"
    "((0[48]|[2468][048]|[3579][26])00))-02-29)";
const char* kChinese = "^[一-龥]+$";
const char* kEmail =
    R"re((?:[a-z0-9!#$%&'*+/=?^_`{|}~-]+(?:\.[a-z0-9!#$%&'*+/=?^_`{|}~-]+)*|"(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21\x23-\x5b\x5d-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])*")@(?:(?:[a-z0-9](?:[a-z0-9-]*[a-z0-9])?\.)+[a-z0-9](?:[a-z0-9-]*[a-z0-9])?|\[(?:(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?)\.){3}(?:25[0-5]|2[0-4][0-9]|[01]?[0-9][0-9]?|[a-z0-9-]*[a-z0-9]:(?:[\x01-\x08\x0b\x0c\x0e-\x1f\x21-\x5a\x53-\x7f]|\\[\x01-\x09\x0b\x0c\x0e-\x7f])+)\]))re";

// `whole` is the expected result of Regex::matches; options default to None.
struct Case {
    const char* pattern;
    std::string text;
    bool whole;
    unsigned options = Regex::None;
};

} // namespace

class RegexTest : public harness::HarvestTest {};

TEST_F(RegexTest, WholeTextMatchesOfTheValidators) {
    // A trailing newline fails every anchored validator here because matches needs the whole text.
    // kNick accepts kana only with UnicodeClasses, and the date pattern accepts 2000-02-29 but
    // refuses 1900-02-29.
    const Case cases[] = {
        {kDecimal, "", true},         {kDecimal, "0", true},         {kDecimal, "-12.5", true},
        {kDecimal, "12.", true},      {kDecimal, "012", false},      {kDecimal, "1.234", false},
        {kDecimal, "12\n", false},    {kDecimal, "１２", false},     {kDecimal, "-", false},
        {kDigits, "", true},          {kDigits, "123", true},        {kDigits, "123\n", false},
        {kDigits, "\n", false},       {kDigits, "12a", false},       {kLetters, "abcXYZ", true},
        {kLetters, "é", false},       {kMobile, "13800138000", true}, {kMobile, "12800138000", false},
        {kMobile, "1380013800０", false}, // a full-width digit is not a digit here
        {kMobile, "138001380001", false}, {kMobileAlt, "17051234567", true}, {kMobileAlt, "13412345678", true},
        {kMobileAlt, "1341234567", false}, {kMobileAlt, "17061234567", false},
        {kNick, "张三abc_1", true},   {kNick, "兀", true},           {kNick, "张 三", false},
        {kNick, "", false},           {kNick, "ひらがな", false},    {kNick, "ひらがな", true, Regex::UnicodeClasses},
        {kPassword, "abc123", true},  {kPassword, "abc12", false},   {kPassword, "abcdefghij1234567", false},
        {kPassword, "abc123\n", false},
        {kDate, "2019-12-31", true},  {kDate, "2020-02-29", true},   {kDate, "2000-02-29", true},
        {kDate, "2019-02-29", false}, {kDate, "1900-02-29", false},  {kDate, "2019-04-31", false},
        {kDate, "0000-01-01", false}, {kDate, "2019-12-31 ", false}, {kDate, "x2019-12-31", false},
        {kChinese, "中文", true},     {kChinese, "龥一", true},      {kChinese, "中文a", false},
        {kChinese, "", false},        {kChinese, "中文\n", false},   {kChinese, "龦", false},
        {kEmail, "a.b+c@example.com", true}, {kEmail, "\"at@home\"@example.com", true}, {kEmail, "\"a b\"@example.com", false},
        {kEmail, "user@[192.168.0.1]", true}, {kEmail, "a@b", false}, {kEmail, "a@@b.com", false},
        {kEmail, "A@EXAMPLE.COM", false}, {kEmail, "A@EXAMPLE.COM", true, Regex::CaseInsensitive},
    };
    for (const auto& c : cases) {
        // On failure, the message shows both the pattern and the text.
        EXPECT_EQ(Regex::matches(c.text, c.pattern, c.options), c.whole) << c.pattern << " on \"" << c.text << "\"";
    }
}

TEST_F(RegexTest, EscapesAnchorsAndSearch) {
    EXPECT_TRUE(Regex::matches("一", R"(\u4e00)"));
    EXPECT_TRUE(Regex::matches("A", R"(\x41)"));
    EXPECT_TRUE(Regex::matches("😀", R"(\u{1F600})"));
    EXPECT_TRUE(Regex::matches("一", R"(\x{4e00})"));
    EXPECT_TRUE(Regex::matches("[一]", R"(\[[\x{4e00}-\x{9fa5}]\])"));
    EXPECT_TRUE(Regex::matches("😀", R"(\U0001F600)"));
    EXPECT_TRUE(Regex::matches("\\xx", R"(\\x{2})"));       // an escaped backslash, then x twice
    EXPECT_TRUE(Regex::matches("a\\x{41}", R"(a\Q\x{41}\E)")); // quoted text stays literal
    EXPECT_TRUE(Regex::matches("a\tb", R"(a\tb)"));
    // '.' matches a NUL byte but not a newline.
    EXPECT_TRUE(Regex::matches(std::string("a\0b", 3), "a.b"));
    EXPECT_FALSE(Regex::matches("a\nb", "a.b"));
    EXPECT_TRUE(Regex::matches("x9", R"(x\d)", Regex::UnicodeClasses));
    // Without UnicodeClasses, \d does not match a non-ASCII digit.
    EXPECT_FALSE(Regex::matches("x٩", R"(x\d)"));
    EXPECT_TRUE(Regex::matches("x٩", R"(x\d)", Regex::UnicodeClasses));

    // Search: "$" also matches before a final line break, as on the platform.
    EXPECT_TRUE(Regex::search("abc\n", "c$"));
    EXPECT_FALSE(Regex::search("abc\nd", "c$"));
    EXPECT_TRUE(Regex::search("call 13800138000 now", R"(1[3-9]\d{9})"));
    // The same pattern fails under matches because the surrounding words are not part of the
    // match.
    EXPECT_FALSE(Regex::matches("call 13800138000 now", R"(1[3-9]\d{9})"));
    EXPECT_TRUE(Regex::matches("13800138000", R"(1[3-9]\d{9})")); // no anchors needed for a whole match

    auto han = Regex::compile("[一-龥]");
    ASSERT_TRUE(han);
    const auto all = han->allMatches("a中b文c");
    ASSERT_EQ(all.size(), 2u);
    // Ranges are {offset, length} in bytes: each of these characters is three bytes, starting at
    // bytes 1 and 5.
    EXPECT_EQ(all[0].range, (Regex::Range{1, 3}));
    EXPECT_EQ(all[1].range, (Regex::Range{5, 3}));
    EXPECT_EQ(Regex::compile("x*")->allMatches("中x").size(), 3u); // empty matches step whole characters
    // Groups are optional: the unmatched (a) is empty, and (b) matched at byte 1.
    auto m = Regex::compile("(a)|(b)")->firstMatch("zb");
    ASSERT_TRUE(m);
    ASSERT_EQ(m->groups.size(), 2u);
    EXPECT_FALSE(m->groups[0]);
    EXPECT_EQ(m->groups[1], (Regex::Range{1, 1}));
    // Starting at offset 2 is past the only 'b'. Offset 9 is beyond the text and gives no match
    // rather than an error.
    EXPECT_FALSE(Regex::compile("b")->firstMatch("abc", 2));
    EXPECT_FALSE(Regex::compile("b")->firstMatch("abc", 9));
    EXPECT_FALSE(Regex::compile(".")->firstMatch("中", 1)); // inside a character
}

TEST_F(RegexTest, BadInputIsNoMatchNeverACrash) {
    for (const char* pattern : {"([", "[z-a]", "a{2,1}", "(?<", "\xff", "\xe4\xb8"}) {
        EXPECT_FALSE(Regex::isValid(pattern)) << pattern;
        EXPECT_FALSE(Regex::compile(pattern));
        EXPECT_FALSE(Regex::matches("anything", pattern));
        EXPECT_FALSE(Regex::search("anything", pattern));
    }
    for (std::string text : {std::string("\xff"), std::string("中\xe6"), std::string("\xc0\xaf"), std::string("\xed\xa0\x80")}) {
        EXPECT_FALSE(Regex::matches(text, ".*")) << "invalid UTF-8 text";
        EXPECT_FALSE(Regex::search(text, ""));
        EXPECT_TRUE(Regex::compile(".*")->allMatches(text).empty());
    }
    // Runaway backtracking ends at the match limit as no match.
    EXPECT_FALSE(Regex::matches(std::string(28, 'a') + "!", "(a|aa)+"));
    EXPECT_FALSE(Regex::search(std::string(5000, 'a') + "!", R"((\w+\s?)*$)"));
}

TEST_F(RegexTest, CompiledOnceAndSharedAcrossThreads) {
    // The same pattern and options return the same cached object, different options give a
    // different one, and pattern() returns the source text.
    EXPECT_EQ(Regex::compile(kMobile), Regex::compile(kMobile));
    EXPECT_NE(Regex::compile("abc"), Regex::compile("abc", Regex::CaseInsensitive));
    EXPECT_EQ(Regex::compile(kMobile)->pattern(), kMobile);

    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 300; ++i) {
                if (!Regex::matches("13800138000", kMobile)) ++wrong;
                if (Regex::matches("2019-02-29", kDate)) ++wrong;
                // Fresh patterns keep the cache busy while others read it.
                const std::string n = std::to_string(t * 1000 + i);
                // Each iteration builds a pattern no other thread uses, so new cache entries are
                // added while the shared ones are read.
                if (!Regex::matches(n, "^" + n + "$")) ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}
