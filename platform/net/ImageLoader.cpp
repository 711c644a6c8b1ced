/*
 * Caches image bytes in a least-recently-used memory list, capped by byte cost, and in files named
 * by the MD5 of the URL. A load tries memory, then disk, then the network through the loader's own
 * client. Bytes are stored only once known to decode whole; a "size crc" mark then records this,
 * both in wholeMarks_ and in an extended attribute on the cache file. A later read that matches a
 * mark skips the decode. mutex_ guards memory_, index_, memoryCost_ and wholeMarks_; disk work
 * runs outside it.
 */
#include "platform/net/ImageLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <utility>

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

// The MD5 hex of the URL gives every address a flat file name with no path characters.
std::string ImageLoader::diskPath(const std::string& url) const { return diskCacheDirectory() + "/" + dev::crypto::md5Hex(url); }

namespace {

// The length and checksum of bytes found to decode whole, kept on the file
// that holds them: reading a picture back is one open, and its mark comes
// with it. A file written over afterwards no longer matches its mark.
constexpr const char* kWholeAttribute = "user.harvest.whole";

std::string wholeMark(const std::string& data) {
    // The mark is "<byte count> <crc32>", so both a file cut short and one rewritten with the same
    // length stop matching.
    const auto crc = crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size());
    return std::to_string(data.size()) + " " + std::to_string(crc);
}

// The mark a file carries, or "".
std::string fileMark(const std::string& path) {
    char mark[64];
    // When the attribute is absent, longer than the 64-byte buffer, or unsupported, the length is
    // not positive and the mark reads as "".
    const ssize_t length = ::getxattr(path.c_str(), kWholeAttribute, mark, sizeof mark);
    return length > 0 ? std::string(mark, size_t(length)) : std::string();
}

// The file's bytes and its mark, or nothing when it cannot be read.
std::optional<std::pair<std::string, std::string>> readMarkedFile(const std::string& path) {
    auto data = fnd::FileManager::readFile(path);
    if (!data) return std::nullopt;
    return std::pair(std::move(*data), fileMark(path));
}

} // namespace

// A mark kept in memory lets later checks of this URL skip decoding even when the file carries no
// attribute.
void ImageLoader::noteWhole(const std::string& url, const std::string& mark) const {
    std::lock_guard lock(mutex_);
    wholeMarks_[url] = mark;
}

bool ImageLoader::markedWhole(const std::string& url, const std::string& data) const {
    std::string mark;
    {
        std::lock_guard lock(mutex_);
        if (auto it = wholeMarks_.find(url); it != wholeMarks_.end()) mark = it->second;
    }
    if (mark.empty()) mark = fileMark(diskPath(url));
    // The stored mark is looked up in memory first, then on the file. The bytes count as whole
    // only when it equals the mark computed now; no mark means false.
    return !mark.empty() && mark == wholeMark(data);
}

bool ImageLoader::checkWhole(const std::string& url, const std::string& data, const std::string& mark,
                             std::string* foundOut) const {
    std::string found = wholeMark(data);
    // Accepts bytes when the given mark matches, when a stored mark matches, or when a full decode
    // succeeds. The costly decode runs only when both marks fail.
    if (mark != found && !markedWhole(url, data) && !gfx::decodesWhole(data)) return false;
    noteWhole(url, found);
    if (foundOut) *foundOut = std::move(found);
    return true;
}

void ImageLoader::remember(const std::string& url, const std::string& data) {
    std::lock_guard lock(mutex_);
    // An older entry for the URL is removed first so memoryCost_ stays the exact sum of held
    // bytes.
    if (auto it = index_.find(url); it != index_.end()) {
        memoryCost_ -= it->second->second.size();
        memory_.erase(it->second);
        index_.erase(it);
    }
    // Bytes larger than the whole limit are not kept, and any older entry for the URL is already
    // gone.
    if (data.size() > memoryLimit_) return;
    memory_.emplace_front(url, data);
    index_[url] = memory_.begin();
    memoryCost_ += data.size();
    trimMemory();
}

void ImageLoader::trimMemory() {
    // Evicts from the back, the least recently used end, until the cost fits. Callers hold mutex_.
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
            // splice moves the entry to the front without invalidating the iterator index_ holds.
            memory_.splice(memory_.begin(), memory_, it->second);
            return it->second->second;
        }
    }
    const std::string path = diskPath(url);
    auto file = readMarkedFile(path);
    if (!file) return std::nullopt;
    auto& [data, mark] = *file;
    // A file cut short or overwritten would be served on every start: it is
    // dropped, and the load goes to the network again. Bytes that decoded
    // whole before, as their length and checksum show, are not decoded again
    // (the picture's user decodes them anyway).
    std::string found;
    // Bytes that fail the check lose their memory entry, mark and file, so the next load fetches
    // them again.
    if (!checkWhole(url, data, mark, &found)) {
        removeImage(url);
        return std::nullopt;
    }
    // A file without its mark, or with one of other bytes (rewritten in place), gets this one.
    if (mark != found) ::setxattr(path.c_str(), kWholeAttribute, found.data(), found.size(), 0);
    remember(url, data);
    return std::move(data);
}

