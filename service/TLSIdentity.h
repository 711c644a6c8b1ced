#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace svc {

// A self-signed certificate for 127.0.0.1, ::1 and localhost, with its key.
// The client trusts it through its CA setting.
class TLSIdentity {
public:
    TLSIdentity();
    ~TLSIdentity();
    TLSIdentity(const TLSIdentity&) = delete;
    TLSIdentity& operator=(const TLSIdentity&) = delete;

    bool valid() const { return cert_ && key_; }
    // OpenSSL's X509* and EVP_PKEY*, owned here.
    void* certificate() const { return cert_; }
    void* privateKey() const { return key_; }
    const std::string& certificatePEM() const { return pem_; }

private:
    void* cert_ = nullptr;
    void* key_ = nullptr;
    std::string pem_;
};

// The identity made when first asked for (a key and a signature cost more
// than the rest of an idle stand-in's start), then shared by whoever asks:
// the listener at its first TLS connection, the client's trust setting.
class LazyTLSIdentity {
public:
    // None when it cannot be made (asked again, it tries again).
    std::shared_ptr<const TLSIdentity> get();
    // The certificate's PEM text, "" when there is none.
    std::string certificatePEM();

private:
    std::mutex mutex_;
    std::shared_ptr<const TLSIdentity> made_;
    std::atomic<bool> failed_{false};
};

} // namespace svc
