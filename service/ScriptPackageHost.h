#pragma once

#include <atomic>
#include <future>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace svc {

class Service;

// Script-patch packages on the static host, "/zoq/static/app/js_script/<client
// version>/v<n>.zip". A package is a zip holding the inner archive
// "scripts.zip" and its "key": the RSA block (PKCS#1 v1.5, type 1) made with
// the host's private key over the lower-case hex MD5 of the inner archive.
// The key pair is made at run time (tests, or the service at start, which
// hands the public half to the client through its settings); no key is
// built in.
class ScriptPackageHost {
public:
    using Entries = std::vector<std::pair<std::string, std::string>>;
    struct KeyPair {
        std::string privateKeyPEM; // PKCS#8
        std::string publicKeyPEM;  // SubjectPublicKeyInfo
    };

    // Throws when the key cannot be made, or when `cancel` turns true meanwhile.
    static KeyPair makeKeyPair(int bits = 1024, const std::atomic<bool>* cancel = nullptr);
    // The pair kept in a file (the private key's PEM, owner-only), made and
    // stored there when the file is missing or unreadable: a stand-in that
    // keeps its data folder keeps its key, and a start does not make one.
    static KeyPair keptKeyPair(const std::string& path, int bits = 1024, const std::atomic<bool>* cancel = nullptr);
    // The request path of a package.
    static std::string packagePath(const std::string& clientVersion, int version);
    // A zip of the entries in order, stored (not deflated); names are written
    // as given, so tests can make unsafe archives.
    static std::string zip(const Entries& entries);

    explicit ScriptPackageHost(Service& service);
    ScriptPackageHost(Service& service, KeyPair keys);
    // Keys still in the making: what needs them waits, and a package published
    // before they are there is made at its first request.
    ScriptPackageHost(Service& service, std::shared_future<KeyPair> keys);

    const std::string& publicKeyPEM() const { return keys_.get().publicKeyPEM; }
    // The signature block over a text; empty when the key cannot sign.
    std::string sign(std::string_view text) const;
    // A signed package of the scripts; `extra` entries follow in the outer archive.
    std::string package(const Entries& scripts, const Entries& extra = {}) const;

    // Serves a signed package of the scripts for a client version.
    void publish(const std::string& clientVersion, int version, const Entries& scripts);
    // Serves the bytes as they are (damaged or foreign packages in tests).
    void publishBytes(const std::string& clientVersion, int version, std::string bytes);

private:
    static std::string sign(const KeyPair& keys, std::string_view text);
    static std::string package(const KeyPair& keys, const Entries& scripts, const Entries& extra);

    Service& service_;
    std::shared_future<KeyPair> keys_;
};

} // namespace svc