void ImageLoader::storeImage(const std::string& url, const std::string& data) {
    remember(url, data);
    std::error_code ec;
    // exchange makes the directory set-up run only on the first store of this loader.
    if (!diskReady_.exchange(true)) {
        fs::create_directories(diskCacheDirectory(), ec);
        fs::remove_all(diskCacheDirectory() + "/.whole", ec);  // where marks were kept before
    }
    const std::string path = diskPath(url);
    std::string mark;
    // A mark is written only for bytes already known whole; load runs checkWhole, which notes
    // them, before calling this.
    if (markedWhole(url, data)) mark = wholeMark(data);
    // Overlapping loads of one address bring the same bytes: the file that
    // holds them already is not replaced.
    struct stat st {};
    // The size is compared first so the existing file is read only when it could hold the same
    // bytes.
    if (::stat(path.c_str(), &st) == 0 && uint64_t(st.st_size) == data.size()) {
        if (auto held = readMarkedFile(path); held && held->first == data) {
            if (!mark.empty() && held->second != mark)
                ::setxattr(path.c_str(), kWholeAttribute, mark.data(), mark.size(), 0);
            return;
        }
    }
    // Writing to a ".tmp" file and renaming it means the final path never holds a partly written
    // file.
    const std::string temp = path + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        fs::create_directories(diskCacheDirectory(), ec);  // emptied meanwhile
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    if (fd < 0) return;
    size_t put = 0;
    // Continues after short writes and stops at the first failed one (n <= 0); `put` counts the
    // bytes written.
    for (ssize_t n = 1; put < data.size() && n > 0; put += size_t(std::max<ssize_t>(n, 0)))
        n = ::write(fd, data.data() + put, data.size() - put);
    // The mark is set on the open descriptor, so the file reaches its final name already marked.
    if (!mark.empty()) ::fsetxattr(fd, kWholeAttribute, mark.data(), mark.size(), 0);
    const bool ok = ::close(fd) == 0 && put == data.size();
    // After a failed write, close or rename, only the temporary file is removed; an earlier cache
    // file stays.
    if (!ok || ::rename(temp.c_str(), path.c_str()) != 0) fs::remove(temp, ec);
}

void ImageLoader::removeImage(const std::string& url) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = index_.find(url); it != index_.end()) {
            memoryCost_ -= it->second->second.size();
            memory_.erase(it->second);
            index_.erase(it);
        }
        // The mark goes with the bytes, so a file stored again later is not trusted from an old
        // mark.
        wholeMarks_.erase(url);
    }
    std::error_code ec;
    fs::remove(diskPath(url), ec);
}

std::shared_ptr<HTTPTask> ImageLoader::load(const std::string& url, const Options& options, Completion completion) {
    // refreshCached skips both caches. A hit returns no task and posts the completion, with its
    // third argument true.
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
    // Requests go through client_, so cancelAll stops only image loads.
    return client_->send(request, [weakSelf, url, completion](const HTTPResponse& r, const std::optional<fnd::Error>& e) {
        if (e) {
            if (completion) completion({}, e, false);
            return;
        }
        // A status outside 200–299 or an empty body fails with kBadServerResponse.
        if (r.statusCode < 200 || r.statusCode > 299 || r.body.empty()) {
            if (completion) completion({}, urlError(fnd::url_error::kBadServerResponse, url), false);
            return;
        }
        // Loads of one address that overlap (a carousel repeats its ends) check the bytes once.
        if (auto self = weakSelf.lock(); self && self->checkWhole(url, r.body, {})) self->storeImage(url, r.body);
        // The caller gets the body even when the check fails or the loader is gone; such bytes are
        // just not stored.
        if (completion) completion(r.body, std::nullopt, false);
    });
}

void ImageLoader::cancelAll() { client_->cancelAllOperations(); }

size_t ImageLoader::operationCount() const { return client_->operationCount(); }
size_t ImageLoader::undeliveredCount() const { return client_->undeliveredCount(); }

uint64_t ImageLoader::diskCacheSize() const {
    uint64_t total = 0;
    std::error_code ec;
    // Counts regular files at the top level only; an unreadable directory gives 0.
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
    // Removes the directory at once, on the calling thread; the memory cache is untouched and only
    // `done` is posted to the main queue.
    fs::remove_all(diskCacheDirectory(), ec);
    if (done) fnd::MainQueue::async(std::move(done));
}

void ImageLoader::clearMemory() {
    std::lock_guard lock(mutex_);
    // Marks are dropped with the bytes, so later checks fall back to file marks or decoding.
    wholeMarks_.clear();
    memory_.clear();
    index_.clear();
    memoryCost_ = 0;
}

void ImageLoader::setMemoryLimit(size_t bytes) {
    std::lock_guard lock(mutex_);
    memoryLimit_ = bytes;
    // Lowering the limit evicts at once.
    trimMemory();
}

size_t ImageLoader::memoryCost() const {
    std::lock_guard lock(mutex_);
    return memoryCost_;
}

} // namespace net
