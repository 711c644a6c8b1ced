#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/foundation/FileManager.h"

namespace fnd {

// User preferences: one JSON file in the sandbox
// (Library/Preferences/<name>.json, owner-only), written through: every
// setter writes the whole file atomically (temporary file, fsync, rename), so
// an interrupted write leaves the previous file intact. A missing or corrupt
// file reads as empty. The registration domain is consulted after the
// persistent values and is never written to disk.
//
// The file is written with no lock held (the write may call out); one writer
// at a time writes the newest state, and a setter returns once a write that
// holds its change has ended, with that write's outcome.
class UserDefaults {
public:
    static std::shared_ptr<UserDefaults> standardUserDefaults();

    // A suite named `name` (the standard one is named after the bundle identifier).
    explicit UserDefaults(const std::string& name);
    ~UserDefaults();

    const std::string& path() const { return path_; }

    // The value for key (persistent, then registered), or null.
    nlohmann::json objectForKey(const std::string& key) const;
    bool containsKey(const std::string& key) const;
    // Typed reads with the platform's conversions (see Json.h); "" / 0 / false
    // when absent or not convertible.
    std::string stringForKey(const std::string& key) const;
    long long integerForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    // An array or object value, or null.
    nlohmann::json arrayForKey(const std::string& key) const;
    nlohmann::json dictionaryForKey(const std::string& key) const;

    // Setters write through; they return false when the file could not be
    // written (the value stays in memory). Setting null removes the key.
    bool setObject(const nlohmann::json& value, const std::string& key);
    bool setString(const std::string& value, const std::string& key);
    bool setInteger(long long value, const std::string& key);
    bool setBool(bool value, const std::string& key);
    bool setDouble(double value, const std::string& key);
    bool removeObjectForKey(const std::string& key);

    // Waits until every change made so far is on disk: at once when the
    // last write held them all, else for the write that holds them. False
    // when that write failed; after a failed write it writes again.
    bool synchronize();
    // Persistent values merged over the registered ones.
    nlohmann::json dictionaryRepresentation() const;
    // Adds to the registration domain (kept in memory only).
    void registerDefaults(const nlohmann::json& defaults);

    // Re-reads the file (another instance wrote it).
    void reload();

    // While one lives, this thread's setters (and synchronize) of its
    // instance change the values at once but write the file once, when the
    // outermost batch ends: a logout that removes and resets a dozen keys
    // replaces the file once. Held changes report success; a write that
    // fails at the end is logged. Other threads' setters write through as
    // ever (and with them what the batch changed so far).
    class Batch {
    public:
        explicit Batch(std::shared_ptr<UserDefaults> defaults);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        std::shared_ptr<UserDefaults> defaults_;
    };

private:
    // Whether this thread holds the changes of this instance in a batch.
    bool heldHere() const;

    // Called with the lock held: waits until a write has ended that holds
    // change number `mine`, or becomes the writer of the file.
    bool writeThrough(std::unique_lock<std::mutex>& lock, uint64_t mine);

    mutable std::mutex mutex_;
    std::condition_variable written_;
    uint64_t changes_ = 0;     // changes made in memory
    uint64_t onDisk_ = 0;      // changes held by the last finished write
    bool lastWriteOk_ = true;
    bool writing_ = false;
    std::string path_;
    // The file as this instance last read or wrote it: a write of the same
    // text over the same file changes nothing and is skipped.
    std::string diskText_;
    std::optional<FileIdentity> diskIdentity_;
    std::unique_ptr<nlohmann::json> values_;
    std::unique_ptr<nlohmann::json> registered_;
};

} // namespace fnd
