#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace dev {

// A picture from the camera: 8-bit grey or RGBA pixels, rows top to bottom,
// no padding. Frames come from image files (PNG, JPEG) or are made in code.
class CaptureFrame {
public:
    enum class Format { Grey, RGBA };

    CaptureFrame() = default;
    // A frame filled with one value per channel (white by default).
    CaptureFrame(int width, int height, Format format = Format::Grey, uint8_t fill = 255);

    // Decodes PNG or JPEG bytes (told apart by their signature); none on any error.
    static std::optional<CaptureFrame> decode(const std::string& bytes, Format format = Format::Grey);
    static std::optional<CaptureFrame> fromFile(const std::string& path, Format format = Format::Grey);

    int width() const { return width_; }
    int height() const { return height_; }
    Format format() const { return format_; }
    int channels() const { return format_ == Format::Grey ? 1 : 4; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& pixels() { return pixels_; }
    uint8_t* row(int y) { return pixels_.data() + size_t(y) * size_t(width_) * size_t(channels()); }

    // Luma of RGBA frames (alpha over white); grey frames are returned as they are.
    CaptureFrame grey() const;
    CaptureFrame rgba() const;
    // The picture as the drawing layer keeps bitmaps (premultiplied ARGB).
    gfx::ImagePtr image() const;
    // Places `other` with its top-left corner at (x, y), clipped to this frame.
    void paste(const CaptureFrame& other, int x, int y);

    // Empty on failure.
    std::string encodePNG() const;
    std::string encodeJPEG(int quality = 90) const;
    bool writePNG(const std::string& path) const;
    bool writeJPEG(const std::string& path, int quality = 90) const;

private:
    int width_ = 0;
    int height_ = 0;
    Format format_ = Format::Grey;
    std::vector<uint8_t> pixels_;
};

} // namespace dev
