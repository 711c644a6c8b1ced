#include "service/endpoints/FixtureOverrides.h"

#include <fstream>

namespace svc {

nlohmann::json readFixtureFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) return nlohmann::json::object();
    auto value = nlohmann::json::parse(in, nullptr, false);
    return value.is_object() ? value : nlohmann::json::object();
}

void makeAbsolute(nlohmann::json& list, std::initializer_list<const char*> keys, const std::string& origin) {
    if (!list.is_array()) return;
    for (auto& item : list) {
        if (!item.is_object()) continue;
        for (const char* key : keys) {
            auto it = item.find(key);
            if (it == item.end() || !it->is_string()) continue;
            const auto& text = it->get_ref<const std::string&>();
            if (!text.empty() && text.front() == '/') *it = origin + text;
        }
    }
}

nlohmann::json FixtureOverrides::value(const std::string& name) const {
    std::lock_guard lock(mutex_);
    if (auto it = overrides_.find(name); it != overrides_.end()) return it->second;
    auto it = fixtures_.is_object() ? fixtures_.find(name) : fixtures_.end();
    return it == fixtures_.end() ? nlohmann::json() : *it;
}

void FixtureOverrides::set(const std::string& name, const nlohmann::json& value) {
    std::lock_guard lock(mutex_);
    if (value.is_null())
        overrides_.erase(name);
    else
        overrides_[name] = value;
}

void FixtureOverrides::reset() {
    std::lock_guard lock(mutex_);
    overrides_.clear();
}

} // namespace svc
