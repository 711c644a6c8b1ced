#pragma once

#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace svc {

// A fixture file's JSON object; an empty object when the file is missing,
// malformed or holds no object.
nlohmann::json readFixtureFile(const std::string& path);
// The same, shared: one object while the file's text stays the same.
std::shared_ptr<const nlohmann::json> fixtureFile(const std::string& path);

// Paths (texts that start with "/") in the named keys of each element of a
// list become addresses on the origin.
void makeAbsolute(nlohmann::json& list, std::initializer_list<const char*> keys, const std::string& origin);

// Named fixture values that a test hook may replace until reset, read and
// written from the server's threads.
class FixtureOverrides {
public:
    explicit FixtureOverrides(nlohmann::json fixtures) : fixtures_(std::move(fixtures)) {}

    // The test's value, else the fixture's (null for neither).
    nlohmann::json value(const std::string& name) const;
    // A null value goes back to the fixture.
    void set(const std::string& name, const nlohmann::json& value);
    void reset();

private:
    mutable std::mutex mutex_;
    const nlohmann::json fixtures_;
    std::map<std::string, nlohmann::json> overrides_;
};

} // namespace svc
