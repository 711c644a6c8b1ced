#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace sdk {

// The signature of a script package: its "key" entry is an RSA block made with
// the service's private key (PKCS#1 v1.5, block type 1) over the lower-case
// hex MD5 of the inner archive. Checked with the public key from settings.
class PackageSignature {
public:
    // The text signed into the key block (raw bytes, or base64 of them), or
    // nullopt with the reason when the key or the block is not valid.
    static std::optional<std::string> recover(const std::string& publicKeyPEM, std::string_view keyBlock,
                                              std::string* why = nullptr);
    // True when the key block recovers exactly the MD5 hex of `signedData`.
    static bool verify(const std::string& publicKeyPEM, std::string_view keyBlock, std::string_view signedData,
                       std::string* why = nullptr);
    static std::string md5Hex(std::string_view data);
};

} // namespace sdk
