/*
 * Tests the UTF-8 text helpers. They map between UTF-16 unit indexes and byte offsets, and cut or
 * truncate text without splitting a code point or grapheme cluster. They split text into clusters
 * across emoji sequences, flags, combining marks and scripts with vowel signs. They also trim,
 * remove control and format characters, compare and upper-case ASCII, and validate UTF-8.
 * Throughout, an invalid byte counts as one unit and one cluster.
 */
#include <string>
#include <vector>

#include "platform/foundation/Text.h"
#include "platform/testing/HarvestTest.h"

using namespace fnd;

class TextTest : public harness::HarvestTest {};

namespace {
// Each constant is one grapheme cluster. The Graphemes test checks this by splitting their
// concatenation back into exactly these parts.
const std::string kGrin = "\xF0\x9F\x98\x80";                                  // 😀 (2 units)
const std::string kThumbDark = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBF";             // 👍🏿
const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // 👨‍👩‍👧
const std::string kFlagCN = "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3";                // 🇨🇳
const std::string kFlagJP = "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5";                // 🇯🇵
const std::string kHeart = "\xE2\x9D\xA4\xEF\xB8\x8F";                         // ❤️
const std::string kKeycap = "1\xEF\xB8\x8F\xE2\x83\xA3";                       // 1️⃣
const std::string kEAcute = "e\xCC\x81";                                       // e + combining acute
const std::string kHangul = "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB";            // 한 as jamo
} // namespace

TEST_F(TextTest, Utf16LengthsAndOffsets) {
    // Each of the two leading characters is 3 bytes and one unit, the emoji is 4 bytes and two
    // units, and each letter is one unit: 6 units in 12 bytes. So unit 2 is byte 6 and unit 4 is
    // byte 10.
    const std::string s = "理财" + kGrin + "ab";
    EXPECT_EQ(text::utf16Length(""), 0u);
    EXPECT_EQ(text::utf16Length("理财"), 2u);
    EXPECT_EQ(text::utf16Length(s), 6u);
    EXPECT_EQ(text::utf16Length(kFamily), 8u);
    EXPECT_EQ(text::utf16Length("\xff" "a"), 2u); // a bad byte counts as one unit

    EXPECT_EQ(text::byteOffset(s, 0), 0u);
    EXPECT_EQ(text::byteOffset(s, 2), 6u);
    EXPECT_EQ(text::byteOffset(s, 3), 6u); // inside the surrogate pair → its start
    EXPECT_EQ(text::byteOffset(s, 4), 10u);
    // An index past the end clamps to the string's size instead of failing.
    EXPECT_EQ(text::byteOffset(s, 99), s.size());
    EXPECT_EQ(text::utf16Index(s, 3), 1u);
    // Byte 7 lies inside the emoji that starts at byte 6, so the result is that emoji's first
    // unit, 2.
    EXPECT_EQ(text::utf16Index(s, 7), 2u); // inside the emoji's bytes → its start
    EXPECT_EQ(text::utf16Index(s, 10), 4u);
    EXPECT_EQ(text::utf16Index(s, s.size()), 6u);
}

TEST_F(TextTest, TheLastCharacterAndRangesBetweenIndexes) {
    // Where a figure's sign or unit begins, in UTF-16 units.
    EXPECT_EQ(text::lastCharacterStart(""), 0u);
    EXPECT_EQ(text::lastCharacterStart("%"), 0u);
    // "12.35%" has 6 units, so its last character starts at 5. In "1.2345元", the last character
    // starts at 6.
    EXPECT_EQ(text::lastCharacterStart("12.35%"), 5u);
    EXPECT_EQ(text::lastCharacterStart("1.2345元"), 6u);
    EXPECT_EQ(text::lastCharacterStart("8.5" + kGrin), 3u);  // a surrogate pair from its start
    // A trailing lead byte with no continuation still counts as one unit, at index 3.
    EXPECT_EQ(text::lastCharacterStart("8.5\xE5"), 3u);      // a cut sequence counts as one unit

    struct Span {
        size_t location, length;
    };
    // utf16Range fills any struct that has location and length fields from a start and an end
    // index. The length is end minus start, here 5 - 2 = 3, and 0 when the end comes first.
    const auto span = text::utf16Range<Span>(2, 5);
    EXPECT_EQ(span.location, 2u);
    EXPECT_EQ(span.length, 3u);
    EXPECT_EQ(text::utf16Range<Span>(5, 2).length, 0u);  // backwards: empty
    EXPECT_EQ(text::utf16Range<Span>(4, 4).location, 4u);
}

TEST_F(TextTest, CutsNeverSplitACharacter) {
    const std::string s = "稳健" + kGrin + "理财";
    struct Row {
        size_t location, length;
        std::string expected;
    };
    // Locations and lengths are UTF-16 units over a 6-unit string whose emoji takes units 2 and 3.
    // A length of size_t(-1) runs to the end without overflowing.
    const Row rows[] = {
        {0, 2, "稳健"},
        {0, 3, "稳健"},            // would end inside the emoji: left out
        {0, 4, "稳健" + kGrin},
        {3, 2, kGrin + "理"},     // starts inside the emoji: included whole
        {4, 10, "理财"},
        {6, 1, ""},
        {99, 1, ""},
        {1, static_cast<size_t>(-1), "健" + kGrin + "理财"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.location) + "," + std::to_string(r.length));
        const std::string cut = text::substring(s, r.location, r.length);
        EXPECT_EQ(cut, r.expected);
        EXPECT_TRUE(text::isValidUtf8(cut));
    }
    EXPECT_EQ(text::prefix("abc", 2), "ab");
    EXPECT_EQ(text::suffixFrom(s, 4), "理财");
    // A round trip through UTF-16 gives back the same bytes, and the UTF-16 size matches
    // utf16Length.
    EXPECT_EQ(text::fromUtf16(text::toUtf16(s)), s);
    EXPECT_EQ(text::toUtf16(s).size(), text::utf16Length(s));
    EXPECT_EQ(text::fromUtf16(u"a\xD800" "b"), "a\xEF\xBF\xBD" "b"); // lone surrogate
}

