#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace svc {

// A fixture file's JSON object; an empty object when the file is missing,
// malformed or holds no object.
nlohmann::json readFixtureFile(const std::string& path);
// The same, shared: one object while the file's text stays the same.
std::shared_ptr<const nlohmann::json> fixtureFile(const std::string& path);
// The array under `key` of a fixture, or an empty one.
const nlohmann::json& fixtureList(const nlohmann::json& fixture, const char* key);

// Paths (texts that start with "/") in the named keys of each element of a
// list become addresses on the origin.
void makeAbsolute(nlohmann::json& list, std::initializer_list<const char*> keys, const std::string& origin);

// A value made from the fixture files when a route first asks for it, then
// kept: a stand-in that serves nothing (an empty script's) never reads them.
template <class T>
class Lazy {
public:
    explicit Lazy(std::function<T()> make) : make_(std::move(make)) {}
    const T& get() const {
        std::call_once(made_, [this] {
            value_.emplace(make_());
            make_ = nullptr;  // what it held is not kept twice
        });
        return *value_;
    }

private:
    mutable std::function<T()> make_;
    mutable std::once_flag made_;
    mutable std::optional<T> value_;
};

// A fixture file, parsed when first asked for.
inline std::shared_ptr<const Lazy<std::shared_ptr<const nlohmann::json>>> lazyFixtureFile(std::string path) {
    return std::make_shared<const Lazy<std::shared_ptr<const nlohmann::json>>>(
        [path = std::move(path)] { return fixtureFile(path); });
}

// Named fixture values that a test hook may replace until reset, read and
// written from the server's threads.
class FixtureOverrides {
public:
    explicit FixtureOverrides(nlohmann::json fixtures)
        : fixtures_([fixtures = std::move(fixtures)] { return fixtures; }) {}
    // The fixtures made when first read.
    explicit FixtureOverrides(std::function<nlohmann::json()> makeFixtures) : fixtures_(std::move(makeFixtures)) {}

    // The test's value, else the fixture's (null for neither).
    nlohmann::json value(const std::string& name) const;
    // A null value goes back to the fixture.
    void set(const std::string& name, const nlohmann::json& value);
    void reset();

private:
    mutable std::mutex mutex_;
    const Lazy<nlohmann::json> fixtures_;
    std::map<std::string, nlohmann::json> overrides_;
};

} // namespace svc
