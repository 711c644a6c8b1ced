/*
 * Builds signed script packages as stored zip archives and serves them on the service's routes.
 * Keys come from makeKeyPair() or keptKeyPair() as PEM text. sign() parses the private key from
 * that PEM on each call and makes a PKCS#1 v1.5 signature. package() zips the scripts, signs the
 * MD5 hex of that inner archive, then zips the signature, the inner archive and any extras into
 * the outer archive. The pair is held in a shared_future, so publish() either serves a package
 * built at once or installs a route that builds it at its first request.
 */
#include "service/ScriptPackageHost.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include "platform/foundation/FileManager.h"
#include "platform/sdk/PackageSignature.h"
#include "service/Service.h"

namespace svc {

namespace {

// Deleters for the OpenSSL objects, so each one is freed on every return path.
struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

// Copies what the memory BIO holds; it is empty when nothing was written.
std::string bioText(BIO* bio) {
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    return n > 0 ? std::string(data, static_cast<size_t>(n)) : std::string();
}

// Returns null when the BIO cannot be made or the PEM does not parse; no passphrase callback is
// given.
Pkey readPrivateKey(const std::string& pem) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    return Pkey(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
}

// The table is built on the first call, and a function-local static is initialized only once even
// across threads.
uint32_t crc32(std::string_view data) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : data) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes low byte first, as the zip fields are stored: 0x0102 becomes the bytes 0x02, 0x01.
void put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

} // namespace

namespace {

// The private key is written unencrypted (no cipher), and the public key is derived from the same
// key object.
ScriptPackageHost::KeyPair pairOf(EVP_PKEY* key) {
    ScriptPackageHost::KeyPair pair;
    std::unique_ptr<BIO, BioFree> priv(BIO_new(BIO_s_mem())), pub(BIO_new(BIO_s_mem()));
    PEM_write_bio_PrivateKey(priv.get(), key, nullptr, nullptr, 0, nullptr, nullptr);
    PEM_write_bio_PUBKEY(pub.get(), key);
    pair.privateKeyPEM = bioText(priv.get());
    pair.publicKeyPEM = bioText(pub.get());
    return pair;
}

} // namespace

// A stored key is reused only if it is RSA with the requested bit count. A file holding a 2048-bit
// key when 1024 is asked for is replaced with a new pair.
ScriptPackageHost::KeyPair ScriptPackageHost::keptKeyPair(const std::string& path, int bits,
                                                          const std::atomic<bool>* cancel) {
    if (auto pem = fnd::FileManager::readFile(path)) {
        Pkey key = readPrivateKey(*pem);
        if (key && EVP_PKEY_is_a(key.get(), "RSA") && EVP_PKEY_get_bits(key.get()) == bits) return pairOf(key.get());
    }
    KeyPair pair = makeKeyPair(bits, cancel);
    // Not kept is no failure: the next start makes another.
    fnd::FileManager::writeFile(path, pair.privateKeyPEM, 0600);
    return pair;
}

ScriptPackageHost::KeyPair ScriptPackageHost::makeKeyPair(int bits, const std::atomic<bool>* cancel) {
    std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr));
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) <= 0)
        throw std::runtime_error("RSA key generation failed");
    if (cancel) {
        // Called as primes are tried; a zero stops the generation.
        EVP_PKEY_CTX_set_app_data(ctx.get(), const_cast<std::atomic<bool>*>(cancel));
        // The lambda captures nothing so that it converts to the callback pointer OpenSSL takes;
        // the flag reaches it through the context's app data.
        EVP_PKEY_CTX_set_cb(ctx.get(), [](EVP_PKEY_CTX* c) {
            return static_cast<std::atomic<bool>*>(EVP_PKEY_CTX_get_app_data(c))->load() ? 0 : 1;
        });
    }
    EVP_PKEY* made = nullptr;
    // A cancelled generation fails here too and so throws.
    if (EVP_PKEY_keygen(ctx.get(), &made) <= 0 || !made) throw std::runtime_error("RSA key generation failed");
    Pkey key(made);
    return pairOf(key.get());
}

std::string ScriptPackageHost::packagePath(const std::string& clientVersion, int version) {
    return "/zoq/static/app/js_script/" + clientVersion + "/v" + std::to_string(version) + ".zip";
}

