#pragma once

#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace fnd {

// Process-wide configuration (hosts, keys, CA path): set by the app at start
// and by tests; never persisted. Reset with the shared-instance registry.
class Settings {
public:
    static std::shared_ptr<Settings> shared();

    Settings();
    ~Settings();

    void set(const std::string& key, const nlohmann::json& value);
    void setString(const std::string& key, const std::string& value);
    // Merges every key of an object (config files).
    void merge(const nlohmann::json& object);
    void remove(const std::string& key);
    bool contains(const std::string& key) const;

    // The stored value, or null.
    nlohmann::json value(const std::string& key) const;
    // Typed reads with the platform's conversions; the default when absent or unusable.
    std::string string(const std::string& key, const std::string& def = {}) const;
    long long integer(const std::string& key, long long def = 0) const;
    double number(const std::string& key, double def = 0) const;
    bool boolean(const std::string& key, bool def = false) const;

    nlohmann::json all() const;

    // Shorthand for Settings::shared()->string(key, def).
    static std::string get(const std::string& key, const std::string& def = {});

private:
    mutable std::mutex mutex_;
    std::unique_ptr<nlohmann::json> values_;
};

} // namespace fnd
