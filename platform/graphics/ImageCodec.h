#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace gfx {

// A decoded bitmap: premultiplied ARGB, width * height pixels.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    int exifOrientation = 1;  // 1..8 as stored in a JPEG's EXIF block
};

// PNG (libpng) and JPEG (libjpeg) codecs. Decoders return nothing on any
// error; encoders return empty bytes. Internal to platform/graphics.
class ImageCodec {
public:
    static std::optional<Bitmap> decode(const std::string& bytes);
    // Whether the bytes start a PNG or JPEG of a size the decoders take (header only).
    static bool probe(const std::string& bytes);
    // The pixel size from a PNG's header, when the bytes start a PNG the decoder takes.
    static bool pngSize(const std::string& bytes, int& width, int& height);
    // The same from a JPEG's header.
    static bool jpegSize(const std::string& bytes, int& width, int& height);
    // The size and the EXIF orientation (1..8) from a JPEG's header.
    static bool jpegHeader(const std::string& bytes, int& width, int& height, int& orientation);
    static std::optional<Bitmap> decodePNG(const std::string& bytes);
    // The centre square of a non-interlaced PNG scaled down to `side` pixels
    // (at most the square's own side), read row by row: memory stays near
    // one source row plus the result whatever the picture's size. Nothing
    // for an interlaced PNG (its rows only complete at the end) or for bytes
    // that do not decode whole, to the end.
    static std::optional<Bitmap> decodePNGSquare(const std::string& bytes, int side);
    // Whether the bytes are a PNG that decodePNGSquare streams.
    static bool isStreamablePNG(const std::string& bytes);
    // Nothing too for a JPEG whose data is cut short or corrupt (libjpeg would
    // fill the rest with grey).
    static std::optional<Bitmap> decodeJPEG(const std::string& bytes);
    // Decoded at 1/2, 1/4 or 1/8 of its size by the decoder itself, as small as
    // keeps the shorter side at least `minSide` (0: full size).
    static std::optional<Bitmap> decodeJPEGScaled(const std::string& bytes, int minSide);
    // The same, as small as still covers minWidth x minHeight pixels (sides as stored).
    static std::optional<Bitmap> decodeJPEGCovering(const std::string& bytes, int minWidth, int minHeight);
    // The pixel size decodeJPEGCovering gives a JPEG of `width` x `height`.
    static void jpegCoveringSize(int width, int height, int minWidth, int minHeight, int& outWidth, int& outHeight);
    static std::string encodePNG(int width, int height, const std::vector<uint32_t>& pixels);
    // Encodes rows `stride` pixels apart into `out` (cleared first, its capacity
    // kept, so a reused string stops allocating). `opaque`: the alpha byte is
    // ignored and the PNG has no alpha channel. Fast settings, the same bytes
    // for the same pixels every time. False (and `out` empty) on failure.
    static bool encodePNG(int width, int height, const uint32_t* pixels, size_t stride, bool opaque,
                          std::string& out);
    // Whether every pixel of the rows is fully opaque.
    static bool isOpaque(int width, int height, const uint32_t* pixels, size_t stride);
    // The same into a buffer of the calling thread that is reused between calls;
    // valid until the thread's next encode.
    static const std::string* encodePNGScratch(int width, int height, const uint32_t* pixels, size_t stride,
                                               bool opaque);
    static std::string encodeJPEG(int width, int height, const std::vector<uint32_t>& pixels, double quality);
    // Writes through a temporary file renamed into place.
    static bool writeFile(const std::string& path, const std::string& bytes);
    // Largest side accepted by the decoders (guards memory on hostile input).
    static constexpr int kMaxSide = 16384;
};

} // namespace gfx
