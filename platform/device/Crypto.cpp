/*
 * Provides hashing, HMAC, PBKDF2, random bytes, UUIDs, constant-time comparison, and hex and
 * Base64 coding over raw-byte std::string values. SHA-1, SHA-256, HMAC and PBKDF2 go through
 * OpenSSL's one-shot calls, and any failure yields an empty string. MD5 is computed by a local
 * class instead. Random bytes come straight from the kernel's getrandom. The encoders never fail,
 * while the decoders return nullopt on any malformed input.
 */
#include "platform/device/Crypto.h"

#include <openssl/evp.h>
#include <openssl/err.h>
#include <openssl/hmac.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include <sys/random.h>

#include "platform/foundation/ProcessEnd.h"

namespace dev::crypto {

namespace {

std::string digest(const EVP_MD* md, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // EVP_MAX_MD_SIZE bounds every digest, so out cannot overflow. On failure the caller gets an
    // empty string rather than a partial digest.
    if (EVP_Digest(data.data(), data.size(), out, &len, md, nullptr) != 1) return {};
    return std::string(reinterpret_cast<const char*>(out), len);
}

// Returns -1 for any non-hex character, which hexDecode treats as a rejection.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps the same alphabet as kBase64 back to 0..63. Padding '=' gets -1 here and is handled by the
// caller.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// MD5 (RFC 1321) of our own: the stand-in digests its fixture users'
// passwords as it starts, and OpenSSL's version would load and relocate the
// whole library for them.
class MD5 {
public:
    std::string digestOf(std::string_view data) {
        const uint64_t bits = static_cast<uint64_t>(data.size()) * 8;
        // Whole 64-byte blocks are hashed straight from the input; only the remainder is copied to
        // tail.
        size_t whole = data.size() / 64 * 64;
        for (size_t i = 0; i < whole; i += 64) block(reinterpret_cast<const unsigned char*>(data.data()) + i);
        // The rest, 0x80, zeros to 56 bytes of the last block, the length in bits.
        unsigned char tail[128] = {};
        const size_t rest = data.size() - whole;
        std::copy(data.begin() + static_cast<std::ptrdiff_t>(whole), data.end(), tail);
        tail[rest] = 0x80;
        // If the remainder plus the 0x80 byte leaves fewer than 8 bytes for the length, a second
        // block is needed. For example, 60 leftover bytes put 0x80 at 60 and the length at
        // 120..127, so two blocks are hashed; 6 leftover bytes fit in one block with the length at
        // 56..63.
        const size_t end = rest < 56 ? 64 : 128;
        // The bit length is written least significant byte first.
        for (int i = 0; i < 8; ++i) tail[end - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
        for (size_t i = 0; i < end; i += 64) block(tail + i);
        std::string out(16, '\0');
        // The digest is the four state words, each written out low byte first.
        for (int i = 0; i < 16; ++i) out[i] = static_cast<char>(state_[i / 4] >> (8 * (i % 4)));
        return out;
    }

private:
    // Every shift in kShifts lies between 4 and 23, so neither shift here reaches 32.
    static uint32_t rotate(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

    void block(const unsigned char* p) {
        static constexpr int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};
        // As a function-local static, the 64 constants are computed once on first use, and C++
        // makes that initialisation thread-safe.
        static const auto kSines = [] {
            std::array<uint32_t, 64> k{};
            for (int i = 0; i < 64; ++i) k[i] = static_cast<uint32_t>(std::fabs(std::sin(i + 1.0)) * 4294967296.0);
            return k;
        }();
        uint32_t m[16];
        // Message words are read little-endian, matching the byte order used for the output.
        for (int i = 0; i < 16; ++i)
            m[i] = uint32_t(p[4 * i]) | uint32_t(p[4 * i + 1]) << 8 | uint32_t(p[4 * i + 2]) << 16 |
                   uint32_t(p[4 * i + 3]) << 24;
        uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            // The 64 steps form four rounds of 16. Each round picks its own mixing function and
            // its own order of the message words.
            switch (i / 16) {
            case 0: f = (b & c) | (~b & d); g = i; break;
            case 1: f = (d & b) | (~d & c); g = (5 * i + 1) % 16; break;
            case 2: f = b ^ c ^ d; g = (3 * i + 5) % 16; break;
            default: f = c ^ (b | ~d); g = (7 * i) % 16; break;
            }
            const uint32_t next = b + rotate(a + f + kSines[i] + m[g], kShifts[i / 16][i % 4]);
            a = d;
            d = c;
            c = b;
            b = next;
        }
        // Adding the block result back into state_ chains the blocks, so the same object must not
        // be reused for another message.
        state_[0] += a;
        state_[1] += b;
        state_[2] += c;
        state_[3] += d;
    }

