#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Error.h"
#include "platform/net/HTTPMessage.h"

namespace net {

class HTTPClient;
class HTTPTask;

// Loads images (as encoded bytes) by URL through a memory cache, a disk cache
// under Library/Caches and the network. Only bytes that decode as a picture
// are cached. Completions run on the main queue.
class ImageLoader : public std::enable_shared_from_this<ImageLoader> {
public:
    struct Options {
        // Send the shared store's cookies and keep the cookies the reply sets.
        bool handleCookies = false;
        // With handleCookies: cookies go only to addresses this accepts, judged on
        // every hop, redirects included (the app hands in its host check; it runs
        // on the HTTP thread too). None: wherever the store's rules send them.
        std::function<bool(const std::string& url)> cookieOrigin;
        // Skip both caches for this load (the result is still cached).
        bool refreshCached = false;
    };
    using Completion = std::function<void(const std::string& data, const std::optional<fnd::Error>& error, bool fromCache)>;

    static std::shared_ptr<ImageLoader> shared();
    ImageLoader();
    ~ImageLoader();

    // Returns the network task, or null when a cache answered.
    std::shared_ptr<HTTPTask> load(const std::string& url, const Options& options, Completion completion);
    void cancelAll();
    // Loads still on the network.
    size_t operationCount() const;
    size_t undeliveredCount() const;

    std::optional<std::string> cachedImage(const std::string& url);
    void storeImage(const std::string& url, const std::string& data);
    void removeImage(const std::string& url);

    std::string diskCacheDirectory() const;
    // Bytes and files in the disk cache.
    uint64_t diskCacheSize() const;
    size_t diskCacheCount() const;
    // Empties the disk cache; `done` runs on the main queue.
    void clearDisk(std::function<void()> done = nullptr);
    void clearMemory();

    // Whether these bytes of the address were found to decode whole (a
    // picture made of them can wait to be decoded until it is drawn).
    bool markedWhole(const std::string& url, const std::string& data) const;

    void setMemoryLimit(size_t bytes);
    size_t memoryCost() const;

private:
    std::string diskPath(const std::string& url) const;
    void noteWhole(const std::string& url, const std::string& mark) const;
    // Whether the bytes decode whole, noting it; bytes that match `mark` (the
    // file's own) or a note are not decoded again.
    bool checkWhole(const std::string& url, const std::string& data, const std::string& mark,
                    std::string* found = nullptr) const;
    void remember(const std::string& url, const std::string& data);
    void trimMemory();  // mutex_ held

    std::shared_ptr<HTTPClient> client_;
    mutable std::mutex mutex_;
    std::list<std::pair<std::string, std::string>> memory_;  // most recent first
    std::map<std::string, std::list<std::pair<std::string, std::string>>::iterator> index_;
    size_t memoryCost_ = 0;
    size_t memoryLimit_ = 32u << 20;
    // The marks of bytes found whole by this loader, by address (mutex_).
    mutable std::map<std::string, std::string> wholeMarks_;
    std::atomic<bool> diskReady_{false};
};

} // namespace net
