#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Builds script packages in tests: an RSA key pair made at run time, zips
// written with minizip, the "key" entry signed like the service signs it.
class ScriptPackageMaker {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    // A fresh 1024-bit key pair.
    ScriptPackageMaker();
    ~ScriptPackageMaker();
    ScriptPackageMaker(const ScriptPackageMaker&) = delete;
    ScriptPackageMaker& operator=(const ScriptPackageMaker&) = delete;

    std::string publicKeyPEM() const;      // SubjectPublicKeyInfo
    std::string publicKeyPKCS1PEM() const; // "RSA PUBLIC KEY"
    // PKCS#1 v1.5 type-1 block over text with the private key (raw bytes).
    std::string sign(std::string_view text) const;

    // A zip archive of the entries, in order (stored, not deflated, when
    // `stored` so tests can find and damage an entry's bytes).
    static std::string zip(const Entries& entries, bool stored = false);

    // A whole package: the inner archive "scripts.zip" of `scripts` and its
    // signed "key" (base64 text when asked), plus any extra outer entries.
    std::string package(const Entries& scripts, bool base64Key = false, const Entries& extra = {}) const;

private:
    void* key_ = nullptr; // EVP_PKEY
};
