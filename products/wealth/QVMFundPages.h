#pragma once

#include <string>

// The fund's H5 pages, shared by the fund list, the fund search and the home
// page. The code is percent-encoded, so no code can leave its path segment or
// query value.
namespace fundpages {

std::string archiveURL(const std::string& fundCode);
std::string payURL(const std::string& fundCode);

} // namespace fundpages
