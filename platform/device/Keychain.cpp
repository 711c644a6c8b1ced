#include "platform/device/Keychain.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/device/Crypto.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"

namespace dev {

namespace {

std::mutex gMutex;

struct Items {
    nlohmann::json list = nlohmann::json::array();
    bool readable = true;
};

bool matches(const nlohmann::json& item, const std::string& service, const std::string& account) {
    return item.is_object() && fnd::jsonString(item, "service") == service &&
           fnd::jsonString(item, "account") == account;
}

// A change held by this thread's batch: a set (with its encoded data) or a delete.
struct HeldKeychainChange {
    std::string service, account;
    std::optional<std::string> data;
    uint64_t writesSeen = 0;  // the item's direct writes when it was held
};

// Direct writes of each item, under gMutex: a batch's held change of an item
// that another thread wrote since is older than it and is dropped.
std::map<std::pair<std::string, std::string>, uint64_t> gDirectWrites;

struct HeldKeychainChanges {
    int depth = 0;
    std::vector<HeldKeychainChange> changes;
};

thread_local HeldKeychainChanges tHeld;

// Applies a change to a list as setPassword and deletePasswordForService do.
void applyKeychainChange(nlohmann::json& list, const HeldKeychainChange& change) {
    nlohmann::json kept = nlohmann::json::array();
    for (auto& item : list)
        if (!matches(item, change.service, change.account)) kept.push_back(std::move(item));
    if (change.data) kept.push_back({{"service", change.service}, {"account", change.account}, {"data", *change.data}});
    list = std::move(kept);
}

// The file as last read, under gMutex: a launch reads a dozen secrets, each
// once or more, from a file that does not change meanwhile.
struct ReadKeychainFile {
    std::string path;
    std::optional<fnd::FileIdentity> identity;
    Items items;
};
ReadKeychainFile gReadKeychain;

Items loadKeychainFile() {
    const std::string path = Keychain::path();
    // Taken before the read: a change in between shows as another identity next time.
    const fnd::FileIdentity identity = fnd::FileManager::identity(path);
    if (gReadKeychain.path == path && gReadKeychain.identity == identity) return gReadKeychain.items;
    Items items;
    auto text = identity.exists ? fnd::FileManager::readFile(path) : std::nullopt;
    if (text) {
        auto parsed = fnd::parseJSON(*text);
        if (!parsed || !parsed->is_object() || !(*parsed)["items"].is_array())
            items.readable = false;
        else
            items.list = std::move((*parsed)["items"]);
    }
    // A file there that could not be read is not kept as an empty one.
    if (text || !identity.exists) gReadKeychain = {path, identity, items};
    return items;
}

// The items as this thread sees them: the file with its batch's held changes.
Items load() {
    Items items = loadKeychainFile();
    if (!tHeld.changes.empty()) {
        if (!items.readable) items = Items{};  // a set replaces an unreadable file
        for (const auto& change : tHeld.changes) applyKeychainChange(items.list, change);
    }
    return items;
}

bool save(const nlohmann::json& list) {
    nlohmann::json doc = {{"items", list}};
    gReadKeychain = {};
    return fnd::FileManager::writeFile(Keychain::path(), fnd::toJSONString(doc, 1), 0600);
}

// Writes a change now, or holds it in this thread's batch.
KeychainStatus writeOrHold(nlohmann::json list, HeldKeychainChange change) {
    auto& writes = gDirectWrites[{change.service, change.account}];
    if (tHeld.depth > 0) {
        change.writesSeen = writes;
        tHeld.changes.push_back(std::move(change));
        return KeychainStatus::Success;
    }
    ++writes;
    applyKeychainChange(list, change);
    return save(list) ? KeychainStatus::Success : KeychainStatus::IOError;
}

} // namespace

std::string Keychain::path() {
    return fnd::FileManager::join(fnd::FileManager::libraryDirectory(), "Keychain/keychain.json");
}

std::optional<std::string> Keychain::passwordForService(const std::string& service, const std::string& account,
                                                        KeychainStatus* status) {
    auto report = [&](KeychainStatus s) {
        if (status) *status = s;
    };
    if (service.empty() || account.empty()) {
        report(KeychainStatus::Param);
        return std::nullopt;
    }
    std::lock_guard lock(gMutex);
    const Items items = load();
    if (!items.readable) {
        report(KeychainStatus::Decode);
        return std::nullopt;
    }
    for (const auto& item : items.list) {
        if (!matches(item, service, account)) continue;
        auto value = crypto::base64Decode(fnd::jsonString(item, "data"));
        if (!value) {
            report(KeychainStatus::Decode);
            return std::nullopt;
        }
        report(KeychainStatus::Success);
        return value;
    }
    report(KeychainStatus::ItemNotFound);
    return std::nullopt;
}

KeychainStatus Keychain::setPassword(const std::string& password, const std::string& service,
                                     const std::string& account) {
    if (service.empty() || account.empty()) return KeychainStatus::Param;
    std::lock_guard lock(gMutex);
    Items items = load(); // an unreadable file is replaced: its items are lost already
    const std::string data = crypto::base64Encode(password);
    // The same secret stored again (once, as it is kept) changes nothing on disk.
    const auto same = [&](const nlohmann::json& item) { return matches(item, service, account); };
    if (items.readable && std::count_if(items.list.begin(), items.list.end(), same) == 1 &&
        fnd::jsonString(*std::find_if(items.list.begin(), items.list.end(), same), "data") == data)
        return KeychainStatus::Success;
    if (!items.readable) items.list = nlohmann::json::array();
    return writeOrHold(std::move(items.list), {service, account, data});
}

KeychainStatus Keychain::deletePasswordForService(const std::string& service, const std::string& account) {
    if (service.empty() || account.empty()) return KeychainStatus::Param;
    std::lock_guard lock(gMutex);
    Items items = load();
    if (!items.readable) return KeychainStatus::Decode;
    if (std::none_of(items.list.begin(), items.list.end(),
                     [&](const nlohmann::json& item) { return matches(item, service, account); }))
        return KeychainStatus::ItemNotFound;
    return writeOrHold(std::move(items.list), {service, account, std::nullopt});
}

bool Keychain::contains(const std::string& service, const std::string& account) {
    return passwordForService(service, account).has_value();
}

} // namespace dev

namespace dev {

KeychainBatch::KeychainBatch() { ++tHeld.depth; }

KeychainBatch::~KeychainBatch() {
    if (--tHeld.depth > 0 || tHeld.changes.empty()) return;
    auto changes = std::exchange(tHeld.changes, {});
    std::unique_lock lock(gMutex);
    std::erase_if(changes, [](const HeldKeychainChange& c) {
        return gDirectWrites[{c.service, c.account}] != c.writesSeen;
    });
    Items items = loadKeychainFile();
    // Only deletes over an unreadable file change nothing, as they would alone.
    const bool sets = std::any_of(changes.begin(), changes.end(), [](const HeldKeychainChange& c) { return c.data.has_value(); });
    if (!items.readable && !sets) return;
    const nlohmann::json before = items.readable ? items.list : nlohmann::json();
    if (!items.readable) items.list = nlohmann::json::array();
    for (const auto& change : changes) applyKeychainChange(items.list, change);
    if (items.list == before || save(items.list)) return;
    lock.unlock();
    fnd::Log::write("Keychain: cannot write " + Keychain::path());
}

} // namespace dev
