#pragma once

#include <string>

namespace svc {

// A self-signed certificate made at start for 127.0.0.1, ::1 and localhost,
// with its key. The client trusts it through its CA setting.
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

} // namespace svc
