#include "platform/foundation/UserDefaults.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Registry.h"

namespace fnd {

namespace {
std::string safeFileName(const std::string& name) {
    std::string out;
    for (char c : name) out += (c == '/' || c == '\\' || c == '\0') ? '_' : c;
    if (out.empty() || out == "." || out == "..") out = "defaults";
    return out;
}

// A path that is there but is no file (a folder, a device) can never be
// written over, so every change would be lost on every launch: it is moved
// aside, kept for inspection, and the file made anew.
void moveAsideIfNotAFile(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status) || fs::is_regular_file(status)) return;
    for (int n = 1; n < 1000; ++n) {
        const std::string aside = path + ".moved-aside-" + std::to_string(n);
        if (fs::exists(fs::symlink_status(aside, ec))) continue;
        fs::rename(path, aside, ec);
        Log::write(ec ? "UserDefaults: cannot move aside " + path : "UserDefaults: moved aside " + path);
        return;
    }
}

// The instances whose changes this thread holds in a batch, once per batch.
thread_local std::vector<const UserDefaults*> tHeldDefaults;

// Temporary files left by an interrupted write are never read; drop them.
void removeLeftovers(const std::string& path) {
    const std::string folder = path.substr(0, path.rfind('/'));
    const std::string prefix = FileManager::lastPathComponent(path) + ".tmp-";
    for (const auto& name : FileManager::contentsOfDirectory(folder))
        if (name.compare(0, prefix.size(), prefix) == 0) FileManager::removeItem(FileManager::join(folder, name));
}
} // namespace

std::shared_ptr<UserDefaults> UserDefaults::standardUserDefaults() {
    return fnd::shared<UserDefaults>(
        [] { return std::make_shared<UserDefaults>(Bundle::mainBundle()->bundleIdentifier()); });
}

UserDefaults::UserDefaults(const std::string& name)
    : path_(FileManager::join(FileManager::preferencesDirectory(), safeFileName(name) + ".json")),
      values_(std::make_unique<nlohmann::json>(nlohmann::json::object())),
      registered_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {
    removeLeftovers(path_);
    moveAsideIfNotAFile(path_);
    reload();
}

UserDefaults::~UserDefaults() = default;

void UserDefaults::reload() {
    const FileIdentity identity = FileManager::identity(path_);
    auto text = FileManager::readFile(path_);
    std::lock_guard lock(mutex_);
    *values_ = text ? parseJSONObject(*text) : nlohmann::json::object();
    diskText_ = text.value_or(std::string());
    diskIdentity_.reset();
    if (text) diskIdentity_ = identity;
}

nlohmann::json UserDefaults::objectForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    if (auto it = values_->find(key); it != values_->end()) return *it;
    if (auto it = registered_->find(key); it != registered_->end()) return *it;
    return nullptr;
}

bool UserDefaults::containsKey(const std::string& key) const { return !objectForKey(key).is_null(); }

std::string UserDefaults::stringForKey(const std::string& key) const {
    return jsonToString(objectForKey(key)).value_or(std::string());
}

long long UserDefaults::integerForKey(const std::string& key) const {
    return jsonToInteger(objectForKey(key)).value_or(0);
}

bool UserDefaults::boolForKey(const std::string& key) const { return jsonToBool(objectForKey(key)).value_or(false); }

double UserDefaults::doubleForKey(const std::string& key) const {
    return jsonToDouble(objectForKey(key)).value_or(0.0);
}

nlohmann::json UserDefaults::arrayForKey(const std::string& key) const {
    auto v = objectForKey(key);
    return v.is_array() ? v : nlohmann::json();
}

nlohmann::json UserDefaults::dictionaryForKey(const std::string& key) const {
    auto v = objectForKey(key);
    return v.is_object() ? v : nlohmann::json();
}