    uint32_t state_[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
};

// LeakSanitizer does not scan the blocks glibc keeps the values of pthread
// keys numbered 32 and up in, so a worker's OpenSSL error queue behind such a
// key reads as leaked at exit. Made before the other libraries make theirs,
// the queue's key is low (no start makes it early any more).
[[maybe_unused]] const bool gOpenSSLErrorKeyFirst = fnd::kCheckedBuild && (ERR_clear_error(), true);

} // namespace

// A fresh MD5 object is made on each call because state_ keeps accumulating between blocks.
std::string md5(std::string_view data) { return MD5().digestOf(data); }
std::string md5Hex(std::string_view data) { return hexEncode(md5(data)); }
std::string sha1Hex(std::string_view data) { return hexEncode(digest(EVP_sha1(), data)); }
std::string sha256(std::string_view data) { return digest(EVP_sha256(), data); }
std::string sha256Hex(std::string_view data) { return hexEncode(sha256(data)); }

std::string hmacSha256(std::string_view key, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // The key length is passed as int, as the HMAC signature requires.
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &len))
        return {};
    return std::string(reinterpret_cast<const char*>(out), len);
}

std::string pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations, size_t length) {
    // Zero iterations or a zero length give an empty string without calling OpenSSL.
    if (iterations < 1 || length == 0) return {};
    std::string out(length, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), static_cast<int>(length),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        return {};
    return out;
}

// The kernel's generator, which OpenSSL's is seeded from: a few bytes do not
// load and set up the library (a start's stand-in and sessions need only these).
std::string randomBytes(size_t count) {
    std::string out(count, '\0');
    // getrandom may return fewer bytes than asked, so the loop continues until count bytes are
    // filled. A call interrupted by a signal is simply retried.
    for (size_t done = 0; done < count;) {
        const ssize_t n = ::getrandom(out.data() + done, count - done, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw std::runtime_error("no random bytes"); // never happens on a working system
        done += static_cast<size_t>(n);
    }
    return out;
}

std::string uuidString() {
    std::string b = randomBytes(16);
    // Keeps the low four bits of byte 6 and sets the high four to 4; byte 8 keeps six bits and
    // gets 10 in its top two.
    b[6] = static_cast<char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<char>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    // Sixteen bytes give 32 upper-case digits, which are cut into groups of 8, 4, 4, 4 and 12.
    const std::string hex = hexEncode(b, true);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    // Differing lengths return at once, so only equal-length inputs take the full loop.
    if (a.size() != b.size()) return false;
    unsigned char diff = 0;
    // XOR differences are OR-ed together without branching, so the loop always walks every byte.
    for (size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

std::string hexEncode(std::string_view bytes, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        // The high nibble is written first, so byte 0xA7 becomes "a7", or "A7" in upper case.
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::optional<std::string> hexDecode(std::string_view hex) {
    // An odd length is rejected before any digit is read.
    if (hex.size() % 2) return std::nullopt;
    std::string out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = hexValue(hex[i]);
        const int lo = hexValue(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // For example, "7f" gives 7*16+15 = 127.
        out += static_cast<char>(hi * 16 + lo);
    }
    return out;
}

std::string base64Encode(std::string_view bytes) {
    std::string out;
    // Every 3 input bytes, rounded up, become 4 characters; 4 bytes give 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // The loop takes only complete 3-byte groups; the 0 to 2 bytes left over are handled below.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) | static_cast<unsigned char>(bytes[i + 2]);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    const size_t rest = bytes.size() - i;
    // One leftover byte yields two characters and "=="; two leftover bytes yield three characters
    // and "=".
    if (rest) {
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (rest == 2) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += rest == 2 ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text) {
    // White space is removed before the length check, so line-wrapped input decodes.
    std::string clean;
    for (char c : text)
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t') clean += c;
    if (clean.size() % 4) return std::nullopt;
    std::string out;
    out.reserve(clean.size() / 4 * 3);
    for (size_t i = 0; i < clean.size(); i += 4) {
        const bool last = i + 4 == clean.size();
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = clean[i + k];
            // '=' is accepted only in the third or fourth place of the final group. Anywhere else
            // it fails base64Value and the input is rejected.
            if (c == '=' && last && k >= 2) {
                v[k] = 0;
                ++pad;
            } else {
                if (pad) return std::nullopt; // data after padding
                v[k] = base64Value(c);
                if (v[k] < 0) return std::nullopt;
            }
        }
        // Each '=' drops one output byte. With two pads the group gives 1 byte, with one pad 2
        // bytes, and with none 3.
        const unsigned n = (v[0] << 18) | (v[1] << 12) | (v[2] << 6) | v[3];
        out += static_cast<char>((n >> 16) & 0xFF);
        if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(n & 0xFF);
    }
    return out;
}

} // namespace dev::crypto
