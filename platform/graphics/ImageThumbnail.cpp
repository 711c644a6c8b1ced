#include "platform/graphics/ImageThumbnail.h"

#include <utility>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/ImageCodec.h"

namespace gfx {

namespace {

// The lazy square's pixels made here, on the calling thread; null when broken.
ImagePtr madeNow(const ImagePtr& square) {
    if (!square || square->isBroken()) return nullptr;
    return square;
}

} // namespace

bool decodesWhole(const std::string& bytes) {
    if (ImageCodec::isStreamablePNG(bytes)) return ImageCodec::decodePNGSquare(bytes, 1).has_value();
    // At 1/8 the decoder still reads every block of the data, to its end.
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF", 3) == 0)
        return ImageCodec::decodeJPEGScaled(bytes, 1).has_value();
    return ImageCodec::decode(bytes).has_value();
}

ImagePtr decodedToCover(const std::string& bytes, int width, int height, bool now) {
    int w = 0, h = 0, exif = 1;
    if (!ImageCodec::jpegHeader(bytes, w, h, exif)) return Image::decode(bytes);
    if (exif >= 5) std::swap(width, height);  // drawn on its side
    ImagePtr image;
    if (now) {
        auto bitmap = ImageCodec::decodeJPEGCovering(bytes, width, height);
        if (!bitmap) return nullptr;
        image = Image::fromPixels(bitmap->width, bitmap->height, std::move(bitmap->pixels), double(bitmap->width) / w);
    } else {
        // Checked to its end now, its screen-sized bitmap made when first
        // drawn: a picture that nothing draws costs its file's bytes only.
        if (!decodesWhole(bytes)) return nullptr;
        int pixelWidth = 0, pixelHeight = 0;
        ImageCodec::jpegCoveringSize(w, h, width, height, pixelWidth, pixelHeight);
        image = imageMadeLazily(
            pixelWidth, pixelHeight,
            [bytes, width, height] {
                auto bitmap = ImageCodec::decodeJPEGCovering(bytes, width, height);
                return bitmap ? std::move(bitmap->pixels) : std::vector<uint32_t>{};
            },
            double(pixelWidth) / w);
    }
    return image && exif != 1 ? image->withOrientation(Image::orientationFromExif(exif)) : image;
}

ImagePtr thumbnailFromFile(const std::string& path, int side) {
    if (side <= 0) return nullptr;
    const auto bytes = fnd::FileManager::readFile(path);
    if (!bytes) return nullptr;
    if (ImageCodec::isStreamablePNG(*bytes)) {
        auto square = ImageCodec::decodePNGSquare(*bytes, side);
        return square ? Image::fromPixels(square->width, square->height, std::move(square->pixels)) : nullptr;
    }
    int w = 0, h = 0, exif = 1;
    if (ImageCodec::jpegHeader(*bytes, w, h, exif)) {
        auto scaled = ImageCodec::decodeJPEGScaled(*bytes, side);
        if (!scaled) return nullptr;
        auto image = Image::fromPixels(scaled->width, scaled->height, std::move(scaled->pixels));
        if (!image) return nullptr;
        return madeNow(centreSquareScaled(image->withOrientation(Image::orientationFromExif(exif)), side));
    }
    // An interlaced PNG completes its rows only at its end: whole, when it may be.
    if (!ImageCodec::pngSize(*bytes, w, h) || size_t(w) * size_t(h) > kMaxDecodedPixels) return nullptr;
    return madeNow(centreSquareScaled(Image::decode(*bytes), side));
}

} // namespace gfx
