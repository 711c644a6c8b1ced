/*
 * Reads every entry of a zip archive, from a path or from bytes in memory, into name and data
 * pairs through minizip. Both public entry points pass an opened minizip handle to readOpened.
 * readOpened walks the central directory in order, drops folder entries and refuses the whole
 * archive on an unsafe name, a running size past the limit, a CRC error or a size mismatch. The
 * in-memory path gives minizip a set of read-only file callbacks over a string_view. Any failure
 * returns nullopt and, when why is given, a short reason.
 */
#include "platform/sdk/ZipReader.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>

#include <minizip/unzip.h>

namespace sdk {

namespace {

// Deleter for the minizip handle; unique_ptr calls it only for a non-null handle, so a failed open
// is never closed.
struct UnzCloser {
    void operator()(void* zf) const { unzClose(zf); }
};

// Stores the reason only when the caller asked for one; readOpened ignores the false it returns
// and returns nullopt itself.
bool fail(std::string* why, std::string text) {
    if (why) *why = std::move(text);
    return false;
}

} // namespace

bool ZipReader::isSafeEntryName(std::string_view name) {
    if (name.empty()) return false;
    if (name.find('\0') != std::string_view::npos) return false;
    if (name.find('\\') != std::string_view::npos) return false;
    if (name.front() == '/') return false;
    // A drive prefix such as "C:" makes a name absolute on Windows even without a leading slash.
    if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':') return false;
    size_t start = 0;
    // Checks every component, the last one included, because the loop runs while start is at most
    // the size. "a/.." is refused, a trailing slash yields one empty component that passes, and
    // "a/b..c" passes because only a whole ".." component is refused.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

namespace {

// minizip's file functions over bytes in memory, read only.
struct MemoryFile {
    std::string_view bytes;
    uint64_t at = 0;
};

// Write modes are refused. The opaque pointer is readBytes' string_view, copied into a new
// MemoryFile that memoryClose deletes; the path minizip passes is ignored.
voidpf ZCALLBACK memoryOpen(voidpf opaque, const void*, int mode) {
    if (mode & ZLIB_FILEFUNC_MODE_WRITE) return nullptr;
    return new MemoryFile{*static_cast<const std::string_view*>(opaque)};
}

uLong ZCALLBACK memoryRead(voidpf, voidpf stream, void* buf, uLong size) {
    auto* file = static_cast<MemoryFile*>(stream);
    // Reads at most what is left after the position: with 10 bytes and at = 7, a request of 16
    // returns 3, and at the end it returns 0.
    const uLong n = static_cast<uLong>(std::min<uint64_t>(size, file->bytes.size() - file->at));
    std::memcpy(buf, file->bytes.data() + file->at, n);
    file->at += n;
    return n;
}

uLong ZCALLBACK memoryWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK memoryTell(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->at; }

long ZCALLBACK memorySeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    auto* file = static_cast<MemoryFile*>(stream);
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = file->at;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) base = file->bytes.size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
    // Seeks only within the bytes: the position may reach the end but never pass it, so from the
    // end only offset 0 succeeds. Comparing with the room left, instead of adding, cannot
    // overflow.
    if (offset > file->bytes.size() - base) return -1;
    file->at = base + offset;
    return 0;
}

int ZCALLBACK memoryClose(voidpf, voidpf stream) {
    delete static_cast<MemoryFile*>(stream);
    return 0;
}

int ZCALLBACK memoryError(voidpf, voidpf) { return 0; }

} // namespace

std::optional<std::vector<ZipReader::Entry>> ZipReader::readAll(const std::string& path, std::string* why,
                                                                size_t maxTotalBytes) {
    return readOpened(unzOpen64(path.c_str()), why, maxTotalBytes);
}

std::optional<std::vector<ZipReader::Entry>> ZipReader::readBytes(std::string_view bytes, std::string* why,
                                                                  size_t maxTotalBytes) {
    // bytes lives on this frame, which outlasts readOpened, so the pointer given as opaque stays
    // valid for every callback.
    zlib_filefunc64_def functions{memoryOpen,  memoryRead,  memoryWrite, memoryTell,
                                  memorySeek, memoryClose, memoryError, &bytes};
    return readOpened(unzOpen2_64("", &functions), why, maxTotalBytes);
}

std::optional<std::vector<ZipReader::Entry>> ZipReader::readOpened(void* opened, std::string* why,
                                                                   size_t maxTotalBytes) {
    // Owning the handle here closes it on every return path below.
    std::unique_ptr<void, UnzCloser> zf(opened);
    if (!zf) {
        fail(why, "not a zip archive");
        return std::nullopt;
    }
    std::vector<Entry> entries;
    size_t total = 0;
    int rc = unzGoToFirstFile(zf.get());
    // An archive with no entries is a valid, empty result.
    if (rc == UNZ_END_OF_LIST_OF_FILE) return entries;
    while (rc == UNZ_OK) {
        // First the sizes, then the name into a buffer of the stored length:
        // a name with a NUL inside shows as shorter than its stored length.
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zf.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            fail(why, "unreadable entry header");
            return std::nullopt;
        }
        // The string keeps the stored length, so an embedded NUL stays in the name and
        // isSafeEntryName refuses it.
        std::string name(info.size_filename, '\0');
        if (unzGetCurrentFileInfo64(zf.get(), &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK) {
            fail(why, "unreadable entry name");
            return std::nullopt;
        }
        if (!isSafeEntryName(name)) {
            fail(why, "unsafe entry name");
            return std::nullopt;
        }
        // A name ending in '/' is a folder: it is checked above, then skipped. name is never empty
        // here, since isSafeEntryName refuses an empty name.
        if (name.back() != '/') {
            // total never exceeds maxTotalBytes, so the subtraction cannot wrap. With a 64 MiB
            // limit and 60 MiB already read, an entry declaring 5 MiB is refused before any
            // inflating.
            if (info.uncompressed_size > maxTotalBytes - total) {
                fail(why, "archive too large");
                return std::nullopt;
            }
            if (unzOpenCurrentFile(zf.get()) != UNZ_OK) {
                fail(why, "cannot open entry " + name);
                return std::nullopt;
            }
            Entry e{name, {}};
            e.data.reserve(static_cast<size_t>(info.uncompressed_size));
            char buf[16384];
            int n = 0;
            while ((n = unzReadCurrentFile(zf.get(), buf, sizeof buf)) > 0) {
                // Checks again while inflating, because the declared size can be false; the data
                // may never grow past what the limit leaves.
                if (static_cast<size_t>(n) > maxTotalBytes - total - e.data.size()) {
                    unzCloseCurrentFile(zf.get());
                    fail(why, "archive too large");
                    return std::nullopt;
                }
                e.data.append(buf, static_cast<size_t>(n));
            }
            // A bad CRC shows only when the entry is closed.
            int closed = unzCloseCurrentFile(zf.get());
            if (n < 0 || closed != UNZ_OK) {
                fail(why, closed == UNZ_CRCERROR ? "CRC mismatch in " + name : "corrupt entry " + name);
                return std::nullopt;
            }
            // Also catches a stream that ends short of its declared size without a read error.
            if (e.data.size() != info.uncompressed_size) {
                fail(why, "size mismatch in " + name);
                return std::nullopt;
            }
            total += e.data.size();
            entries.push_back(std::move(e));
        }
        rc = unzGoToNextFile(zf.get());
    }
    if (rc != UNZ_END_OF_LIST_OF_FILE) {
        fail(why, "corrupt central directory");
        return std::nullopt;
    }
    return entries;
}

} // namespace sdk
