#include "service/endpoints/FixtureOverrides.h"

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>

#include "platform/foundation/Json.h"

namespace svc {

namespace {

// Fixture files parsed in this process, by path, with the text they were
// parsed from: a stand-in reads several of them for more than one endpoint
// family, and a process may make more than one stand-in. Reading a file is
// cheap beside parsing it; a file whose text changed is parsed again.
struct ParsedFixture {
    std::string text;
    std::shared_ptr<const nlohmann::json> value;
};

std::mutex gFixturesMutex;
std::map<std::string, ParsedFixture> gFixtures;

} // namespace

std::shared_ptr<const nlohmann::json> fixtureFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::make_shared<const nlohmann::json>(nlohmann::json::object());
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    {
        std::lock_guard lock(gFixturesMutex);
        if (auto it = gFixtures.find(path); it != gFixtures.end() && it->second.text == text) return it->second.value;
    }
    // Parsed from memory: the stream adapter reads a character at a time.
    auto value = nlohmann::json::parse(text, nullptr, false);
    if (!value.is_object()) value = nlohmann::json::object();
    auto kept = std::make_shared<const nlohmann::json>(std::move(value));
    std::lock_guard lock(gFixturesMutex);
    gFixtures[path] = {std::move(text), kept};
    return kept;
}

nlohmann::json readFixtureFile(const std::string& path) { return *fixtureFile(path); }

const nlohmann::json& fixtureList(const nlohmann::json& fixture, const char* key) {
    static const nlohmann::json kNone = nlohmann::json::array();
    const nlohmann::json* list = fnd::jsonArray(fixture, key);
    return list ? *list : kNone;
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
    // Made (files read) before the lock is taken.
    const nlohmann::json& fixtures = fixtures_.get();
    std::lock_guard lock(mutex_);
    if (auto it = overrides_.find(name); it != overrides_.end()) return it->second;
    auto it = fixtures.is_object() ? fixtures.find(name) : fixtures.end();
    return it == fixtures.end() ? nlohmann::json() : *it;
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
