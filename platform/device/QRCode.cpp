#include "platform/device/QRCode.h"

#include <algorithm>
#include <cstring>

#include <qrencode.h>

#include "platform/device/CaptureScanner.h"
#include "platform/device/CaptureTypes.h"

namespace dev {

std::optional<QRCode> QRCode::encode(const std::string& text, Level level) {
    if (text.empty()) return std::nullopt;
    static constexpr QRecLevel kLevels[] = {QR_ECLEVEL_L, QR_ECLEVEL_M, QR_ECLEVEL_Q, QR_ECLEVEL_H};
    // encodeData takes the bytes as they are (NUL included); version 0 picks the smallest that fits.
    QRcode* qr = QRcode_encodeData(int(text.size()), reinterpret_cast<const unsigned char*>(text.data()), 0,
                                   kLevels[int(level)]);
    if (!qr) return std::nullopt;
    QRCode code;
    code.side_ = qr->width;
    code.modules_.resize(size_t(qr->width) * size_t(qr->width));
    for (size_t i = 0; i < code.modules_.size(); ++i) code.modules_[i] = qr->data[i] & 1;
    QRcode_free(qr);
    return code;
}

std::optional<CaptureFrame> QRCode::make(const std::string& text, int modulePixels, CaptureFrame::Format format,
                                         Level level) {
    auto code = encode(text, level);
    if (!code) return std::nullopt;
    const int px = std::clamp(modulePixels, kMinModulePixels, kMaxModulePixels);
    const int side = (code->side_ + 2 * kQuietZone) * px;
    CaptureFrame grey(side, side, CaptureFrame::Format::Grey, 255);
    for (int my = 0; my < code->side_; ++my) {
        for (int mx = 0; mx < code->side_; ++mx) {
            if (!code->isDark(mx, my)) continue;
            for (int y = 0; y < px; ++y)
                std::memset(grey.row((my + kQuietZone) * px + y) + (mx + kQuietZone) * px, 0, size_t(px));
        }
    }
    return format == CaptureFrame::Format::Grey ? grey : grey.rgba();
}

std::optional<CaptureFrame> QRCode::generatorImage(const std::string& text, Level level) {
    auto code = encode(text, level);
    if (!code) return std::nullopt;
    constexpr int kMargin = 1;
    const int side = code->side_ + 2 * kMargin;
    CaptureFrame grey(side, side, CaptureFrame::Format::Grey, 255);
    for (int y = 0; y < code->side_; ++y)
        for (int x = 0; x < code->side_; ++x)
            if (code->isDark(x, y)) grey.row(y + kMargin)[x + kMargin] = 0;
    return grey;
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
    for (auto& o : CaptureScanner::scan(frame, {kMetadataObjectTypeQRCode})) texts.push_back(std::move(o.stringValue));
    return texts;
}

} // namespace dev
