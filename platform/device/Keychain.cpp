#include "platform/device/Keychain.h"

#include <algorithm>
#include <mutex>

#include <nlohmann/json.hpp>

#include "platform/device/Crypto.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"

namespace dev {

namespace {

std::mutex gMutex;

struct Items {
    nlohmann::json list = nlohmann::json::array();
    bool readable = true;
};

Items load() {
    Items items;
    auto text = fnd::FileManager::readFile(Keychain::path());
    if (!text) return items;
    auto parsed = fnd::parseJSON(*text);
    if (!parsed || !parsed->is_object() || !(*parsed)["items"].is_array()) {
        items.readable = false;
        return items;
    }
    items.list = std::move((*parsed)["items"]);
    return items;
}

bool save(const nlohmann::json& list) {
    nlohmann::json doc = {{"items", list}};
    return fnd::FileManager::writeFile(Keychain::path(), fnd::toJSONString(doc, 1), 0600);
}

bool matches(const nlohmann::json& item, const std::string& service, const std::string& account) {
    return item.is_object() && fnd::jsonString(item, "service") == service &&
           fnd::jsonString(item, "account") == account;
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
    nlohmann::json list = nlohmann::json::array();
    for (auto& item : items.list)
        if (!matches(item, service, account)) list.push_back(std::move(item));
    list.push_back({{"service", service}, {"account", account}, {"data", data}});
    return save(list) ? KeychainStatus::Success : KeychainStatus::IOError;
}

KeychainStatus Keychain::deletePasswordForService(const std::string& service, const std::string& account) {
    if (service.empty() || account.empty()) return KeychainStatus::Param;
    std::lock_guard lock(gMutex);
    Items items = load();
    if (!items.readable) return KeychainStatus::Decode;
    nlohmann::json list = nlohmann::json::array();
    bool found = false;
    for (auto& item : items.list) {
        if (matches(item, service, account))
            found = true;
        else
            list.push_back(std::move(item));
    }
    if (!found) return KeychainStatus::ItemNotFound;
    return save(list) ? KeychainStatus::Success : KeychainStatus::IOError;
}

bool Keychain::contains(const std::string& service, const std::string& account) {
    return passwordForService(service, account).has_value();
}

} // namespace dev