bool UserDefaults::setObject(const nlohmann::json& value, const std::string& key) {
    std::unique_lock lock(mutex_);
    const bool remove = value.is_null() || value.is_discarded();
    // A launch sets many keys to what they hold already: when the file holds
    // every change and this one changes nothing, there is nothing to write.
    if (onDisk_ == changes_ && lastWriteOk_ && !writing_) {
        const auto it = values_->find(key);
        // A whole number read back from the file is unsigned where a setter's
        // is signed: the same number, the same text.
        const auto sameKind = [&] {
            return it->type() == value.type() || (it->is_number_integer() && value.is_number_integer());
        };
        if (remove ? it == values_->end() : it != values_->end() && sameKind() && *it == value &&
                               it->dump() == value.dump())  // 1 and 1.0 inside a value are equal, not the same
            return true;
    }
    if (remove)
        values_->erase(key);
    else
        (*values_)[key] = value;
    ++changes_;
    if (heldHere()) return true;
    return writeThrough(lock, changes_);
}

bool UserDefaults::setString(const std::string& value, const std::string& key) {
    return setObject(nlohmann::json(value), key);
}

bool UserDefaults::setInteger(long long value, const std::string& key) { return setObject(nlohmann::json(value), key); }

bool UserDefaults::setBool(bool value, const std::string& key) { return setObject(nlohmann::json(value), key); }

bool UserDefaults::setDouble(double value, const std::string& key) { return setObject(nlohmann::json(value), key); }

bool UserDefaults::removeObjectForKey(const std::string& key) { return setObject(nullptr, key); }

bool UserDefaults::synchronize() {
    if (heldHere()) return true;
    std::unique_lock lock(mutex_);
    // The setters wrote through already: only changes no write holds yet are
    // waited for. A last write that failed, with none in progress, is tried again.
    if (!lastWriteOk_ && !writing_ && onDisk_ == changes_) ++changes_;
    return writeThrough(lock, changes_);
}

bool UserDefaults::writeThrough(std::unique_lock<std::mutex>& lock, uint64_t mine) {
    written_.wait(lock, [&] { return onDisk_ >= mine || !writing_; });
    if (onDisk_ >= mine) return lastWriteOk_;
    // The writer: a snapshot of the newest state, written unlocked, so readers
    // and the file layer's own locks never wait on each other. Writes never
    // overlap, so the file only ever moves forward.
    writing_ = true;
    const uint64_t upTo = changes_;
    std::string text = toJSONString(*values_, 1);
    // Changes that end where they began (a logout over no session) leave the
    // text as the file holds it already.
    const std::optional<FileIdentity> unchangedIf = text == diskText_ ? diskIdentity_ : std::nullopt;
    lock.unlock();
    bool ok = unchangedIf && FileManager::identity(path_) == *unchangedIf;
    std::optional<FileIdentity> written;
    bool wrote = false;
    if (!ok) {
        // Every setter writes through, a dozen times in a launch: atomic, but not
        // waiting for the disk each time.
        FileIdentity ours;
        ok = wrote = FileManager::writeFile(path_, text, 0600, false, ours);
        if (!ok) Log::write("UserDefaults: cannot write " + path_);
        else if (ours.exists) written = ours;
    }
    lock.lock();
    if (wrote) {
        diskText_ = written ? std::move(text) : std::string();
        diskIdentity_ = written;
    }
    onDisk_ = upTo;
    lastWriteOk_ = ok;
    writing_ = false;
    written_.notify_all();
    return ok;
}

bool UserDefaults::heldHere() const {
    return std::find(tHeldDefaults.begin(), tHeldDefaults.end(), this) != tHeldDefaults.end();
}

UserDefaults::Batch::Batch(std::shared_ptr<UserDefaults> defaults) : defaults_(std::move(defaults)) {
    tHeldDefaults.push_back(defaults_.get());
}

UserDefaults::Batch::~Batch() {
    tHeldDefaults.erase(std::find(tHeldDefaults.begin(), tHeldDefaults.end(), defaults_.get()));
    if (!defaults_->heldHere() && !defaults_->synchronize())
        Log::write("UserDefaults: cannot write " + defaults_->path());
}

nlohmann::json UserDefaults::dictionaryRepresentation() const {
    std::lock_guard lock(mutex_);
    nlohmann::json merged = *registered_;
    for (auto it = values_->begin(); it != values_->end(); ++it) merged[it.key()] = it.value();
    return merged;
}

void UserDefaults::registerDefaults(const nlohmann::json& defaults) {
    if (!defaults.is_object()) return;
    std::lock_guard lock(mutex_);
    for (auto it = defaults.begin(); it != defaults.end(); ++it) (*registered_)[it.key()] = it.value();
}

} // namespace fnd
