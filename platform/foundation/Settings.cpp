/*
 * Keeps process-wide settings as one JSON object behind a mutex, reached through the registry's
 * shared instance. Every write goes through set, which treats null as removal. Reads copy a value
 * out under the lock, and the typed getters convert it with the Json helpers, falling back to the
 * caller's default.
 */
#include "platform/foundation/Settings.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"
#include "platform/foundation/Registry.h"

namespace fnd {

std::shared_ptr<Settings> Settings::shared() { return fnd::shared<Settings>(); }

Settings::Settings() : values_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}
Settings::~Settings() = default;

void Settings::set(const std::string& key, const nlohmann::json& value) {
    std::lock_guard lock(mutex_);
    // Storing null erases the key, so contains() turns false and value() still reads null for it.
    if (value.is_null())
        values_->erase(key);
    else
        (*values_)[key] = value;
}

void Settings::setString(const std::string& key, const std::string& value) { set(key, nlohmann::json(value)); }

void Settings::merge(const nlohmann::json& object) {
    if (!object.is_object()) return;
    // Each key takes the lock separately, so another thread can see a merge partly applied. Input
    // that is not an object is ignored.
    for (auto it = object.begin(); it != object.end(); ++it) set(it.key(), it.value());
}

void Settings::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_->erase(key);
}

bool Settings::contains(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_->contains(key);
}

nlohmann::json Settings::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = values_->find(key);
    // Returns a copy, so no reference into the object outlives the lock.
    return it == values_->end() ? nlohmann::json() : *it;
}

std::string Settings::string(const std::string& key, const std::string& def) const {
    // A missing key reads as null, which the conversion rejects, so def is returned.
    return jsonToString(value(key)).value_or(def);
}

long long Settings::integer(const std::string& key, long long def) const {
    return jsonToInteger(value(key)).value_or(def);
}

double Settings::number(const std::string& key, double def) const { return jsonToDouble(value(key)).value_or(def); }

bool Settings::boolean(const std::string& key, bool def) const { return jsonToBool(value(key)).value_or(def); }

nlohmann::json Settings::all() const {
    std::lock_guard lock(mutex_);
    return *values_;
}

std::string Settings::get(const std::string& key, const std::string& def) { return shared()->string(key, def); }

} // namespace fnd
