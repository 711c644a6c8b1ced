#include "platform/net/ImageLoader.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <zlib.h>

#include "platform/device/Crypto.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/graphics/ImageThumbnail.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/URLError.h"

namespace net {

namespace fs = std::filesystem;

std::shared_ptr<ImageLoader> ImageLoader::shared() { return fnd::shared<ImageLoader>(); }

ImageLoader::ImageLoader() : client_(HTTPClient::create()) {}

ImageLoader::~ImageLoader() = default;

std::string ImageLoader::diskCacheDirectory() const {
    return fnd::Sandbox::home() + "/Library/Caches/com.harvest.images";
}

std::string ImageLoader::diskPath(const std::string& url) const { return diskCacheDirectory() + "/" + dev::crypto::md5Hex(url); }

// In a folder of the cache's own: the cache's files and bytes are the pictures alone.
std::string ImageLoader::wholeMarkPath(const std::string& url) const {
    return diskCacheDirectory() + "/.whole/" + dev::crypto::md5Hex(url);
}

namespace {

std::string wholeMark(const std::string& data) {
    const auto crc = crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size());
    return std::to_string(data.size()) + " " + std::to_string(crc);
}

} // namespace

void ImageLoader::markWhole(const std::string& url, const std::string& data) const {
    std::error_code ec;
    const std::string path = wholeMarkPath(url);
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << wholeMark(data);
}

bool ImageLoader::markedWhole(const std::string& url, const std::string& data) const {
    std::ostringstream mark;
    if (std::ifstream file{wholeMarkPath(url), std::ios::binary}) mark << file.rdbuf();
    return mark.str() == wholeMark(data);
}

bool ImageLoader::checkWhole(const std::string& url, const std::string& data) const {
    if (markedWhole(url, data)) return true;
    if (!gfx::decodesWhole(data)) return false;
    markWhole(url, data);
    return true;
}

void ImageLoader::remember(const std::string& url, const std::string& data) {
    std::lock_guard lock(mutex_);
    if (auto it = index_.find(url); it != index_.end()) {
        memoryCost_ -= it->second->second.size();
        memory_.erase(it->second);
        index_.erase(it);
    }
    if (data.size() > memoryLimit_) return;
    memory_.emplace_front(url, data);
    index_[url] = memory_.begin();
    memoryCost_ += data.size();
    trimMemory();
}

void ImageLoader::trimMemory() {
    while (memoryCost_ > memoryLimit_ && !memory_.empty()) {
        memoryCost_ -= memory_.back().second.size();
        index_.erase(memory_.back().first);
        memory_.pop_back();
    }
}

std::optional<std::string> ImageLoader::cachedImage(const std::string& url) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = index_.find(url); it != index_.end()) {
            memory_.splice(memory_.begin(), memory_, it->second);
            return it->second->second;
        }
    }
    std::ifstream in(diskPath(url), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream data;
    data << in.rdbuf();
    // A file cut short or overwritten would be served on every start: it is
    // dropped, and the load goes to the network again. Bytes that decoded
    // whole before, as their length and checksum show, are not decoded again
    // (the picture's user decodes them anyway).
    if (!checkWhole(url, data.str())) {
        removeImage(url);
        return std::nullopt;
    }
    remember(url, data.str());
    return data.str();
}

void ImageLoader::storeImage(const std::string& url, const std::string& data) {
    remember(url, data);
    std::error_code ec;
    if (!markedWhole(url, data)) fs::remove(wholeMarkPath(url), ec);  // bytes not found whole yet
    fs::create_directories(diskCacheDirectory(), ec);
    std::string path = diskPath(url);
    // Overlapping loads of one address bring the same bytes: the file that
    // holds them already is not replaced.
    if (fs::file_size(path, ec) == data.size() && !ec && fnd::FileManager::readFile(path) == data) return;
    std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << data;
        if (!out) return;
    }
    fs::rename(temp, path, ec);
}

void ImageLoader::removeImage(const std::string& url) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = index_.find(url); it != index_.end()) {
            memoryCost_ -= it->second->second.size();
            memory_.erase(it->second);
            index_.erase(it);
        }
    }
    std::error_code ec;
    fs::remove(diskPath(url), ec);
    fs::remove(wholeMarkPath(url), ec);
}

std::shared_ptr<HTTPTask> ImageLoader::load(const std::string& url, const Options& options, Completion completion) {
    if (!options.refreshCached) {
        if (auto data = cachedImage(url)) {
            fnd::MainQueue::async([completion, data = *data] {
                if (completion) completion(data, std::nullopt, true);
            });
            return nullptr;
        }
    }
    HTTPRequest request;
    request.url = url;
    request.handleCookies = options.handleCookies;
    if (options.handleCookies && options.cookieOrigin)
        request.scope = std::make_shared<HeaderScope>(HeaderScope{{"Cookie"}, options.cookieOrigin});
    request.headers.set("Accept", "image/*,*/*;q=0.8");
    std::weak_ptr<ImageLoader> weakSelf = weak_from_this();
    return client_->send(request, [weakSelf, url, completion](const HTTPResponse& r, const std::optional<fnd::Error>& e) {
        if (e) {
            if (completion) completion({}, e, false);
            return;
        }
        if (r.statusCode < 200 || r.statusCode > 299 || r.body.empty()) {
            if (completion) completion({}, urlError(fnd::url_error::kBadServerResponse, url), false);
            return;
        }
        // Loads of one address that overlap (a carousel repeats its ends) check the bytes once.
        if (auto self = weakSelf.lock(); self && self->checkWhole(url, r.body)) self->storeImage(url, r.body);
        if (completion) completion(r.body, std::nullopt, false);
    });
}

void ImageLoader::cancelAll() { client_->cancelAllOperations(); }

size_t ImageLoader::operationCount() const { return client_->operationCount(); }
size_t ImageLoader::undeliveredCount() const { return client_->undeliveredCount(); }

uint64_t ImageLoader::diskCacheSize() const {
    uint64_t total = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(diskCacheDirectory(), ec))
        if (entry.is_regular_file(ec)) total += entry.file_size(ec);
    return total;
}

size_t ImageLoader::diskCacheCount() const {
    size_t n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(diskCacheDirectory(), ec))
        if (entry.is_regular_file(ec)) ++n;
    return n;
}

void ImageLoader::clearDisk(std::function<void()> done) {
    std::error_code ec;
    fs::remove_all(diskCacheDirectory(), ec);
    if (done) fnd::MainQueue::async(std::move(done));
}

void ImageLoader::clearMemory() {
    std::lock_guard lock(mutex_);
    memory_.clear();
    index_.clear();
    memoryCost_ = 0;
}

void ImageLoader::setMemoryLimit(size_t bytes) {
    std::lock_guard lock(mutex_);
    memoryLimit_ = bytes;
    trimMemory();
}

size_t ImageLoader::memoryCost() const {
    std::lock_guard lock(mutex_);
    return memoryCost_;
}

} // namespace net
