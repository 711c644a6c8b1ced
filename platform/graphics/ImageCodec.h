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
    static std::optional<Bitmap> decodePNG(const std::string& bytes);
    static std::optional<Bitmap> decodeJPEG(const std::string& bytes);
    static std::string encodePNG(int width, int height, const std::vector<uint32_t>& pixels);
    static std::string encodeJPEG(int width, int height, const std::vector<uint32_t>& pixels, double quality);
    // Largest side accepted by the decoders (guards memory on hostile input).
    static constexpr int kMaxSide = 16384;
};

} // namespace gfx
