/*
 * Parses a fixture file without exceptions; a missing file, JSON that fails to parse (discarded)
 * or a non-object all become an empty object.
 */
#include "service/Fixture.h"

#include <fstream>

#include <nlohmann/json.hpp>

namespace svc {

nlohmann::json loadFixture(const std::string& path) {
    std::ifstream in(path);
    auto fixture = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    return fixture.is_object() ? fixture : nlohmann::json::object();
}

} // namespace svc
