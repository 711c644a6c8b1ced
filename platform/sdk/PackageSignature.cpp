/*
 * Checks a package signature by RSA public-key recovery. The key block is taken raw or, when it is
 * not modulus-sized, as base64; the text recovered under PKCS#1 v1.5 padding must equal the MD5
 * hex of the signed data. Each failure clears OpenSSL's error queue and reports a short reason.
 */
#include "platform/sdk/PackageSignature.h"

#include <memory>
#include <vector>

#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

#include "platform/device/Crypto.h"

namespace sdk {

namespace {

// Deleters so unique_ptr frees each OpenSSL object on every early return.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct DecoderFree {
    void operator()(OSSL_DECODER_CTX* c) const { OSSL_DECODER_CTX_free(c); }
};

bool signatureFail(std::string* why, const char* text) {
    ERR_clear_error(); // leave nothing on this thread's queue for the next TLS call
    // Returning false lets a caller fail and report in one statement.
    if (why) *why = text;
    return false;
}

// A PEM public key, either SubjectPublicKeyInfo or PKCS#1 "RSA PUBLIC KEY".
std::unique_ptr<EVP_PKEY, PkeyFree> readPublicKey(const std::string& pem) {
    EVP_PKEY* key = nullptr;
    std::unique_ptr<OSSL_DECODER_CTX, DecoderFree> dctx(
        OSSL_DECODER_CTX_new_for_pkey(&key, "PEM", nullptr, "RSA", EVP_PKEY_PUBLIC_KEY, nullptr, nullptr));
    if (!dctx) return nullptr;
    const auto* data = reinterpret_cast<const unsigned char*>(pem.data());
    size_t len = pem.size();
    if (!OSSL_DECODER_from_data(dctx.get(), &data, &len)) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return std::unique_ptr<EVP_PKEY, PkeyFree>(key);
}

} // namespace

std::string PackageSignature::md5Hex(std::string_view data) { return dev::crypto::md5Hex(data); }

std::optional<std::string> PackageSignature::recover(const std::string& publicKeyPEM, std::string_view keyBlock,
                                                     std::string* why) {
    auto key = readPublicKey(publicKeyPEM);
    if (!key) {
        signatureFail(why, "no usable RSA public key");
        return std::nullopt;
    }
    // The size is the modulus length in bytes, e.g. 256 for a 2048-bit key, and a key block must
    // be exactly that long.
    const size_t size = static_cast<size_t>(EVP_PKEY_get_size(key.get()));
    std::string block(keyBlock);
    if (block.size() != size) {
        // Base64 of 256 bytes is 344 characters, so such text fails the raw length check and is
        // decoded here instead.
        auto decoded = dev::crypto::base64Decode(keyBlock);
        if (!decoded || decoded->size() != size) {
            signatureFail(why, "key block has the wrong size");
            return std::nullopt;
        }
        block = std::move(*decoded);
    }
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!ctx || EVP_PKEY_verify_recover_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0) {
        signatureFail(why, "cannot set up RSA");
        return std::nullopt;
    }
    // Recovered text cannot exceed the modulus size; outLen comes back as the real length.
    std::vector<unsigned char> out(size);
    size_t outLen = out.size();
    if (EVP_PKEY_verify_recover(ctx.get(), out.data(), &outLen, reinterpret_cast<const unsigned char*>(block.data()),
                                block.size()) <= 0) {
        signatureFail(why, "key block does not open with the public key");
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(out.data()), outLen);
}

bool PackageSignature::verify(const std::string& publicKeyPEM, std::string_view keyBlock, std::string_view signedData,
                              std::string* why) {
    auto text = recover(publicKeyPEM, keyBlock, why);
    if (!text) return false;
    // The comparison is byte for byte, so letter case and any extra bytes in the recovered text
    // count.
    if (*text != md5Hex(signedData)) return signatureFail(why, "digest mismatch");
    return true;
}

} // namespace sdk
