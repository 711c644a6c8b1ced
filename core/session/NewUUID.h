#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The device's persistent identifier: kept in user preferences and, to survive
// a reinstall, in the keychain.
class NewUUID {
public:
    static constexpr const char* kPreferenceKey = "uuid_created_by_developer";
    static constexpr const char* kKeychainAccount = "devid";
    static constexpr const char* kKeychainService = "deviceInfo";
    static constexpr const char* kFirstLaunchKey = "isFristLaunched";

    // Preferences, else keychain (written back), else a new "uuid-<UUID>".
    static std::string identifier();
    // The holder of the cached value.
    static std::shared_ptr<NewUUID> _instance();
    // A fresh upper-case UUID text.
    static std::string createUUID();

    std::optional<std::string> uuid() const;
    void setUuid(const std::optional<std::string>& uuid);

private:
    // The identifier this process made, once: two threads that find none
    // stored both make one, and the first made is the one both keep.
    std::string madeIdentifier();

    mutable std::mutex mutex_;
    std::optional<std::string> uuid_;
    std::optional<std::string> made_;
};
