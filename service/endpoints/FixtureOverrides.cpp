#include "service/endpoints/FixtureOverrides.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

namespace svc {

namespace {

// Fixture files parsed in this process, by path: a stand-in reads several
// of them for more than one endpoint family, and a process may make more
// than one stand-in. A file changed since (its size or time) is read again.
struct ParsedFixture {
    std::filesystem::file_time_type changed;
    std::uintmax_t size = 0;
    std::shared_ptr<const nlohmann::json> value;
};

std::mutex gFixturesMutex;
std::map<std::string, ParsedFixture> gFixtures;

} // namespace

nlohmann::json readFixtureFile(const std::string& path) {
    std::error_code ec;
    const auto changed = std::filesystem::last_write_time(path, ec);
    const auto size = ec ? 0 : std::filesystem::file_size(path, ec);
    if (ec) return nlohmann::json::object();
    {
        std::lock_guard lock(gFixturesMutex);
        if (auto it = gFixtures.find(path); it != gFixtures.end() && it->second.changed == changed && it->second.size == size)
            return *it->second.value;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) return nlohmann::json::object();
    // Parsed from memory: the stream adapter reads a character at a time.
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_object()) value = nlohmann::json::object();
    auto kept = std::make_shared<const nlohmann::json>(value);
    std::lock_guard lock(gFixturesMutex);
    gFixtures[path] = {changed, size, std::move(kept)};
    return value;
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
