#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/foundation/Error.h"
#include "platform/net/HTTPMessage.h"

namespace web {

// Fetches a page or a script for a web view. The completion runs once, on the
// main queue, never inside load(). The returned function cancels the fetch
// (its completion then does not run).
class ResourceLoader {
public:
    using Completion = std::function<void(const net::HTTPResponse&, const std::optional<fnd::Error>&)>;
    using Cancel = std::function<void()>;

    virtual ~ResourceLoader() = default;
    virtual Cancel load(const net::HTTPRequest& request, Completion completion) = 0;

    // Through the shared HTTP client (and its cookie store).
    static std::shared_ptr<ResourceLoader> network();
    // The loader new web views take: network() unless a test replaced it.
    static std::shared_ptr<ResourceLoader> defaultLoader();
    static void setDefaultLoader(std::shared_ptr<ResourceLoader> loader);
};

} // namespace web
