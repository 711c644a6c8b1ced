#pragma once

#include <optional>
#include <string>

namespace dev {

// Result codes of keychain calls (the platform's OSStatus values).
enum class KeychainStatus : int {
    Success = 0,
    ItemNotFound = -25300,
    Param = -50,     // empty service or account
    IOError = -36,   // the keychain file could not be written
    Decode = -26275, // the keychain file is unreadable
};

// Generic-password items, one per (service, account), kept in their own
// owner-only file in the sandbox (Library/Keychain/keychain.json), apart from
// the preferences. Every change is written atomically before the call returns
// (or, inside a KeychainBatch, when the batch ends).
class Keychain {
public:
    static std::string path();

    // The stored password, or nullopt (status says why).
    static std::optional<std::string> passwordForService(const std::string& service, const std::string& account,
                                                         KeychainStatus* status = nullptr);
    // Adds or replaces the item.
    static KeychainStatus setPassword(const std::string& password, const std::string& service,
                                      const std::string& account);
    static KeychainStatus deletePasswordForService(const std::string& service, const std::string& account);
    static bool contains(const std::string& service, const std::string& account);
};

// While one lives, the changes its thread makes to the keychain are held and
// written in one go when the outermost batch ends: a logout that deletes and
// resets a dozen secrets writes (and syncs) the file once. The thread's own
// reads see the held changes; they are applied over the file as it is at the
// end, so another thread's change meanwhile is kept, and of an item both
// changed, the other thread's later write. A held change reports
// success; a write that fails at the end is logged.
class KeychainBatch {
public:
    KeychainBatch();
    ~KeychainBatch();
    KeychainBatch(const KeychainBatch&) = delete;
    KeychainBatch& operator=(const KeychainBatch&) = delete;
};

} // namespace dev
