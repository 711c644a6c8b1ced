/*
 * Decodes PNG and JPEG bytes into premultiplied 0xAARRGGBB bitmaps, reads their sizes and EXIF
 * orientation from headers alone, and encodes bitmaps back to PNG or JPEG. Every decoder first
 * rejects sides outside 1..kMaxSide through sane, before pixel memory is allocated. libjpeg and
 * libpng errors are turned into longjmps back to a setjmp in the calling function, which frees the
 * codec state and returns nothing. decodePNGSquare streams a non-interlaced PNG row by row into a
 * downscaled centre square. The JPEG decoders share decodeJPEGAt and pick the decoder's own scale
 * from the header through a callback.
 */
#include "platform/graphics/ImageCodec.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

#include <jpeglib.h>
#include <jerror.h>
#include <png.h>
#include <zlib.h>

#include "platform/graphics/PNGWriter.h"

namespace gfx {

namespace {

// Each colour is scaled by alpha/255, rounded to nearest: r=255 at a=128 gives (32640+127)/255 =
// 128. Alpha 0 makes every colour 0.
uint32_t premultiply(unsigned r, unsigned g, unsigned b, unsigned a) {
    auto mul = [a](unsigned c) { return (c * a + 127) / 255; };
    return a << 24 | mul(r) << 16 | mul(g) << 8 | mul(b);
}

// Straight RGBA bytes from a premultiplied pixel.
void unpremultiplyPixel(uint32_t p, uint8_t out[4]) {
    unsigned a = p >> 24;
    // Inverse of premultiply, rounded: c=64 at a=128 gives (16320+64)/128 = 128. A colour above
    // its alpha is clamped to 255, and alpha 0 gives black.
    auto un = [a](unsigned c) -> uint8_t { return a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (c * 255 + a / 2) / a)); };
    out[0] = un((p >> 16) & 0xFF);
    out[1] = un((p >> 8) & 0xFF);
    out[2] = un(p & 0xFF);
    out[3] = static_cast<uint8_t>(a);
}

// A zero-sized header is refused as well as an oversized one.
bool sane(long w, long h) { return w > 0 && h > 0 && w <= ImageCodec::kMaxSide && h <= ImageCodec::kMaxSide; }

// mgr comes first, so info->err can be cast back to the whole struct in the callbacks. Each caller
// sets jump with setjmp before any libjpeg call that can fail.
struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    // libjpeg only warns where data is missing or corrupt and fills the rest
    // with grey: such a picture did not decode whole.
    bool lostData = false;
};

// Replaces libjpeg's exit on error: control returns to the caller's setjmp branch, which destroys
// the codec struct and reports failure.
void jpegFail(j_common_ptr info) {
    auto* err = reinterpret_cast<JpegError*>(info->err);
    std::longjmp(err->jump, 1);
}

// Nothing is printed. For warnings (level -1), only the listed codes set lostData; the decoder
// then checks it once decoding has finished.
void jpegQuiet(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace messages
    auto* err = reinterpret_cast<JpegError*>(info->err);
    switch (err->mgr.msg_code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
        err->lostData = true;
        break;
    default:
        break;
    }
}

// EXIF orientation from an APP1 marker, 1 when absent or unreadable.
int exifOrientation(jpeg_decompress_struct& info) {
    // The first APP1 marker with an Exif header and an orientation tag in its first IFD decides
    // the result; markers without one are passed over.
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        if (m->marker != JPEG_APP0 + 1 || m->data_length < 14) continue;
        const uint8_t* d = m->data;
        size_t n = m->data_length;
        // The TIFF header follows this 6-byte signature, and every offset below is relative to t.
        if (std::string(reinterpret_cast<const char*>(d), 6) != std::string("Exif\0\0", 6)) continue;
        const uint8_t* t = d + 6;
        n -= 6;
        // 'I' (as in "II") marks little-endian order; anything else is read big-endian.
        bool le = t[0] == 'I';
        // Reads out of range give 0 from u16 and n from u32. A bad IFD offset therefore makes
        // u16(ifd) return 0, and the entry loop never runs.
        auto u16 = [&](size_t o) -> unsigned { return o + 2 > n ? 0 : le ? t[o] | t[o + 1] << 8 : t[o] << 8 | t[o + 1]; };
        auto u32 = [&](size_t o) -> size_t {
            return o + 4 > n ? n : le ? size_t(t[o]) | size_t(t[o + 1]) << 8 | size_t(t[o + 2]) << 16 | size_t(t[o + 3]) << 24
                                      : size_t(t[o]) << 24 | size_t(t[o + 1]) << 16 | size_t(t[o + 2]) << 8 | size_t(t[o + 3]);
        };
        // The IFD offset is at byte 4 of the TIFF header. Each entry is 12 bytes after a 2-byte
        // count, with its value field at +8.
        size_t ifd = u32(4);
        unsigned count = u16(ifd);
        for (unsigned i = 0; i < count; ++i) {
            size_t e = ifd + 2 + size_t(i) * 12;
            if (e + 12 > n) break;
            // 0x0112 is the orientation tag, and its short value sits in the first two bytes of
            // the value field. Any value outside 1..8 falls back to 1.
            if (u16(e) == 0x0112) {
                unsigned v = u16(e + 8);
                return v >= 1 && v <= 8 ? int(v) : 1;
            }
        }
    }
    return 1;
}

} // namespace

