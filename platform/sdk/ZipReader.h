#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sdk {

// Reads a whole zip archive into memory with minizip, refusing the archive
// when any entry name could leave the folder it is unpacked into, when an
// entry fails its CRC check or when the contents exceed a size limit.
class ZipReader {
public:
    struct Entry {
        std::string name; // as stored, '/' separated
        std::string data;
    };

    // The file entries (folders are checked, then left out), in archive order;
    // nullopt with the reason in `why` when the archive cannot be read safely.
    static std::optional<std::vector<Entry>> readAll(const std::string& path, std::string* why = nullptr,
                                                     size_t maxTotalBytes = 64u << 20);
    // The same for an archive's bytes in memory.
    static std::optional<std::vector<Entry>> readBytes(std::string_view bytes, std::string* why = nullptr,
                                                       size_t maxTotalBytes = 64u << 20);

    // True for a relative name that stays inside its folder: not empty, no NUL,
    // no backslash, not absolute, no drive letter, no ".." component.
    static bool isSafeEntryName(std::string_view name);

private:
    // Reads an archive minizip opened (null: not an archive), then closes it.
    static std::optional<std::vector<Entry>> readOpened(void* opened, std::string* why, size_t maxTotalBytes);
};

} // namespace sdk
