#pragma once

#include <memory>
#include <string>

namespace ui {
class NavigationController;
}

// The fund's H5 pages, shared by the fund list and the fund search. The code
// is percent-encoded, so no code can leave its path segment or query value.
namespace fundpages {

std::string archiveURL(const std::string& fundCode);
std::string payURL(const std::string& fundCode);
// Pushes the H5 page host for the address, bottom bar hidden, animated.
void push(const std::shared_ptr<ui::NavigationController>& nav, const std::string& url);

} // namespace fundpages
