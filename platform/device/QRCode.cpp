/*
 * Turns text into a QR module grid with libqrencode and renders it as a grey frame, converting to
 * RGBA or PNG on request; decode goes the other way through CaptureScanner. encode is the only way
 * to get a QRCode, and draw renders its grid, so no picture-making call yields a picture for text
 * that cannot be encoded.
 */
#include "platform/device/QRCode.h"

#include <algorithm>
#include <cstring>

#include <qrencode.h>

#include "platform/device/CaptureScanner.h"
#include "platform/device/CaptureTypes.h"

namespace dev {

std::optional<QRCode> QRCode::encode(const std::string& text, Level level) {
    if (text.empty()) return std::nullopt;
    // Indexed by the Level's value, so this array must stay in the enum's order L, M, Q, H.
    static constexpr QRecLevel kLevels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    // encodeData takes the bytes as they are (NUL included); version 0 picks the smallest that fits.
    QRcode* qr = QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                                   kLevels[int(level)]);
    // Null when the text is too long for any version at this level, or when qrencode fails for
    // another reason.
    if (!qr) return std::nullopt;
    QRCode code;
    code.side_ = qr->width;
    code.modules_.resize(size_t(qr->width) * size_t(qr->width));
    // qrencode packs several flags into each byte, and bit 0 is the dark flag, so only that bit is
    // kept. The grid is copied out so the qrencode result can be freed here.
    for (size_t i = 0; i < code.modules_.size(); ++i) code.modules_[i] = qr->data[i] & 1;
    QRcode_free(qr);
    return code;
}

CaptureFrame QRCode::draw(int modulePixels, int margin) const {
    const int px = modulePixels;
    // Pixel side of the square: a 21-module code with margin 4 at 4 pixels is (21 + 8) × 4 = 116.
    // modulePixels must be positive; make passes 2 to 64 and generatorImage passes 1.
    const int side = (side_ + 2 * margin) * px;
    CaptureFrame grey(side, side, CaptureFrame::Format::Grey, 255);
    for (int my = 0; my < side_; ++my) {
        for (int mx = 0; mx < side_; ++mx) {
            if (!isDark(mx, my)) continue;
            for (int y = 0; y < px; ++y)
                std::memset(grey.row((my + margin) * px + y) + (mx + margin) * px, 0, size_t(px));
        }
    }
    return grey;
}

std::optional<CaptureFrame> QRCode::make(const std::string& text, int modulePixels, CaptureFrame::Format format,
                                         Level level) {
    auto code = encode(text, level);
    if (!code) return std::nullopt;
    // Clamping turns 1 into 2 and 100 into 64. Any format other than Grey is returned as rgba().
    auto grey = code->draw(std::clamp(modulePixels, kMinModulePixels, kMaxModulePixels), kQuietZone);
    return format == CaptureFrame::Format::Grey ? grey : grey.rgba();
}

std::optional<CaptureFrame> QRCode::generatorImage(const std::string& text, Level level) {
    auto code = encode(text, level);
    if (!code) return std::nullopt;
    // One pixel per module inside a one-module margin, so a 21-module code gives a 23×23 picture.
    return code->draw(1, 1);
}

std::string QRCode::makePNG(const std::string& text, int modulePixels) {
    auto frame = make(text, modulePixels);
    return frame ? frame->encodePNG() : std::string();
}

bool QRCode::writePNG(const std::string& text, const std::string& path, int modulePixels) {
    auto frame = make(text, modulePixels);
    return frame && frame->writePNG(path);
}

std::vector<std::string> QRCode::decode(const CaptureFrame& frame) {
    std::vector<std::string> texts;
    // Only QR codes are asked for. The texts come in the scanner's order, moved out of its
    // results.
    for (auto& o : CaptureScanner::scan(frame, {kMetadataObjectTypeQRCode})) texts.push_back(std::move(o.stringValue));
    return texts;
}

} // namespace dev