// Only the signature is checked: PNG's 8 bytes, or JPEG's SOI followed by 0xFF. Any other input
// gives nothing, and JPEGs are decoded at full size.
std::optional<Bitmap> ImageCodec::decode(const std::string& bytes) {
    if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0) return decodePNG(bytes);
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF", 3) == 0) return decodeJPEG(bytes);
    return std::nullopt;
}

std::optional<Bitmap> ImageCodec::decodePNG(const std::string& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    // Only the header is read here, so the size check runs before any pixel memory exists.
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    if (!sane(image.width, image.height)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Read before format is overwritten. It records whether the file carries alpha, so opaque
    // files skip the premultiply pass.
    const bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    static_assert(std::endian::native == std::endian::little);
    // BGRA bytes are the pixels' own layout (0xAARRGGBB, little-endian):
    // decoded in place, then premultiplied where there is alpha at all.
    image.format = PNG_FORMAT_BGRA;
    Bitmap b;
    b.width = int(image.width);
    b.height = int(image.height);
    // Cannot overflow, because sane caps each side at kMaxSide.
    b.pixels.resize(size_t(b.width) * b.height);
    // A row stride of 0 makes libpng use the packed width * 4 layout. Any decode error, truncation
    // included, returns nothing.
    if (!png_image_finish_read(&image, nullptr, b.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    // Only pixels with alpha below 255 change, because an opaque pixel already equals its
    // premultiplied value.
    if (alpha)
        for (uint32_t& p : b.pixels)
            if (p < 0xFF000000u) p = premultiply((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24);
    return b;
}

namespace {

// A read cursor over the caller's bytes for readPNGBytes; the bytes must outlive the reader.
struct PNGSource {
    const std::string* bytes;
    size_t at = 0;
};

void readPNGBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* src = static_cast<PNGSource*>(png_get_io_ptr(png));
    // Reading past the end calls png_error, which reaches pngFail and longjmps, so short data
    // never decodes silently.
    if (src->at + count > src->bytes->size()) png_error(png, "truncated");
    std::copy_n(src->bytes->data() + src->at, count, out);
    src->at += count;
}

// Warnings are dropped. Errors jump to decodePNGSquare's setjmp.
void pngQuiet(png_structp, png_const_charp) {}
void pngFail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// A libpng reader over the bytes with its info read and the transforms to
// 8-bit BGRA set; the caller frees it.
struct PNGReader {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PNGSource source;
    // Runs on every return from decodePNGSquare, including the one after a longjmp. info is passed
    // only once it exists.
    ~PNGReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

} // namespace

// The header must be a valid, sane PNG first. IHDR's interlace method is then 0 for none and 1 for
// Adam7.
bool ImageCodec::isStreamablePNG(const std::string& bytes) {
    int w = 0, h = 0;
    if (!pngSize(bytes, w, h)) return false;
    // The interlace byte of IHDR: 8-byte signature, 8-byte chunk head, 12 bytes in.
    return bytes.size() > 28 && bytes[28] == 0;
}

std::optional<Bitmap> ImageCodec::decodePNGSquare(const std::string& bytes, int side) {
    // A non-positive side, an interlaced PNG or an unreadable PNG is refused before any libpng
    // reader is made.
    if (!isStreamablePNG(bytes) || side <= 0) return std::nullopt;
    PNGReader r;
    r.source.bytes = &bytes;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngQuiet);
    if (!r.png) return std::nullopt;
    r.info = png_create_info_struct(r.png);
    if (!r.info) return std::nullopt;
    std::vector<png_byte> row;
    std::vector<uint64_t> sums;  // per output pixel of the current output row: B, G, R, A (premultiplied)
    std::vector<uint32_t> counts;
    Bitmap out;
    // libpng errors land here, and r's destructor then frees the reader.
    if (setjmp(png_jmpbuf(r.png))) return std::nullopt;
    png_set_read_fn(r.png, &r.source, readPNGBytes);
    png_read_info(r.png, r.info);
    const auto width = png_get_image_width(r.png, r.info), height = png_get_image_height(r.png, r.info);
    if (!sane(width, height)) return std::nullopt;
    // Together these make every colour type 8-bit B, G, R, A: palette and grey are expanded, tRNS
    // becomes alpha, 16-bit is cut to 8, and 0xFF alpha is appended where none exists.
    png_set_expand(r.png);
    png_set_strip_16(r.png);
    png_set_gray_to_rgb(r.png);
    png_set_bgr(r.png);
    png_set_filler(r.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(r.png, r.info);
    // Any layout other than 4 bytes per pixel is refused rather than misread.
    if (png_get_rowbytes(r.png, r.info) != size_t(width) * 4) return std::nullopt;

    const long square = std::min<long>(width, height);
    // For 3000 x 2000, square is 2000, x0 is 500 and y0 is 0.
    const long x0 = (long(width) - square) / 2, y0 = (long(height) - square) / 2;
    // The result is never upscaled: its side is at most the square's side.
    const int n = int(std::min<long>(square, side));
    out.width = out.height = n;
    out.pixels.assign(size_t(n) * n, 0);
    row.resize(size_t(width) * 4);
    sums.assign(size_t(n) * 4, 0);
    counts.assign(size_t(n), 0);
    // A source far larger than the result is sampled (at most four by four
    // source pixels to one result pixel): every row is still read and checked.
    const long step = std::max<long>(1, square / (long(n) * 4));
    // Rows arrive in order, so an output row is complete once the target row moves past it.
    int outRow = 0;
    // Writes outRow's averages, rounded to nearest, then clears the accumulators. A slot with no
    // samples divides by 1 and comes out 0.
    auto flush = [&] {
        for (int x = 0; x < n; ++x) {
            const uint32_t c = std::max<uint32_t>(1, counts[x]);
            const uint64_t* s = &sums[size_t(x) * 4];
            out.pixels[size_t(outRow) * n + x] = uint32_t((s[3] + c / 2) / c) << 24 | uint32_t((s[2] + c / 2) / c) << 16 |
                                                 uint32_t((s[1] + c / 2) / c) << 8 | uint32_t((s[0] + c / 2) / c);
        }
        std::fill(sums.begin(), sums.end(), 0);
        std::fill(counts.begin(), counts.end(), 0);
    };
    // The rows outside the square are read too: a picture cut short anywhere is refused.
    for (long y = 0; y < long(height); ++y) {
        png_read_row(r.png, row.data(), nullptr);
        // Skipped rows have still been read. Example: a 6000-pixel square at side 256 gives step
        // 6000/1024 = 5, so every fifth of the roughly 23 source rows per output row is summed.
        if (y < y0 || y >= y0 + square || (y - y0) % step != 0) continue;
        // Source rows map to output rows by proportion: with square 2000 and n 256, row 1000 of
        // the square lands in output row 128.
        const int target = int((y - y0) * n / square);
        if (target != outRow) {
            flush();
            outRow = target;
        }
        for (long x = x0; x < x0 + square; x += step) {
            const png_byte* p = &row[size_t(x) * 4];
            const unsigned a = p[3];
            // Columns map the same way as rows.
            const size_t o = size_t((x - x0) * n / square);
            uint64_t* s = &sums[o * 4];
            // Premultiplied before averaging, as the bitmaps store colour.
            s[0] += (p[0] * a + 127) / 255;
            s[1] += (p[1] * a + 127) / 255;
            s[2] += (p[2] * a + 127) / 255;
            s[3] += a;
            ++counts[o];
        }
    }
    // No later change of target flushes the last output row, so it is written here.
    flush();
    // Reads the rest of the file through IEND. A truncated or corrupt tail longjmps, and the whole
    // result is refused.
    png_read_end(r.png, nullptr);
    return out;
}

// width and height are written even when they fail sane, so the return value must be checked
// first.
bool ImageCodec::pngSize(const std::string& bytes, int& width, int& height) {
    if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) != 0) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    const bool ok = sane(image.width, image.height);
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    png_image_free(&image);
    return ok;
}

bool ImageCodec::probe(const std::string& bytes) {
    int w = 0, h = 0;
    // Anything that is not a PNG goes to jpegSize, which checks the JPEG signature itself.
    if (bytes.size() >= 8 && bytes.compare(0, 8, "\x89PNG\r\n\x1a\n", 8) == 0) return pngSize(bytes, w, h);
    return jpegSize(bytes, w, h);
}

bool ImageCodec::jpegSize(const std::string& bytes, int& width, int& height) {
    // The orientation is read and discarded.
    int orientation = 1;
    return jpegHeader(bytes, width, height, orientation);
}

bool ImageCodec::jpegHeader(const std::string& bytes, int& width, int& height, int& orientation) {
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF", 3) == 0) {
        auto info = std::make_unique<jpeg_decompress_struct>();
        auto err = std::make_unique<JpegError>();
        info->err = jpeg_std_error(&err->mgr);
        err->mgr.error_exit = jpegFail;
        err->mgr.emit_message = jpegQuiet;
        if (setjmp(err->jump)) {
            jpeg_destroy_decompress(info.get());
            return false;
        }
        jpeg_create_decompress(info.get());
        jpeg_mem_src(info.get(), reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
        // APP1 markers up to 0xFFFF bytes are kept, so exifOrientation can read them once the
        // header is parsed.
        jpeg_save_markers(info.get(), JPEG_APP0 + 1, 0xFFFF);
        // TRUE makes a stream holding only tables an error. Any error here longjmps to the branch
        // above.
        jpeg_read_header(info.get(), TRUE);
        const bool ok = sane(info->image_width, info->image_height);
        width = static_cast<int>(info->image_width);
        height = static_cast<int>(info->image_height);
        orientation = exifOrientation(*info);
        jpeg_destroy_decompress(info.get());
        return ok;
    }
    return false;
}

std::string ImageCodec::encodePNG(int width, int height, const std::vector<uint32_t>& pixels) {
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * height) return {};
    const bool opaque = isOpaque(width, height, pixels.data(), size_t(width));
    // Goes through this thread's scratch buffer and copies the result out.
    const std::string* bytes = encodePNGScratch(width, height, pixels.data(), size_t(width), opaque);
    return bytes ? *bytes : std::string();
}

bool ImageCodec::encodePNG(int width, int height, const uint32_t* pixels, size_t stride, bool opaque,
                           std::string& out) {
    // Only the upper bound is checked here. out is cleared so that a failure never leaves bytes
    // from an earlier encode.
    if (width > kMaxSide || height > kMaxSide) {
        out.clear();
        return false;
    }
    return PNGWriter::encode(width, height, pixels, stride, opaque, out);
}

bool ImageCodec::isOpaque(int width, int height, const uint32_t* pixels, size_t stride) {
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + size_t(y) * stride;
        // ANDing the row keeps the top byte at 0xFF only when every pixel's alpha is 0xFF. Zero
        // width or height counts as opaque.
        uint32_t all = 0xFF000000u;
        for (int x = 0; x < width; ++x) all &= row[x];
        if (all < 0xFF000000u) return false;
    }
    return true;
}

