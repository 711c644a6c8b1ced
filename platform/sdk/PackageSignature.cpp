#include "platform/sdk/PackageSignature.h"

#include <cctype>
#include <memory>
#include <vector>

#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace sdk {

namespace {

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct DecoderFree {
    void operator()(OSSL_DECODER_CTX* c) const { OSSL_DECODER_CTX_free(c); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

bool fail(std::string* why, const char* text) {
    ERR_clear_error(); // leave nothing on this thread's queue for the next TLS call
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

std::optional<std::string> base64Decode(std::string_view text) {
    std::string clean;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) clean.push_back(c);
    if (clean.empty() || clean.size() % 4 != 0) return std::nullopt;
    std::string out(clean.size() / 4 * 3, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(clean.data()), static_cast<int>(clean.size()));
    if (n < 0) return std::nullopt;
    size_t pad = 0;
    if (clean.back() == '=') ++pad;
    if (clean.size() >= 2 && clean[clean.size() - 2] == '=') ++pad;
    out.resize(static_cast<size_t>(n) - pad);
    return out;
}

} // namespace

std::string PackageSignature::md5Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || !EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) ||
        !EVP_DigestUpdate(ctx.get(), data.data(), data.size()) || !EVP_DigestFinal_ex(ctx.get(), digest, &len))
        return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 15]);
    }
    return out;
}

std::optional<std::string> PackageSignature::recover(const std::string& publicKeyPEM, std::string_view keyBlock,
                                                     std::string* why) {
    auto key = readPublicKey(publicKeyPEM);
    if (!key) {
        fail(why, "no usable RSA public key");
        return std::nullopt;
    }
    const size_t size = static_cast<size_t>(EVP_PKEY_get_size(key.get()));
    std::string block(keyBlock);
    if (block.size() != size) {
        auto decoded = base64Decode(keyBlock);
        if (!decoded || decoded->size() != size) {
            fail(why, "key block has the wrong size");
            return std::nullopt;
        }
        block = std::move(*decoded);
    }
    std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!ctx || EVP_PKEY_verify_recover_init(ctx.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0) {
        fail(why, "cannot set up RSA");
        return std::nullopt;
    }
    std::vector<unsigned char> out(size);
    size_t outLen = out.size();
    if (EVP_PKEY_verify_recover(ctx.get(), out.data(), &outLen, reinterpret_cast<const unsigned char*>(block.data()),
                                block.size()) <= 0) {
        fail(why, "key block does not open with the public key");
        return std::nullopt;
    }
    return std::string(reinterpret_cast<const char*>(out.data()), outLen);
}

bool PackageSignature::verify(const std::string& publicKeyPEM, std::string_view keyBlock, std::string_view signedData,
                              std::string* why) {
    auto text = recover(publicKeyPEM, keyBlock, why);
    if (!text) return false;
    if (*text != md5Hex(signedData)) return fail(why, "digest mismatch");
    return true;
}

} // namespace sdk
