#include "platform/graphics/PNGWriter.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <zlib.h>

#include "platform/foundation/Dispatch.h"

namespace gfx {

namespace {

constexpr size_t kStripBytes = 256 * 1024;  // raw bytes a strip aims at
constexpr size_t kDictionary = 8 * 1024;    // rows before a strip that prime it
constexpr size_t kMaxHelpers = 3;           // workers joining the calling thread

// Straight colour of a premultiplied channel by alpha, looked up: a division
// per channel would cost more than the compression of a flat screen.
struct Unpremultiply {
    uint8_t table[256][256];
    Unpremultiply() {
        for (unsigned a = 0; a < 256; ++a)
            for (unsigned c = 0; c < 256; ++c)
                table[a][c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (c * 255 + a / 2) / a));
    }
};

const Unpremultiply& unpremultiply() {
    static const Unpremultiply table;
    return table;
}

// One row as PNG wants it: the filter byte (none), then the channels.
void convertRow(const uint32_t* in, int width, bool opaque, uint8_t* out) {
    *out++ = 0;
    if (opaque) {
        for (int x = 0; x < width; ++x, out += 3) {
            const uint32_t p = in[x];
            out[0] = uint8_t(p >> 16);
            out[1] = uint8_t(p >> 8);
            out[2] = uint8_t(p);
        }
        return;
    }
    const auto& un = unpremultiply().table;
    for (int x = 0; x < width; ++x, out += 4) {
        const uint32_t p = in[x];
        const unsigned a = p >> 24;
        if (a == 255) {
            out[0] = uint8_t(p >> 16), out[1] = uint8_t(p >> 8), out[2] = uint8_t(p);
        } else {
            const uint8_t* t = un[a];
            out[0] = t[(p >> 16) & 0xFF], out[1] = t[(p >> 8) & 0xFF], out[2] = t[p & 0xFF];
        }
        out[3] = uint8_t(a);
    }
}

struct Strip {
    std::string deflated;  // grown, never shrunk: `size` bytes of it are the strip
    size_t size = 0;
    uLong adler = 1;
    size_t rawSize = 0;
    bool ok = false;
};

// Runs work(0..n-1) on the calling thread and up to kMaxHelpers pool workers;
// returns when every index has run. A helper that starts late finds nothing
// left and touches nothing of the caller's.
void parallelFor(size_t n, const std::function<void(size_t)>& work) {
    if (n <= 1) {
        if (n == 1) work(0);
        return;
    }
    struct Shared {
        std::atomic<size_t> next{0};
        std::mutex mutex;
        std::condition_variable cv;
        size_t done = 0;
        size_t count = 0;
        const std::function<void(size_t)>* work = nullptr;
    };
    auto shared = std::make_shared<Shared>();
    shared->count = n;
    shared->work = &work;
    auto run = [](Shared& s) {
        for (size_t i; (i = s.next.fetch_add(1)) < s.count;) {
            (*s.work)(i);
            std::lock_guard lock(s.mutex);
            if (++s.done == s.count) s.cv.notify_all();
        }
    };
    for (size_t k = 0; k < std::min(n - 1, kMaxHelpers); ++k) fnd::GlobalQueue::async([shared, run] { run(*shared); });
    run(*shared);
    std::unique_lock lock(shared->mutex);
    shared->cv.wait(lock, [&] { return shared->done == shared->count; });
}

void putU32(std::string& out, uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

// Opens a chunk at the end of `out`; closeChunk fills in its length and CRC.
size_t openChunk(std::string& out, const char* type) {
    const size_t start = out.size();
    putU32(out, 0);
    out.append(type, 4);
    return start;
}

void closeChunk(std::string& out, size_t start) {
    const size_t length = out.size() - start - 8;
    for (int k = 0; k < 4; ++k) out[start + size_t(k)] = char(uint32_t(length) >> (24 - 8 * k));
    const auto* typeAndData = reinterpret_cast<const Bytef*>(out.data() + start + 4);
    putU32(out, uint32_t(crc32_z(0, typeAndData, length + 4)));
}

} // namespace

bool PNGWriter::encode(int width, int height, const uint32_t* pixels, size_t stride, bool opaque, std::string& out) {
    out.clear();
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || !pixels || stride < size_t(width))
        return false;
    const size_t rowBytes = 1 + size_t(width) * (opaque ? 3 : 4);
    const size_t rowsPerStrip = std::max<size_t>(1, kStripBytes / rowBytes);
    const size_t dictRows = (kDictionary + rowBytes - 1) / rowBytes;
    const size_t stripCount = (size_t(height) + rowsPerStrip - 1) / rowsPerStrip;