const std::string* ImageCodec::encodePNGScratch(int width, int height, const uint32_t* pixels, size_t stride,
                                                bool opaque) {
    // Each thread has one buffer, and a later call on that thread overwrites what earlier returned
    // pointers show.
    thread_local std::string buffer;
    if (!encodePNG(width, height, pixels, stride, opaque, buffer)) return nullptr;
    return &buffer;
}

bool ImageCodec::writeFile(const std::string& path, const std::string& bytes) {
    // Empty bytes are the encoders' failure value, so a failed encode never replaces a file.
    if (bytes.empty()) return false;
    const std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose's result is checked because buffered data may only fail to reach the file when it is
    // flushed there.
    ok = std::fclose(f) == 0 && ok;
    // The old file goes first: ext4 flushes a file renamed over another to
    // disk, which costs a snapshot more than its encoding.
    if (ok) std::remove(path.c_str());
    // The result of the remove is ignored, since path may not exist. If writing or the rename
    // fails, the temporary file is deleted.
    if (ok && std::rename(tmp.c_str(), path.c_str()) == 0) return true;
    std::remove(tmp.c_str());
    return false;
}

// A minSide of 0 selects full size.
std::optional<Bitmap> ImageCodec::decodeJPEG(const std::string& bytes) { return decodeJPEGScaled(bytes, 0); }

