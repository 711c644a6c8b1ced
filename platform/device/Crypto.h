#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Hashes, key derivation and encodings on OpenSSL. Byte strings are
// std::string holding raw bytes.
namespace dev::crypto {

std::string md5(std::string_view data);          // 16 raw bytes
std::string md5Hex(std::string_view data);       // 32 lower-case hex digits
std::string sha1Hex(std::string_view data);
std::string sha256(std::string_view data);       // 32 raw bytes
std::string sha256Hex(std::string_view data);
std::string hmacSha256(std::string_view key, std::string_view data); // 32 raw bytes
std::string pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations, size_t length);

// Cryptographically strong random bytes.
std::string randomBytes(size_t count);
// A random (version 4) UUID as the platform prints it: upper case 8-4-4-4-12.
std::string uuidString();

// Compares without an early exit (hash checks).
bool constantTimeEquals(std::string_view a, std::string_view b);

std::string hexEncode(std::string_view bytes, bool upperCase = false);
// nullopt on odd length or a non-hex digit.
std::optional<std::string> hexDecode(std::string_view hex);
std::string base64Encode(std::string_view bytes);
// Standard alphabet with padding; white space is ignored; nullopt when malformed.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace dev::crypto
