#pragma once

#include <string>

// Sizes and clean-up of cache folders. Sizes are megabytes (bytes / 1024 /
// 1024) as 32-bit floats.
class UtilsMacro {
public:
    // The size of what is at the path; 0 when nothing is there.
    static float fileSizeAtPath(const std::string& path);
    // 0 when nothing is at the path; otherwise the sizes of every entry
    // beneath it at any depth (folders included) plus the disk size of the
    // image loader's cache.
    static float folderSizeAtPath(const std::string& path);
    // Removes every entry beneath the path (the folder stays; failures are
    // skipped), then empties the image loader's disk cache in every case.
    static void clearCache(const std::string& path);
};