TEST_F(TextTest, Graphemes) {
    const std::vector<std::string> parts = {"中", kGrin,  kThumbDark, kFamily, kFlagCN, kFlagJP,
                                            kHeart, kKeycap, kEAcute,  kHangul, "\r\n", "a"};
    std::string joined;
    for (const auto& p : parts) joined += p;
    // The split gives back exactly the pieces that were joined. This includes "\r\n", which stays
    // a single cluster.
    EXPECT_EQ(text::graphemes(joined), parts);
    EXPECT_EQ(text::graphemeCount(joined), parts.size());
    // Regional indicators pair in order. Two flags followed by one lone indicator make 3 clusters.
    EXPECT_EQ(text::graphemeCount(kFlagCN + kFlagJP + "\xF0\x9F\x87\xA8"), 3u); // a lone indicator after two flags

    // Maximum lengths keep whole graphemes.
    const std::string name = "张" + kFamily + "三";
    EXPECT_EQ(text::truncateGraphemes(name, 1), "张");
    EXPECT_EQ(text::truncateGraphemes(name, 8), "张");
    EXPECT_EQ(text::truncateGraphemes(name, 9), "张" + kFamily);
    EXPECT_EQ(text::truncateGraphemes(name, 10), name);
    // The accented letter takes 2 units, so a limit of 1 keeps nothing rather than a bare "e".
    EXPECT_EQ(text::truncateGraphemes(kEAcute + "x", 1), "");
}

TEST_F(TextTest, ClustersOfScriptsWithSpacingMarksAndVowelSigns) {
    // A consonant with its vowel sign is one character to the user: no cut keeps
    // the consonant and drops the sign.
    struct Case {
        const char* script;
        std::vector<std::string> parts;
    };
    const std::vector<Case> cases = {
        {"Tamil", {"நி", "ம", "கொ"}},
        {"Thai", {"ที่", "น"}},
        {"Devanagari", {"हि", "न", "दी"}},
        {"Bengali", {"কা", "র"}},
        {"Khmer", {"កា", "រ"}},
        {"Myanmar", {"မြ", "န်"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        std::string joined;
        for (const auto& p : c.parts) joined += p;
        const auto got = text::graphemes(joined);
        EXPECT_EQ(got, c.parts);
        // A limit one unit short of the first cluster keeps nothing, while its exact length keeps
        // the cluster whole. The appended "x" is cut in both cases.
        EXPECT_EQ(text::truncateGraphemes(c.parts.front() + "x", text::utf16Length(c.parts.front()) - 1), "");
        EXPECT_EQ(text::truncateGraphemes(c.parts.front() + "x", text::utf16Length(c.parts.front())), c.parts.front());
    }
    EXPECT_EQ(text::graphemes("நி"), std::vector<std::string>{"நி"});
    EXPECT_EQ(text::graphemes("ที่"), std::vector<std::string>{"ที่"});
    // Invalid bytes are clusters of their own between valid runs.
    EXPECT_EQ(text::graphemes("a\xFF" + kEAcute), (std::vector<std::string>{"a", "\xFF", kEAcute}));
}

TEST_F(TextTest, ControlAndFormatRemovalTrimAndCase) {
    EXPECT_EQ(text::removeControlAndFormat("a\tb\x01\x7f" "c\xC2\x85" "d"), "abcd");
    // Format characters hidden inside a phone number are dropped, leaving only its digits.
    EXPECT_EQ(text::removeControlAndFormat("\xEF\xBB\xBF" "13800\xE2\x80\x8B" "138000\xE2\x80\xAE" "00"),
              "1380013800000");
    // Ordinary characters and emoji pass through unchanged.
    EXPECT_EQ(text::removeControlAndFormat("中文" + kGrin), "中文" + kGrin);

    EXPECT_EQ(text::trim("  \t中 文\n "), "中 文");
    EXPECT_EQ(text::trim("\xE3\x80\x80" "全角\xC2\xA0"), "全角"); // ideographic and no-break spaces
    EXPECT_EQ(text::trim(" \n\t"), "");

    EXPECT_TRUE(text::equalsIgnoreCase("QVMZoqApp", "qvmzoqapp"));
    EXPECT_FALSE(text::equalsIgnoreCase("abc", "abcd"));
    // The sign follows strcmp. Ignoring case, "a" sorts before "b", so "b" compares greater than
    // "A".
    EXPECT_LT(text::compareIgnoreCase("Apple", "banana"), 0);
    EXPECT_GT(text::compareIgnoreCase("b", "A"), 0);
    // Only ASCII letters are raised, and the bytes of the Chinese character are left as they are.
    EXPECT_EQ(text::toUpperASCII("https://Ab中"), "HTTPS://AB中");
    EXPECT_TRUE(text::startsWith("zoqios://x", "zoqios:"));
    EXPECT_TRUE(text::endsWith("a.png", ".png"));
    EXPECT_FALSE(text::isValidUtf8("\xC0\xAF")); // overlong
    EXPECT_FALSE(text::isValidUtf8("\xED\xA0\x80")); // encoded surrogate
    EXPECT_TRUE(text::isValidUtf8("中\xEF\xBF\xBD"));
}
