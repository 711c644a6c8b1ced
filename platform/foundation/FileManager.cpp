/*
 * Wraps filesystem work on plain string paths: the sandbox's standard folders, existence checks,
 * listing, moving, copying, reading whole files and atomic writes. Calls use the error_code
 * overloads of std::filesystem, so failures come back as false, empty or nullopt rather than as
 * exceptions. readFile takes one descriptor through fstat and read until end of file. writeFile
 * writes a temporary file beside the target, may fsync it, renames it over the target and reports
 * the identity of what it put there. A test hook may stop a write between the temporary file and
 * the rename.
 */
#include "platform/foundation/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <new>
#include <random>
#include <sstream>
#include <stdexcept>

#include "platform/foundation/Registry.h"
#include "platform/foundation/Sandbox.h"

namespace fs = std::filesystem;

namespace fnd {

namespace {

// Kept in the registry so a test's hook ends with the test.
struct WriteHook {
    // Guards the hook: writeFile copies it from any thread while setWriteInterruptHook may replace
    // it.
    std::mutex mutex;
    std::function<bool(const std::string&)> hook;
};

// Creation errors are ignored; the path comes back whether or not the folder could be made.
std::string ensureFolder(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    return path;
}

// A write may take fewer bytes than asked, so it loops; EINTR retries, any other error gives
// false, and empty data gives true without a write.
bool writeAll(int fd, std::string_view data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Syncing the folder itself makes a rename into it durable; a folder that cannot be opened is
// skipped without error.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Each thread seeds its own engine from random_device and the clock; the first draw is also mixed
// with a process-wide counter times a constant, so threads whose seeds match still differ.
std::string randomHex(size_t digits) {
    static std::atomic<uint64_t> counter{0};
    static thread_local std::mt19937_64 engine{std::random_device{}() ^
                                               static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count())};
    std::string out;
    static const char* hex = "0123456789ABCDEF";
    uint64_t bits = engine() ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    for (size_t i = 0; i < digits; ++i) {
        // A 64-bit value holds 16 hex digits; for 16 digits, digits 0 to 14 come from the mixed
        // value and digit 15 from a fresh draw.
        if (i % 16 == 15) bits = engine();
        out += hex[bits & 15];
        bits >>= 4;
    }
    return out;
}

} // namespace

// Each call creates the folder again if it is missing and returns the path even when creation
// failed.
std::string FileManager::homeDirectory() { return ensureFolder(Sandbox::home()); }
std::string FileManager::documentsDirectory() { return ensureFolder(join(Sandbox::home(), "Documents")); }
std::string FileManager::libraryDirectory() { return ensureFolder(join(Sandbox::home(), "Library")); }
std::string FileManager::cachesDirectory() { return ensureFolder(join(Sandbox::home(), "Library/Caches")); }
std::string FileManager::preferencesDirectory() { return ensureFolder(join(Sandbox::home(), "Library/Preferences")); }
std::string FileManager::temporaryDirectory() { return ensureFolder(join(Sandbox::home(), "tmp")); }

bool FileManager::fileExists(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(path, ec);
}

bool FileManager::isDirectory(const std::string& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

std::optional<uint64_t> FileManager::fileSize(const std::string& path) {
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec)) return std::nullopt;
    const auto size = fs::file_size(path, ec);
    if (ec) return std::nullopt;
    return static_cast<uint64_t>(size);
}

// symlink_status does not follow links, so a dangling link still left counts as remaining; a path
// that never existed returns true.
bool FileManager::removeItem(const std::string& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::remove_all(path, ec);
    return !fs::exists(fs::symlink_status(path, ec));
}

bool FileManager::createDirectory(const std::string& path, bool intermediates) {
    if (path.empty()) return false;
    std::error_code ec;
    if (intermediates)
        fs::create_directories(path, ec);
    else
        fs::create_directory(path, ec);
    // True whenever a folder is there afterwards, including one that already existed.
    return fs::is_directory(path, ec);
}

std::vector<std::string> FileManager::contentsOfDirectory(const std::string& path) {
    std::vector<std::string> names;
    std::error_code ec;
    if (path.empty() || !fs::is_directory(path, ec)) return names;
    // Iteration stops at the first error; the names gathered so far are still sorted and returned.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool FileManager::moveItem(const std::string& from, const std::string& to) {
    std::error_code ec;
    // Refuses when anything already exists at the destination; rename across filesystems fails and
    // returns false.
    if (from.empty() || to.empty() || fs::exists(to, ec)) return false;
    fs::rename(from, to, ec);
    return !ec;
}

bool FileManager::copyItem(const std::string& from, const std::string& to) {
    std::error_code ec;
    if (from.empty() || to.empty() || fs::exists(to, ec)) return false;
    fs::copy(from, to, fs::copy_options::recursive, ec);
    return !ec;
}

namespace {

// Times become nanoseconds: 2 s and 5 ns give 2000000005.
FileIdentity identityOf(const struct stat& st) {
    const auto ns = [](const timespec& t) { return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec; };
    FileIdentity id;
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = uint64_t(st.st_size);
    id.modified = ns(st.st_mtim);
    id.changed = ns(st.st_ctim);
    return id;
}

} // namespace

FileIdentity FileManager::identity(const std::string& path) {
    struct stat st {};
    // stat follows symlinks; any failure gives the default identity, whose exists is false.
    return ::stat(path.c_str(), &st) == 0 ? identityOf(st) : FileIdentity{};
}

