/*
 * Makes a self-signed P-256 certificate and its key in memory, keeps the certificate's PEM text,
 * and frees both when the identity goes. Each extension goes through addExtension, and signing
 * comes last. LazyTLSIdentity builds one through fnd::makeOnce with its mutex and its made_ slot.
 * A failed build sets a flag, so later calls return null at once and the error is printed once.
 * certificatePEM goes through get(), so asking for the PEM text also starts the build.
 */
#include "service/TLSIdentity.h"

#include <cstdio>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include "platform/foundation/Unlocked.h"

namespace svc {

namespace {

// Builds one extension from OpenSSL's text form, with the certificate as both issuer and subject
// so that "hash" can find the key. It appends the extension at the end (-1) and frees its own
// handle whether or not the add worked.
bool addExtension(X509* cert, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

} // namespace

TLSIdentity::TLSIdentity() {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        // Zero-based: 2 means an X.509 v3 certificate, which extensions need.
        X509_set_version(cert, 2);
        unsigned char serial[16];
        RAND_bytes(serial, sizeof serial);
        // Clearing the top bit keeps the 16 random bytes a positive INTEGER.
        serial[0] &= 0x7f;
        BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
        BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert));
        BN_free(bn);
        // Real time: the peer checks validity against its own clock.
        X509_gmtime_adj(X509_getm_notBefore(cert), -24 * 3600L);
        // Valid from one day back, so a peer whose clock lags still accepts it, until 365 days
        // ahead.
        X509_gmtime_adj(X509_getm_notAfter(cert), 365 * 24 * 3600L);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Harvest stand-in"), -1,
                                   -1, 0);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                                   0);
        // Issuer equal to subject makes the certificate self-signed.
        X509_set_issuer_name(cert, name);
        X509_set_pubkey(cert, key);
        ok = addExtension(cert, NID_basic_constraints, "critical,CA:TRUE") &&
             addExtension(cert, NID_key_usage, "critical,digitalSignature,keyCertSign") &&
             addExtension(cert, NID_ext_key_usage, "serverAuth") &&
             addExtension(cert, NID_subject_key_identifier, "hash") &&
             addExtension(cert, NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost") &&
             X509_sign(cert, key, EVP_sha256()) > 0;
    }
    // Only full success keeps the pointers, so valid() is true only then. Any failure frees both,
    // either of which may be null.
    if (ok) {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert);
        char* data = nullptr;
        long len = BIO_get_mem_data(bio, &data);
        // The memory BIO's data is not NUL-terminated, so the returned length bounds the copy.
        pem_.assign(data, static_cast<size_t>(len));
        BIO_free(bio);
        cert_ = cert;
        key_ = key;
    } else {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
}

// Both pointers are null after a failed build.
TLSIdentity::~TLSIdentity() {
    X509_free(static_cast<X509*>(cert_));
    EVP_PKEY_free(static_cast<EVP_PKEY*>(key_));
}

// Once failed_ is set, no further build is tried and null is returned without taking the mutex.
std::shared_ptr<const TLSIdentity> LazyTLSIdentity::get() {
    // A failure is kept too: every TLS connection is refused from then on, and
    // is told so once rather than making a key again each time.
    if (failed_.load()) return nullptr;
    return fnd::makeOnce(mutex_, made_, [this]() -> std::shared_ptr<const TLSIdentity> {
        auto identity = std::make_shared<const TLSIdentity>();
        if (identity->valid()) return identity;
        // exchange lets only the first failing caller print the message.
        if (!failed_.exchange(true))
            std::fprintf(stderr, "harvest-service: cannot make the TLS key and certificate; TLS connections are refused\n");
        return nullptr;
    });
}

// An empty string stands for no identity, so the client's trust setting gets nothing to trust.
std::string LazyTLSIdentity::certificatePEM() {
    const auto identity = get();
    return identity ? identity->certificatePEM() : std::string();
}

} // namespace svc