// For each entry this writes a local header, the name and the data, while also building a central
// record that points back at that header's offset. After all the entries come the central
// directory and an end record with the entry counts, its size and its offset. Entries are stored,
// so compressed and uncompressed sizes are both `size`.
std::string ScriptPackageHost::zip(const Entries& entries) {
    // A fixed timestamp, so the same entries always produce the same bytes.
    constexpr uint32_t kDosDate = (0 << 9) | (1 << 5) | 1; // 1980-01-01
    std::string out, central;
    for (const auto& [name, data] : entries) {
        // Taken before the header is written: this is where the central record points.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint32_t crc = crc32(data);
        const auto size = static_cast<uint32_t>(data.size());
        const auto nameSize = static_cast<uint32_t>(name.size());
        put32(out, 0x04034b50);
        put16(out, 20), put16(out, 0), put16(out, 0), put16(out, 0), put16(out, kDosDate);
        put32(out, crc), put32(out, size), put32(out, size);
        put16(out, nameSize), put16(out, 0);
        out += name;
        out += data;

        put32(central, 0x02014b50);
        put16(central, 20), put16(central, 20), put16(central, 0), put16(central, 0), put16(central, 0);
        put16(central, kDosDate);
        put32(central, crc), put32(central, size), put32(central, size);
        put16(central, nameSize), put16(central, 0), put16(central, 0), put16(central, 0), put16(central, 0);
        put32(central, 0), put32(central, offset);
        central += name;
    }
    const auto centralOffset = static_cast<uint32_t>(out.size());
    out += central;
    put32(out, 0x06054b50);
    put16(out, 0), put16(out, 0);
    put16(out, static_cast<uint32_t>(entries.size())), put16(out, static_cast<uint32_t>(entries.size()));
    put32(out, static_cast<uint32_t>(central.size())), put32(out, centralOffset);
    put16(out, 0);
    return out;
}

// Makes a fresh 1024-bit pair synchronously, during construction.
ScriptPackageHost::ScriptPackageHost(Service& service) : ScriptPackageHost(service, makeKeyPair()) {}

// Wraps ready keys in an already-satisfied future, so every member reads keys_ the same way.
ScriptPackageHost::ScriptPackageHost(Service& service, KeyPair keys) : service_(service) {
    std::promise<KeyPair> ready;
    ready.set_value(std::move(keys));
    keys_ = ready.get_future().share();
}

ScriptPackageHost::ScriptPackageHost(Service& service, std::shared_future<KeyPair> keys)
    : service_(service), keys_(std::move(keys)) {}

// get() blocks until the keys exist and rethrows whatever exception the future holds.
std::string ScriptPackageHost::sign(std::string_view text) const { return sign(keys_.get(), text); }

// Returns an empty string on any failure. With no digest set, the text itself is padded and
// signed, and the first EVP_PKEY_sign call only reports the signature's size.
std::string ScriptPackageHost::sign(const KeyPair& keys, std::string_view text) {
    Pkey key = readPrivateKey(keys.privateKeyPEM);
    if (!key) return {};
    std::unique_ptr<EVP_PKEY_CTX, CtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    size_t len = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    if (!ctx || EVP_PKEY_sign_init(ctx.get()) <= 0 || EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0 ||
        EVP_PKEY_sign(ctx.get(), nullptr, &len, in, text.size()) <= 0)
        return {};
    std::string out(len, '\0');
    if (EVP_PKEY_sign(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &len, in, text.size()) <= 0) return {};
    // The second call may report a shorter length than the first did.
    out.resize(len);
    return out;
}

std::string ScriptPackageHost::package(const Entries& scripts, const Entries& extra) const {
    return package(keys_.get(), scripts, extra);
}

std::string ScriptPackageHost::package(const KeyPair& keys, const Entries& scripts, const Entries& extra) {
    const std::string inner = zip(scripts);
    // Outer entry order: "key" first, then the inner archive, then the extras as given.
    Entries outer{{"key", sign(keys, sdk::PackageSignature::md5Hex(inner))}, {"scripts.zip", inner}};
    outer.insert(outer.end(), extra.begin(), extra.end());
    return zip(outer);
}

void ScriptPackageHost::publish(const std::string& clientVersion, int version, const Entries& scripts) {
    // A zero wait only tests readiness and never blocks.
    if (keys_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        return publishBytes(clientVersion, version, package(scripts));
    // Signed at the first request, once the keys are there; the route holds
    // what it needs, nothing of this host.
    struct Made {
        std::once_flag once;
        std::string bytes;
    };
    // Shared by every copy of the handler, so all requests use the same once_flag and bytes.
    auto made = std::make_shared<Made>();
    service_.route("GET", packagePath(clientVersion, version),
                   [keys = keys_, scripts, made](const ServiceRequest&) {
                       // Concurrent first requests wait on one build. A throw is caught inside, so
                       // call_once still completes, and later requests see the same empty bytes
                       // and 503 without building again.
                       std::call_once(made->once, [&] {
                           try {
                               made->bytes = package(keys.get(), scripts, {});
                           } catch (const std::exception&) {  // the keys were never made
                           }
                       });
                       if (made->bytes.empty()) return ServiceReply::text("no signing key", "text/plain", 503);
                       return ServiceReply::text(made->bytes, "application/zip");
                   });
}

void ScriptPackageHost::publishBytes(const std::string& clientVersion, int version, std::string bytes) {
    // The bytes move into the handler and are served unchanged on every request.
    service_.route("GET", packagePath(clientVersion, version), [bytes = std::move(bytes)](const ServiceRequest&) {
        return ServiceReply::text(bytes, "application/zip");
    });
}

} // namespace svc