std::optional<std::string> FileManager::readFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    // One open, one look at its size, the reads: no stream buffers between.
    // Not blocking: a pipe or device in a file's place is refused, not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    // Stays empty unless reading ends at end of file (read returning 0).
    std::optional<std::string> out;
    struct stat st {};
    try {
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            // In one piece at its size: grown as it is read, a large file
            // would be copied at every doubling, each time into fresh pages.
            std::string data(size_t(st.st_size), '\0');
            size_t got = 0;
            // Starts at 1 so the loop runs; it becomes 0 at end of file and negative on an error.
            ssize_t n = 1;
            while (n > 0 && got < data.size()) {
                n = ::read(fd, data.data() + got, data.size() - got);
                // EINTR sets n to 1 to retry; any other error ends both loops with n negative, so
                // nothing is returned.
                if (n < 0 && errno == EINTR) n = 1;
                else if (n > 0) got += size_t(n);
            }
            // Drops the unfilled tail when the file shrank after fstat.
            data.resize(got);
            // What was added meanwhile, or a file that tells no size: through a
            // buffer of its own, so a file read whole is never copied to look.
            char more[16384];
            // Runs only when the sized loop filled the buffer without seeing end of file; a
            // zero-size file skips the first loop with n still 1 and is read here entirely.
            while (n > 0) {
                n = ::read(fd, more, sizeof more);
                if (n < 0 && errno == EINTR) n = 1;
                else if (n > 0) data.append(more, size_t(n));
            }
            if (n == 0) out = std::move(data);
        }
    } catch (const std::bad_alloc&) {
        out.reset();  // more than memory holds: no file the caller can use
    } catch (const std::length_error&) {
        out.reset();
    }
    ::close(fd);
    return out;
}

bool FileManager::writeFile(const std::string& path, std::string_view data, unsigned mode, bool sync) {
    FileIdentity written;
    return writeFile(path, data, mode, sync, written);
}

bool FileManager::writeFile(const std::string& path, std::string_view data, unsigned mode, bool sync,
                            FileIdentity& written) {
    // Reset first, so any failure leaves the caller with no identity.
    written = {};
    if (path.empty()) return false;
    const fs::path target(path);
    std::string folder = target.parent_path().string();
    // A bare file name has no parent; "." gives mkstemp's folder and syncFolder a real target.
    if (folder.empty()) folder = ".";
    std::error_code ec;
    fs::create_directories(folder, ec);

    std::string tmp = path + ".tmp-XXXXXX";
    // mkstemp fills in the XXXXXX with unique characters and opens the file exclusively, so two
    // writers never share a temporary file.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return false;
    // Short-circuits: no write after a failed fchmod, no fsync after a failed write; the mode is
    // masked to permission bits.
    bool ok = ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0 && writeAll(fd, data) && (!sync || ::fsync(fd) == 0);
    struct stat st {};
    // Taken before close to record the temporary file's device and inode for comparison after the
    // rename.
    const bool known = ok && ::fstat(fd, &st) == 0;
    // A failed close also fails the write, since some filesystems report write errors only there.
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    // Copied under the lock and called outside it, so the hook may itself call
    // setWriteInterruptHook without blocking.
    std::function<bool(const std::string&)> hook;
    {
        auto state = fnd::shared<WriteHook>();
        std::lock_guard lock(state->mutex);
        hook = state->hook;
    }
    if (hook && !hook(path)) return false; // as if the process died here: the temporary file stays
    // The temporary file sits in the target's folder, so rename replaces the target in one step
    // and readers see the old or the new file, never a partial one.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    if (sync) syncFolder(folder);
    // The path names our file unless another writer replaced it meanwhile.
    if (known) {
        // The path is looked at again after the rename; only when it still names the temporary
        // file's inode is that identity reported.
        if (FileIdentity now = identity(path); now.sameFileAs(identityOf(st))) written = now;
    }
    return true;
}

std::string FileManager::uniqueTemporaryPath(const std::string& prefix, const std::string& ext,
                                             const std::string& folder) {
    const std::string dir = folder.empty() ? temporaryDirectory() : ensureFolder(folder);
    // "jpg" and ".jpg" both give ".jpg"; an empty ext gives no suffix.
    const std::string suffix = ext.empty() ? std::string() : (ext[0] == '.' ? ext : "." + ext);
    // Draws 16 random hex digits per try and draws again while the name exists.
    for (;;) {
        std::string candidate = join(dir, prefix + "-" + randomHex(16) + suffix);
        if (!fileExists(candidate)) return candidate;
    }
}

// Only one side's slash is dropped: "a/" and "/b" give "a/b", "a" and "b" give "a/b", an empty
// side returns the other.
std::string FileManager::join(const std::string& a, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const bool aSlash = a.back() == '/';
    const bool bSlash = b.front() == '/';
    if (aSlash && bSlash) return a + b.substr(1);
    if (aSlash || bSlash) return a + b;
    return a + "/" + b;
}

std::string FileManager::lastPathComponent(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const auto slash = p.rfind('/');
    return slash == std::string::npos || p.size() == 1 ? p : p.substr(slash + 1);
}

std::string FileManager::pathExtension(const std::string& path) {
    const std::string last = lastPathComponent(path);
    const auto dot = last.rfind('.');
    // A leading dot is not an extension: ".profile" gives "", "a.tar.gz" gives "gz".
    return dot == std::string::npos || dot == 0 ? std::string() : last.substr(dot + 1);
}

void FileManager::setWriteInterruptHook(std::function<bool(const std::string& target)> hook) {
    auto state = fnd::shared<WriteHook>();
    std::lock_guard lock(state->mutex);
    // An empty function clears the hook, since writeFile only calls a non-empty one.
    state->hook = std::move(hook);
}

} // namespace fnd
