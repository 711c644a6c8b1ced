/*
 * Checks the crypto helpers against fixed expected outputs: MD5, SHA-1, SHA-256, HMAC-SHA-256 and
 * PBKDF2-SHA-256 digests, random bytes, uppercase version-4 UUID strings, equality by
 * constantTimeEquals, and hex and Base64 coding. The hex and Base64 decoders return a value that
 * tests false on malformed input, which the last test checks case by case.
 */
#include <regex>
#include <set>
#include <string>

#include "platform/device/Crypto.h"
#include "platform/testing/HarvestTest.h"

using namespace dev::crypto;

class CryptoTest : public harness::HarvestTest {};

TEST_F(CryptoTest, DigestsMatchKnownVectors) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("123456"), "e10adc3949ba59abbe56e057f20f883e");
    // The literal and its byte-escaped spelling must hash alike: md5Hex works on the string's raw
    // bytes.
    EXPECT_EQ(md5Hex("理财"), md5Hex(std::string("\xE7\x90\x86\xE8\xB4\xA2")));
    // md5 returns the raw 16-byte digest; md5Hex is its 32-character hex form.
    EXPECT_EQ(md5("abc").size(), 16u);
    // RFC 1321's suite, then lengths about the padding's edges (one block or two).
    const std::pair<std::string, const char*> md5Vectors[] = {
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
        {std::string(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
        {std::string(64, 'a'), "014842d480b571495a4a0363793f7367"},
        {std::string(119, 'a'), "8a7bd0732ed6a28ce75f6dabc90e1613"},
        {std::string(120, 'a'), "5f61c0ccad4cac44c75ff505e1f1e537"}};
    // MD5 pads with one marker byte and an 8-byte length up to a multiple of 64. So 55 + 9 = 64
    // fits one block and 56 needs two, while 119 + 9 = 128 is the longest input for two blocks and
    // 120 needs three. A failure prints the input's length.
    for (const auto& [text, hex] : md5Vectors) EXPECT_EQ(md5Hex(text), hex) << text.size() << " bytes";
    EXPECT_EQ(sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(hexEncode(hmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST_F(CryptoTest, Pbkdf2Sha256) {
    EXPECT_EQ(hexEncode(pbkdf2Sha256("password", "salt", 1, 32)),
              "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    EXPECT_EQ(hexEncode(pbkdf2Sha256("password", "salt", 4096, 32)),
              "c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    EXPECT_EQ(hexEncode(pbkdf2Sha256("passwd", "salt", 1, 64)),
              "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
              "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783");
    // Zero iterations yields an empty result instead of a key.
    EXPECT_EQ(pbkdf2Sha256("p", "s", 0, 32), "");
}

TEST_F(CryptoTest, RandomBytesAndUuids) {
    EXPECT_EQ(randomBytes(32).size(), 32u);
    // Two separate 16-byte draws are expected to differ.
    EXPECT_NE(randomBytes(16), randomBytes(16));
    // Uppercase version-4 form: the third group starts with 4 and the fourth with 8, 9, A or B.
    const std::regex shape("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}");
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string u = uuidString();
        EXPECT_TRUE(std::regex_match(u, shape)) << u;
        // insert reports false on a repeat, so all 100 strings must be distinct.
        EXPECT_TRUE(seen.insert(u).second);
    }
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(constantTimeEquals("abc", "abd"));
    // Strings of different length are unequal; a shorter one is not matched as a prefix.
    EXPECT_FALSE(constantTimeEquals("abc", "ab"));
}

TEST_F(CryptoTest, HexAndBase64) {
    EXPECT_EQ(hexEncode(std::string("\x00\xab\xff", 3)), "00abff");
    // The second argument asks for uppercase digits; decoding accepts either case.
    EXPECT_EQ(hexEncode("\xab", true), "AB");
    EXPECT_EQ(hexDecode("00ABff"), std::string("\x00\xab\xff", 3));
    // An odd number of digits fails, as do non-hex characters below.
    EXPECT_FALSE(hexDecode("abc"));
    EXPECT_FALSE(hexDecode("zz"));

    const std::pair<const char*, const char*> vectors[] = {{"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},  {"foob", "Zm9vYg=="},  {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64Encode(plain), encoded);
        EXPECT_EQ(base64Decode(encoded), plain);
    }
    const std::string bytes = randomBytes(257);
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
    // A newline inside the encoded text is skipped.
    EXPECT_EQ(base64Decode("Zm9v\nYmFy"), "foobar");
    // Short padding, excess padding, a character outside the alphabet, padding in the middle and
    // leading padding are each rejected.
    for (const char* bad : {"Zg=", "Z===", "Zm9v!", "Zg==Zg==", "=Zg="}) EXPECT_FALSE(base64Decode(bad)) << bad;
}
