/*
 * A test helper that builds signed script packages with OpenSSL and minizip. The constructor makes
 * one RSA key, held through an opaque pointer. The two publicKey methods export its public half as
 * SubjectPublicKeyInfo or as PKCS#1 PEM. package chains zip, PackageSignature::md5Hex and sign to
 * build the outer archive.
 */
#include "ScriptPackageMaker.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

#include <minizip/zip.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "platform/device/Crypto.h"
#include "platform/sdk/PackageSignature.h"

namespace {
// key_ is stored as void*, so every OpenSSL call reaches the key through this cast.
EVP_PKEY* pkey(void* k) { return static_cast<EVP_PKEY*>(k); }

} // namespace

ScriptPackageMaker::ScriptPackageMaker() : key_(EVP_RSA_gen(1024)) {
    if (!key_) throw std::runtime_error("RSA key generation failed");
}

ScriptPackageMaker::~ScriptPackageMaker() { EVP_PKEY_free(pkey(key_)); }

std::string ScriptPackageMaker::publicKeyPEM() const {
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, pkey(key_));
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    std::string pem(data, static_cast<size_t>(n));
    BIO_free(bio);
    return pem;
}

std::string ScriptPackageMaker::publicKeyPKCS1PEM() const {
    OSSL_ENCODER_CTX* ctx =
        OSSL_ENCODER_CTX_new_for_pkey(pkey(key_), EVP_PKEY_PUBLIC_KEY, "PEM", "type-specific", nullptr);
    unsigned char* data = nullptr;
    size_t len = 0;
    OSSL_ENCODER_to_data(ctx, &data, &len);
    std::string pem(reinterpret_cast<char*>(data), len);
    OPENSSL_free(data);
    OSSL_ENCODER_CTX_free(ctx);
    return pem;
}

// EVP_PKEY_sign runs twice. The first call, with a null buffer, reports the length; the second
// fills the buffer, which is then trimmed to the written length. No digest is set, so the text is
// padded and signed as given, giving 128 bytes for this 1024-bit key.
std::string ScriptPackageMaker::sign(std::string_view text) const {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(pkey(key_), nullptr);
    EVP_PKEY_sign_init(ctx);
    EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING);
    size_t len = 0;
    EVP_PKEY_sign(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::string out(len, '\0');
    EVP_PKEY_sign(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                  reinterpret_cast<const unsigned char*>(text.data()), text.size());
    EVP_PKEY_CTX_free(ctx);
    out.resize(len);
    return out;
}

std::string ScriptPackageMaker::zip(const Entries& entries, bool stored) {
    // mkstemp only reserves a unique name. The descriptor is closed at once, and zipOpen64 creates
    // the archive at that path.
    char path[] = "/tmp/harvest-zip-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) throw std::runtime_error("mkstemp");
    close(fd);
    zipFile zf = zipOpen64(path, APPEND_STATUS_CREATE);
    for (const auto& [name, data] : entries) {
        zip_fileinfo info{};
        // A method and level of 0 store the entry, so its bytes appear verbatim in the archive.
        // Otherwise the entry is deflated at the default level.
        zipOpenNewFileInZip64(zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
                              stored ? 0 : Z_DEFAULT_COMPRESSION, 0);
        zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size()));
        zipCloseFileInZip(zf);
    }
    zipClose(zf, nullptr);
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    std::remove(path);
    return ss.str();
}

std::string ScriptPackageMaker::package(const Entries& scripts, bool base64Key, const Entries& extra) const {
    std::string inner = zip(scripts);
    // The signature covers the lower-case hex MD5 text of the inner archive, not the archive
    // bytes.
    std::string key = sign(sdk::PackageSignature::md5Hex(inner));
    Entries outer{{"key", base64Key ? dev::crypto::base64Encode(key) : key}, {"scripts.zip", inner}};
    outer.insert(outer.end(), extra.begin(), extra.end());
    // The outer archive is stored whenever extra entries exist, so a test can find an extra
    // entry's bytes and damage them.
    return zip(outer, !extra.empty());
}