    // The caller's strips, reused; workers reach them through this pointer
    // (a thread_local named in the lambda would be the worker's own).
    thread_local std::vector<Strip> reused;
    if (reused.size() < stripCount) reused.resize(stripCount);
    Strip* strips = reused.data();

    parallelFor(stripCount, [&](size_t i) {
        // Each strip converts its own rows plus a few before them (the
        // dictionary), into a buffer of the thread that runs it.
        thread_local std::vector<uint8_t> raw;
        const size_t y0 = i * rowsPerStrip, y1 = std::min(size_t(height), y0 + rowsPerStrip);
        const size_t d0 = y0 - std::min(y0, dictRows);
        raw.resize((y1 - d0) * rowBytes);
        for (size_t y = d0; y < y1; ++y) convertRow(pixels + y * stride, width, opaque, raw.data() + (y - d0) * rowBytes);
        const uint8_t* own = raw.data() + (y0 - d0) * rowBytes;
        const size_t ownSize = (y1 - y0) * rowBytes;
        const size_t dictSize = std::min(kDictionary, (y0 - d0) * rowBytes);

        Strip& s = strips[i];
        s.ok = false;
        s.rawSize = ownSize;
        s.adler = adler32_z(1, own, ownSize);
        z_stream z{};
        if (deflateInit2(&z, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
        if (dictSize > 0) deflateSetDictionary(&z, own - dictSize, uInt(dictSize));
        const size_t bound = deflateBound(&z, uLong(ownSize)) + 16;
        if (s.deflated.size() < bound) s.deflated.resize(bound);
        z.next_in = const_cast<Bytef*>(own);
        z.avail_in = uInt(ownSize);
        z.next_out = reinterpret_cast<Bytef*>(s.deflated.data());
        z.avail_out = uInt(s.deflated.size());
        // Every strip but the last ends on a byte boundary without ending the stream.
        const int result = deflate(&z, i + 1 == stripCount ? Z_FINISH : Z_SYNC_FLUSH);
        s.ok = i + 1 == stripCount ? result == Z_STREAM_END : (result == Z_OK && z.avail_in == 0);
        s.size = z.total_out;
        deflateEnd(&z);
    });

    out.append("\x89PNG\r\n\x1a\n", 8);
    size_t chunk = openChunk(out, "IHDR");
    putU32(out, uint32_t(width));
    putU32(out, uint32_t(height));
    const char format[5] = {8, char(opaque ? 2 : 6), 0, 0, 0};  // depth, colour type, deflate, filter, no interlace
    out.append(format, 5);
    closeChunk(out, chunk);

    chunk = openChunk(out, "IDAT");
    out.append("\x78\x01", 2);  // zlib: 32 KB window, fastest level
    uLong adler = 1;
    for (size_t i = 0; i < stripCount; ++i) {
        if (!strips[i].ok) {
            out.clear();
            return false;
        }
        out.append(strips[i].deflated, 0, strips[i].size);
        adler = i == 0 ? strips[i].adler : adler32_combine(adler, strips[i].adler, z_off_t(strips[i].rawSize));
    }
    putU32(out, uint32_t(adler));
    closeChunk(out, chunk);
    closeChunk(out, openChunk(out, "IEND"));
    return true;
}

} // namespace gfx