namespace {

// The smallest of the decoder's own scales (1/8, 1/4, 1/2) whose size `fits`
// takes, as its denominator; 1 (full size) when none does.
unsigned scaleDenominator(unsigned width, unsigned height, const std::function<bool(unsigned, unsigned)>& fits) {
    // Tries 8, then 4, then 2, rounding sides up. For 4000 x 3000 with a shorter side of 400, 1/8
    // gives 500 x 375 and fails, while 1/4 gives 1000 x 750 and fits, so the result is 4.
    unsigned denom = 8;
    while (denom > 1 && !fits((width + denom - 1) / denom, (height + denom - 1) / denom)) denom /= 2;
    return denom;
}

// A JPEG decoded at 1/denom of its size, `denom` chosen from its header.
std::optional<Bitmap> decodeJPEGAt(const std::string& bytes,
                                   const std::function<unsigned(unsigned width, unsigned height)>& denominator) {
    // Everything that changes between setjmp and a longjmp lives on the heap,
    // behind pointers that are set before setjmp and never changed.
    auto info = std::make_unique<jpeg_decompress_struct>();
    auto err = std::make_unique<JpegError>();
    auto out = std::make_unique<Bitmap>();
    auto rows = std::make_unique<std::vector<uint32_t>>();
    info->err = jpeg_std_error(&err->mgr);
    err->mgr.error_exit = jpegFail;
    err->mgr.emit_message = jpegQuiet;
    // Any libjpeg error, in the header or in a scanline, jumps here, and the unique_ptrs free the
    // rest on return.
    if (setjmp(err->jump)) {
        jpeg_destroy_decompress(info.get());
        return std::nullopt;
    }
    jpeg_create_decompress(info.get());
    jpeg_mem_src(info.get(), reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_save_markers(info.get(), JPEG_APP0 + 1, 0xFFFF);
    jpeg_read_header(info.get(), TRUE);
    if (!sane(info->image_width, info->image_height)) {
        jpeg_destroy_decompress(info.get());
        return std::nullopt;
    }
    info->scale_num = 1;
    // The callback sees the stored, unrotated sides.
    info->scale_denom = denominator(info->image_width, info->image_height);
#ifdef JCS_EXTENSIONS
    // libjpeg-turbo writes BGRA bytes with an opaque alpha: the pixels' own
    // layout (0xAARRGGBB, little-endian).
    static_assert(std::endian::native == std::endian::little);
    info->out_color_space = JCS_EXT_BGRA;
#else
    info->out_color_space = JCS_RGB;
#endif
    // Sets output_width and output_height for the chosen scale.
    jpeg_start_decompress(info.get());
    const size_t width = info->output_width;
    out->width = int(info->output_width);
    out->height = int(info->output_height);
    // Markers were saved before the header was read, so they are still available here.
    out->exifOrientation = exifOrientation(*info);
    // A few rows at a time through a small buffer, appended: the bitmap is
    // written once, not zero-filled first and then overwritten.
    out->pixels.reserve(width * out->height);
    constexpr int kBatch = 16;
    // kBatch rows of uint32_t. With JCS_RGB, a row's 3-byte pixels fill only the first three
    // quarters of its space.
    rows->resize(width * kBatch);
    while (info->output_scanline < info->output_height) {
        JSAMPROW pointers[kBatch];
        for (int i = 0; i < kBatch; ++i) pointers[i] = reinterpret_cast<JSAMPROW>(rows->data() + width * i);
        // Fewer than kBatch rows may come back, and only got rows are copied.
        const size_t got = jpeg_read_scanlines(info.get(), pointers, kBatch);
#ifdef JCS_EXTENSIONS
        out->pixels.insert(out->pixels.end(), rows->begin(), rows->begin() + std::ptrdiff_t(width * got));
#else
        // Each RGB triple becomes opaque 0xFFRRGGBB, which is already premultiplied.
        for (size_t r = 0; r < got; ++r) {
            const uint8_t* src = pointers[r];
            for (size_t x = 0; x < width; ++x)
                out->pixels.push_back(0xFF000000u | uint32_t(src[x * 3]) << 16 | uint32_t(src[x * 3 + 1]) << 8 |
                                      src[x * 3 + 2]);
        }
#endif
    }
    jpeg_finish_decompress(info.get());
    jpeg_destroy_decompress(info.get());
    // Warnings count from the whole decode, so damage anywhere refuses a picture that libjpeg did
    // finish.
    if (err->lostData) return std::nullopt;
    return std::move(*out);
}

} // namespace

std::optional<Bitmap> ImageCodec::decodeJPEGScaled(const std::string& bytes, int minSide) {
    return decodeJPEGAt(bytes, [minSide](unsigned width, unsigned height) -> unsigned {
        if (minSide <= 0) return 1;
        return scaleDenominator(width, height, [minSide](unsigned w, unsigned h) { return std::min(w, h) >= unsigned(minSide); });
    });
}

namespace {

unsigned coveringDenominator(unsigned width, unsigned height, int minWidth, int minHeight) {
    // A non-positive target on either side means full size. Otherwise both decoded sides must
    // reach their minimum.
    if (minWidth <= 0 || minHeight <= 0) return 1;
    return scaleDenominator(width, height, [&](unsigned w, unsigned h) {
        return w >= unsigned(minWidth) && h >= unsigned(minHeight);
    });
}

} // namespace

std::optional<Bitmap> ImageCodec::decodeJPEGCovering(const std::string& bytes, int minWidth, int minHeight) {
    return decodeJPEGAt(bytes, [minWidth, minHeight](unsigned width, unsigned height) -> unsigned {
        return coveringDenominator(width, height, minWidth, minHeight);
    });
}

void ImageCodec::jpegCoveringSize(int width, int height, int minWidth, int minHeight, int& outWidth, int& outHeight) {
    // The decoder's own rounding at 1/denom: up.
    const unsigned denom = coveringDenominator(unsigned(width), unsigned(height), minWidth, minHeight);
    // Example: 4000 x 3000 covering 800 x 600 gets denom 4 and 1000 x 750, the size
    // decodeJPEGCovering returns.
    outWidth = int((unsigned(width) + denom - 1) / denom);
    outHeight = int((unsigned(height) + denom - 1) / denom);
}

std::string ImageCodec::encodeJPEG(int width, int height, const std::vector<uint32_t>& pixels, double quality) {
    if (width <= 0 || height <= 0 || pixels.size() != size_t(width) * height) return {};
    // Heap state for the same reason as in decodeJPEG.
    struct Dest {
        // jpeg_mem_dest fills these while compressing. The buffer is released with std::free when
        // Dest goes.
        unsigned char* buffer = nullptr;
        unsigned long size = 0;
        ~Dest() { std::free(buffer); }
    };
    auto info = std::make_unique<jpeg_compress_struct>();
    auto err = std::make_unique<JpegError>();
    auto dest = std::make_unique<Dest>();
    auto row = std::make_unique<std::vector<uint8_t>>(size_t(width) * 3);
    info->err = jpeg_std_error(&err->mgr);
    err->mgr.error_exit = jpegFail;
    err->mgr.emit_message = jpegQuiet;
    if (setjmp(err->jump)) {
        jpeg_destroy_compress(info.get());
        return {};
    }
    jpeg_create_compress(info.get());
    jpeg_mem_dest(info.get(), &dest->buffer, &dest->size);
    info->image_width = JDIMENSION(width);
    info->image_height = JDIMENSION(height);
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info.get());
    // Quality 0..1 is clamped and mapped onto libjpeg's 1..100: 0.85 gives 85, and 0 or below
    // gives 1. TRUE limits the tables to baseline values.
    int q = int(std::lround(std::clamp(quality, 0.0, 1.0) * 100));
    jpeg_set_quality(info.get(), std::max(q, 1), TRUE);
    jpeg_start_compress(info.get(), TRUE);
    while (info->next_scanline < info->image_height) {
        const uint32_t* in = &pixels[size_t(info->next_scanline) * width];
        uint8_t* px = row->data();
        for (int x = 0; x < width; ++x) {
            // JPEG has no alpha: transparent areas come out black, as on the platform.
            uint8_t straight[4];
            unpremultiplyPixel(in[x], straight);
            unsigned a = straight[3];
            // The straight colour is scaled back by alpha, so a pixel with alpha 0 writes 0 in
            // every channel.
            for (int c = 0; c < 3; ++c) px[x * 3 + c] = uint8_t((straight[c] * a + 127) / 255);
        }
        JSAMPROW rows[1] = {px};
        // Each call writes one row and advances next_scanline.
        jpeg_write_scanlines(info.get(), rows, 1);
    }
    jpeg_finish_compress(info.get());
    jpeg_destroy_compress(info.get());
    // The bytes are copied before dest's destructor frees its buffer.
    return std::string(reinterpret_cast<char*>(dest->buffer), dest->size);
}

} // namespace gfx
