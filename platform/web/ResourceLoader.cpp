/*
 * Supplies web views with a loader that sends requests through the shared HTTP client, and keeps
 * one process-wide default that is swappable. Cancelling sets a flag the response callback checks,
 * so a late response is dropped, then cancels the task if it still exists.
 */
#include "platform/web/ResourceLoader.h"

#include <atomic>

#include "platform/foundation/Registry.h"
#include "platform/net/HTTPClient.h"

namespace web {

namespace {

class NetworkLoader : public ResourceLoader {
public:
    Cancel load(const net::HTTPRequest& request, Completion completion) override {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        auto task = net::HTTPClient::shared()->send(
            request, [cancelled, completion = std::move(completion)](const net::HTTPResponse& response,
                                                                     const std::optional<fnd::Error>& error) {
                if (!cancelled->load()) completion(response, error);
            });
        // Held weakly so the cancel function does not keep a finished task alive.
        std::weak_ptr<net::HTTPTask> weakTask = task;
        return [cancelled, weakTask] {
            cancelled->store(true);
            if (auto t = weakTask.lock()) t->cancel();
        };
    }
};

struct DefaultLoader {
    std::shared_ptr<ResourceLoader> loader;
};

} // namespace

std::shared_ptr<ResourceLoader> ResourceLoader::network() { return std::make_shared<NetworkLoader>(); }

std::shared_ptr<ResourceLoader> ResourceLoader::defaultLoader() {
    auto holder = fnd::shared<DefaultLoader>();
    // Filled on first use; after setDefaultLoader(nullptr), the next call makes a fresh network
    // loader.
    if (!holder->loader) holder->loader = network();
    return holder->loader;
}

void ResourceLoader::setDefaultLoader(std::shared_ptr<ResourceLoader> loader) {
    fnd::shared<DefaultLoader>()->loader = std::move(loader);
}

} // namespace web
