/*
 * Measures and clears cache folders in megabytes. folderSizeAtPath walks the tree, adding each
 * entry's own size through fileSizeAtPath, then adds the image loader's disk cache. clearCache
 * deletes the folder's direct entries, then the loader's disk cache.
 */
#include "Tool/Category/UtilsMacro/UtilsMacro.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/net/ImageLoader.h"

namespace fs = std::filesystem;

namespace {
// For example, 1,048,576 bytes gives 1.0.
float megabytes(double bytes) { return float(bytes) / 1024 / 1024; }
} // namespace

float UtilsMacro::fileSizeAtPath(const std::string& path) {
    // The entry itself, links not followed, as the platform's attributes read it.
    struct stat st {};
    if (path.empty() || ::lstat(path.c_str(), &st) != 0) return 0;
    return megabytes(double(st.st_size));
}

float UtilsMacro::folderSizeAtPath(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone still counts as
    // present.
    if (path.empty() || !fs::exists(fs::symlink_status(path, ec))) return 0;
    float total = 0;
    if (fs::is_directory(path, ec)) {
        // The walk stops at the first error and keeps the total so far.
        for (fs::recursive_directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
            total += fileSizeAtPath(it->path().string());
    }
    return total + megabytes(double(net::ImageLoader::shared()->diskCacheSize()));
}

void UtilsMacro::clearCache(const std::string& path) {
    std::error_code ec;
    if (!path.empty() && fs::is_directory(path, ec)) {
        std::vector<fs::path> entries;
        // All entries are gathered before any removal, so deleting does not disturb the iteration.
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
        for (auto& e : entries) {
            std::error_code ignored;
            fs::remove_all(e, ignored);
        }
    }
    net::ImageLoader::shared()->clearDisk();
}
