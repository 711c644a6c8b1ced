#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/device/CaptureFrame.h"

namespace dev {

// QR codes made with qrencode (8-bit mode: the text's UTF-8 bytes as they
// are, so any text round-trips) and read back with zbar.
class QRCode {
public:
    enum class Level { L, M, Q, H };

    static constexpr int kQuietZone = 4; // modules of white around the code
    static constexpr int kMinModulePixels = 2;
    static constexpr int kMaxModulePixels = 64;

    // The code's modules; none when the text is empty or too long for a QR code.
    static std::optional<QRCode> encode(const std::string& text, Level level = Level::M);
    int side() const { return side_; }
    bool isDark(int x, int y) const { return modules_[size_t(y) * size_t(side_) + size_t(x)] != 0; }

    // Black modules on white with the quiet zone; modulePixels is kept
    // within 2..64 so a scanner can always read the picture.
    static std::optional<CaptureFrame> make(const std::string& text, int modulePixels = 4,
                                            CaptureFrame::Format format = CaptureFrame::Format::Grey,
                                            Level level = Level::M);
    // What a QR generator filter gives: one grey pixel per module (0 dark,
    // 255 light) inside a one-module light margin; none when the text cannot
    // be encoded. Scaling it up without interpolation keeps it readable.
    static std::optional<CaptureFrame> generatorImage(const std::string& text, Level level = Level::M);
    // PNG bytes of make(); empty on failure.
    static std::string makePNG(const std::string& text, int modulePixels = 4);
    static bool writePNG(const std::string& text, const std::string& path, int modulePixels = 4);

    // The texts of the QR codes in a picture.
    static std::vector<std::string> decode(const CaptureFrame& frame);

private:
    QRCode() = default;
    // Grey picture: black modules of modulePixels square inside `margin` white modules.
    CaptureFrame draw(int modulePixels, int margin) const;
    int side_ = 0;
    std::vector<unsigned char> modules_;
};

} // namespace dev
