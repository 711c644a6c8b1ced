/*
 * Finds codes in a frame with zbar, enabling only the symbologies for the requested metadata
 * types. kTypes is the single mapping between metadata type names and zbar symbologies, and
 * supportedTypes, the scanner configuration and the result typing are all derived from it. Frames
 * are converted to grey and wrapped in a zbar image without copying. Each decoded symbol becomes a
 * MetadataObject whose text is converted to UTF-8 and whose bounds are normalised to 0..1 of the
 * picture.
 */
#include "platform/device/CaptureScanner.h"

#include <algorithm>
#include <cerrno>

#include <zbar.h>

#include "platform/device/CaptureFrame.h"
#include "platform/foundation/Text.h"

namespace dev {

namespace {

struct TypeMap {
    const char* type;
    zbar::zbar_symbol_type_t symbology;
};

constexpr TypeMap kTypes[] = {
    {kMetadataObjectTypeQRCode, zbar::ZBAR_QRCODE},
    {kMetadataObjectTypeEAN13Code, zbar::ZBAR_EAN13},
    {kMetadataObjectTypeEAN8Code, zbar::ZBAR_EAN8},
    {kMetadataObjectTypeCode128Code, zbar::ZBAR_CODE128},
};

// Codes printed by Chinese software often carry GB18030 bytes; anything else is read as Latin-1.
std::string toUTF8(const std::string& bytes) {
    // Valid UTF-8 passes through unchanged; otherwise GB18030 is tried. Failing that, each byte is
    // taken as Latin-1 and every byte from 0x80 up becomes two bytes, so 0xE9 becomes 0xC3 0xA9.
    if (fnd::text::isValidUtf8(bytes)) return bytes;
    if (auto gb = fnd::text::convertCharset(bytes, "GB18030", "UTF-8")) return *gb;
    std::string latin;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            latin += char(c);
        } else {
            latin += char(0xC0 | (c >> 6));
            latin += char(0x80 | (c & 0x3F));
        }
    }
    return latin;
}

const char* typeOf(zbar::zbar_symbol_type_t symbology) {
    for (const auto& t : kTypes)
        if (t.symbology == symbology) return t.type;
    return nullptr;
}

// The bounding box of zbar's location points, divided by the picture size: points with x from 100
// to 300 in a 400-wide frame give x 0.25 and width 0.5. With no points or an empty frame it is the
// empty rect.
CaptureRect boundsOf(const zbar::zbar_symbol_t* symbol, int width, int height) {
    const unsigned n = zbar::zbar_symbol_get_loc_size(symbol);
    if (n == 0 || width <= 0 || height <= 0) return {};
    int minX = width, minY = height, maxX = 0, maxY = 0;
    for (unsigned i = 0; i < n; ++i) {
        const int x = zbar::zbar_symbol_get_loc_x(symbol, i);
        const int y = zbar::zbar_symbol_get_loc_y(symbol, i);
        minX = std::min(minX, x);
        minY = std::min(minY, y);
        maxX = std::max(maxX, x);
        maxY = std::max(maxY, y);
    }
    return {double(minX) / width, double(minY) / height, double(maxX - minX) / width, double(maxY - minY) / height};
}

} // namespace

const std::vector<std::string>& CaptureScanner::supportedTypes() {
    // Built once from kTypes; a function-local static gives thread-safe initialisation.
    static const std::vector<std::string> types = [] {
        std::vector<std::string> v;
        for (const auto& t : kTypes) v.emplace_back(t.type);
        return v;
    }();
    return types;
}

std::vector<MetadataObject> CaptureScanner::scan(const CaptureFrame& frame, const std::vector<std::string>& types) {
    std::vector<MetadataObject> found;
    if (frame.empty() || types.empty()) return found;
    const CaptureFrame grey = frame.grey();

    zbar::zbar_image_scanner_t* scanner = zbar::zbar_image_scanner_create();
    // Every symbology is disabled first and only requested ones are re-enabled. Requested names
    // not in kTypes are ignored, so a list of only such names scans with nothing enabled.
    zbar::zbar_image_scanner_set_config(scanner, zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    for (const auto& t : kTypes) {
        if (std::find(types.begin(), types.end(), t.type) == types.end()) continue;
        zbar::zbar_image_scanner_set_config(scanner, t.symbology, zbar::ZBAR_CFG_ENABLE, 1);
        // Raw bytes: zbar's own text guessing garbles some encodings.
        zbar::zbar_image_scanner_set_config(scanner, t.symbology, zbar::ZBAR_CFG_BINARY, 1);
    }

    zbar::zbar_image_t* image = zbar::zbar_image_create();
    zbar::zbar_image_set_format(image, zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image, unsigned(grey.width()), unsigned(grey.height()));
    // The grey frame's buffer is used in place with no cleanup handler, so grey must outlive
    // image, which it does until the destroy calls below.
    zbar::zbar_image_set_data(image, grey.pixels().data(), grey.pixels().size(), nullptr);

    if (zbar::zbar_scan_image(scanner, image) > 0) {
        for (const zbar::zbar_symbol_t* s = zbar::zbar_image_first_symbol(image); s; s = zbar::zbar_symbol_next(s)) {
            const char* type = typeOf(zbar::zbar_symbol_get_type(s));
            // Symbols whose type has no entry in kTypes are skipped.
            if (!type) continue;
            std::string bytes(zbar::zbar_symbol_get_data(s), zbar::zbar_symbol_get_data_length(s));
            found.push_back({type, toUTF8(bytes), boundsOf(s, grey.width(), grey.height())});
        }
    }
    zbar::zbar_image_destroy(image);
    zbar::zbar_image_scanner_destroy(scanner);
    return found;
}

} // namespace dev
