#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// Which file a path named when it was looked at: a file replaced by a rename
// has another inode, one removed none, one written over in place another size
// or change time. (A same-size write within one clock tick of the look keeps
// the time on kernels before 6.13, whose file times are coarse; our own
// writers all replace by rename.) What was read of a file can be kept while
// its identity stays the same.
struct FileIdentity {
    bool exists = false;
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modified = 0, changed = 0;  // nanoseconds

    bool operator==(const FileIdentity&) const = default;
    // The same file, whatever was written to it since.
    bool sameFileAs(const FileIdentity& other) const {
        return exists && other.exists && device == other.device && inode == other.inode;
    }
};

// Files and the sandbox's standard folders. The folders are created on first
// use. Paths are plain UTF-8 strings.
class FileManager {
public:
    static std::string homeDirectory();      // the sandbox home (fnd::Sandbox)
    static std::string documentsDirectory(); // <home>/Documents
    static std::string libraryDirectory();   // <home>/Library
    static std::string cachesDirectory();    // <home>/Library/Caches
    static std::string preferencesDirectory(); // <home>/Library/Preferences
    static std::string temporaryDirectory(); // <home>/tmp

    static bool fileExists(const std::string& path);
    static bool isDirectory(const std::string& path);
    // Size in bytes of a regular file; nullopt when it does not exist.
    static std::optional<uint64_t> fileSize(const std::string& path);
    // Removes a file or a folder with its contents; true when nothing is left.
    static bool removeItem(const std::string& path);
    static bool createDirectory(const std::string& path, bool intermediates = true);
    // Names (not paths) of the entries, sorted; empty when not a folder.
    static std::vector<std::string> contentsOfDirectory(const std::string& path);
    static bool moveItem(const std::string& from, const std::string& to);
    static bool copyItem(const std::string& from, const std::string& to);

    static std::optional<std::string> readFile(const std::string& path);
    static FileIdentity identity(const std::string& path);
    // Atomic: writes a temporary file beside the target, fsyncs it, then
    // renames it over the target; on any failure the target is untouched.
    // `mode` is applied to the new file (0600 for private data). Without
    // `sync` the write is as atomic but not forced to the disk before the
    // call returns (the platform's preferences work so).
    static bool writeFile(const std::string& path, std::string_view data, unsigned mode = 0644, bool sync = true);
    // The same, telling the identity of the file put in place as the path names
    // it after the write; none known when another writer replaced it meanwhile.
    static bool writeFile(const std::string& path, std::string_view data, unsigned mode, bool sync, FileIdentity& written);

    // A fresh, unused path under tmp/ (or `folder`), e.g. "<tmp>/upload-3F2A....jpg".
    static std::string uniqueTemporaryPath(const std::string& prefix = "tmp", const std::string& ext = {},
                                           const std::string& folder = {});

    // Joins path components with exactly one '/'.
    static std::string join(const std::string& a, const std::string& b);
    static std::string lastPathComponent(const std::string& path);
    static std::string pathExtension(const std::string& path);

    // Tests: called after the temporary file is written and before the rename;
    // returning false abandons the write there, as a crash would.
    static void setWriteInterruptHook(std::function<bool(const std::string& target)> hook);
};

} // namespace fnd
