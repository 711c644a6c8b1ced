#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace svc {

// The JSON object of a fixture file; an empty object when the file is
// missing or holds no JSON object.
nlohmann::json loadFixture(const std::string& path);

} // namespace svc
