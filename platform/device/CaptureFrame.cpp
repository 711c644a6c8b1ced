/*
 * Decodes PNG (libpng's simplified API) and JPEG (libjpeg) bytes into grey or RGBA frames,
 * converts between the two formats, pastes frames together and encodes them back to PNG or JPEG
 * bytes or files. Decoding picks the codec by the leading signature and rejects pictures over a
 * pixel limit before allocating them. The libjpeg paths route library errors through
 * setjmp/longjmp into a false return, with library messages silenced. Every encoder returns an
 * empty string on failure, which the file writers treat as failure.
 */
#include "platform/device/CaptureFrame.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <png.h>

namespace dev {

namespace {

// Refuse pictures whose pixels would not fit in memory comfortably.
constexpr long long kMaxPixels = 64LL * 1024 * 1024;

// 64 × 1024 × 1024 = 67,108,864 pixels: 8192×8192 is accepted, 8193×8192 is refused. The product
// is taken in long long so large dimensions do not overflow.
bool sizeAcceptable(long long w, long long h) { return w > 0 && h > 0 && w * h <= kMaxPixels; }

bool isPNG(const std::string& bytes) {
    return bytes.size() >= 8 && png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) == 0;
}

bool isJPEG(const std::string& bytes) {
    return bytes.size() >= 3 && uint8_t(bytes[0]) == 0xFF && uint8_t(bytes[1]) == 0xD8 && uint8_t(bytes[2]) == 0xFF;
}

// The header is read first so the size check happens before any pixel buffer exists; each failure
// path frees the libpng image state.
bool decodePNG(const std::string& bytes, CaptureFrame::Format format, CaptureFrame& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return false;
    if (!sizeAcceptable(image.width, image.height)) {
        png_image_free(&image);
        return false;
    }
    image.format = format == CaptureFrame::Format::Grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGBA;
    CaptureFrame frame(int(image.width), int(image.height), format, 255);
    // Transparent pixels are composed over white, as a picture on screen would be.
    png_color white{255, 255, 255};
    // A row stride of 0 tells libpng the rows are packed, which matches the frame's unpadded
    // layout.
    if (!png_image_finish_read(&image, &white, frame.pixels().data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    out = std::move(frame);
    return true;
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which would end the process, with a jump back to the
// setjmp in the calling coder.
[[noreturn]] void jpegErrorExit(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpegQuiet(j_common_ptr) {}

void jpegErrors(JpegError& err) {
    jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpegErrorExit;
    err.mgr.output_message = jpegQuiet;
}

// Only plain objects live between setjmp and a possible longjmp; `out` is owned by the caller.
bool decodeJPEG(const std::string& bytes, CaptureFrame::Format format, CaptureFrame& out) {
    jpeg_decompress_struct cinfo;
    JpegError err;
    jpegErrors(err);
    cinfo.err = &err.mgr;
    // A library error anywhere below lands here, after destroy has been set up; this branch frees
    // the decompressor and reports failure.
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    if (!sizeAcceptable(cinfo.image_width, cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // libjpeg converts to one or four channels itself, so each decoded scanline is written
    // straight into the frame's row.
    cinfo.out_color_space = format == CaptureFrame::Format::Grey ? JCS_GRAYSCALE : JCS_EXT_RGBA;
    jpeg_start_decompress(&cinfo);
    out = CaptureFrame(int(cinfo.output_width), int(cinfo.output_height), format, 255);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.row(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

bool encodeJPEGTo(const CaptureFrame& frame, int quality, std::string& out) {
    jpeg_compress_struct cinfo;
    JpegError err;
    jpegErrors(err);
    cinfo.err = &err.mgr;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // On error the memory destination may already have allocated buffer, so it is freed here as
    // well as on success.
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        std::free(buffer);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(frame.width());
    cinfo.image_height = JDIMENSION(frame.height());
    const bool grey = frame.format() == CaptureFrame::Format::Grey;
    cinfo.input_components = grey ? 1 : 4;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_RGBA;
    jpeg_set_defaults(&cinfo);
    // Quality is clamped to 0..100, so 150 becomes 100 and -5 becomes 0.
    jpeg_set_quality(&cinfo, quality < 0 ? 0 : quality > 100 ? 100 : quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t(frame.width()) * size_t(frame.channels());
    while (cinfo.next_scanline < cinfo.image_height) {
        // Rows are addressed as next_scanline × width × channels; the const_cast is needed only
        // because libjpeg's row type is non-const.
        JSAMPROW row = const_cast<JSAMPROW>(frame.pixels().data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    out.assign(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return true;
}

bool writeFile(const std::string& path, const std::string& bytes) {
    // An empty string means encoding failed, so it returns false before opening the file and no
    // empty file is created.
    if (bytes.empty()) return false;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(f);
}

} // namespace

// Negative sizes are clamped to 0, giving an empty frame with no pixels.
CaptureFrame::CaptureFrame(int width, int height, Format format, uint8_t fill)
    : width_(width > 0 ? width : 0), height_(height > 0 ? height : 0), format_(format),
      pixels_(size_t(width_) * size_t(height_) * size_t(channels()), fill) {}

std::optional<CaptureFrame> CaptureFrame::decode(const std::string& bytes, Format format) {
    CaptureFrame frame;
    // A PNG signature commits to PNG decoding: a broken PNG is not retried as JPEG. Bytes matching
    // neither signature give nullopt.
    if (isPNG(bytes) ? decodePNG(bytes, format, frame) : isJPEG(bytes) && decodeJPEG(bytes, format, frame))
        return frame;
    return std::nullopt;
}

std::optional<CaptureFrame> CaptureFrame::fromFile(const std::string& path, Format format) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    // The whole file is read into memory; a path that cannot be opened gives nullopt.
    std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return decode(bytes, format);
}

CaptureFrame CaptureFrame::grey() const {
    if (format_ == Format::Grey) return *this;
    CaptureFrame out(width_, height_, Format::Grey);
    const size_t n = size_t(width_) * size_t(height_);
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* p = &pixels_[i * 4];
        // The weights sum to 1000 and +500 rounds. Alpha then blends over white, so an opaque red
        // pixel (255,0,0,255) gives 76 and any pixel with alpha 0 gives 255.
        const unsigned luma = (299u * p[0] + 587u * p[1] + 114u * p[2] + 500u) / 1000u;
        out.pixels_[i] = uint8_t((luma * p[3] + 255u * (255u - p[3]) + 127u) / 255u);
    }
    return out;
}

CaptureFrame CaptureFrame::rgba() const {
    if (format_ == Format::RGBA) return *this;
    CaptureFrame out(width_, height_, Format::RGBA);
    for (size_t i = 0; i < pixels_.size(); ++i) {
        uint8_t* p = &out.pixels_[i * 4];
        p[0] = p[1] = p[2] = pixels_[i];
        p[3] = 255;
    }
    return out;
}

void CaptureFrame::paste(const CaptureFrame& other, int x, int y) {
    // The source is converted to this frame's format first, so each pixel copy is a plain memcpy
    // of channels() bytes.
    const CaptureFrame src = format_ == Format::Grey ? other.grey() : other.rgba();
    const int c = channels();
    for (int sy = 0; sy < src.height_; ++sy) {
        const int dy = y + sy;
        if (dy < 0 || dy >= height_) continue;
        for (int sx = 0; sx < src.width_; ++sx) {
            const int dx = x + sx;
            if (dx < 0 || dx >= width_) continue;
            std::memcpy(&pixels_[(size_t(dy) * width_ + dx) * c], &src.pixels_[(size_t(sy) * src.width_ + sx) * c], size_t(c));
        }
    }
}

std::string CaptureFrame::encodePNG() const {
    if (empty()) return {};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width_);
    image.height = png_uint_32(height_);
    image.format = format_ == Format::Grey ? PNG_FORMAT_GRAY : PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call with a null buffer only computes the needed size; the second writes into a
    // buffer of that size and may shrink size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels_.data(), 0, nullptr)) return {};
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels_.data(), 0, nullptr)) return {};
    out.resize(size);
    return out;
}

std::string CaptureFrame::encodeJPEG(int quality) const {
    std::string out;
    if (empty() || !encodeJPEGTo(*this, quality, out)) return {};
    return out;
}

gfx::ImagePtr CaptureFrame::image() const {
    const CaptureFrame colour = rgba();
    const size_t n = size_t(colour.width()) * size_t(colour.height());
    std::vector<uint32_t> out(n);
    const uint8_t* p = colour.pixels().data();
    for (size_t i = 0; i < n; ++i, p += 4) {
        const uint32_t a = p[3];
        // Each colour channel is premultiplied with rounding: c = 255 at a = 128 gives
        // (255×128+127)/255 = 128.
        auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
        out[i] = a << 24 | pre(p[0]) << 16 | pre(p[1]) << 8 | pre(p[2]);
    }
    return gfx::Image::fromPixels(colour.width(), colour.height(), std::move(out));
}

bool CaptureFrame::writePNG(const std::string& path) const { return writeFile(path, encodePNG()); }

bool CaptureFrame::writeJPEG(const std::string& path, int quality) const { return writeFile(path, encodeJPEG(quality)); }

} // namespace dev
