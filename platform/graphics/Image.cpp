/*
 * Immutable images whose pixels sit in a shared PixelStore. The store either holds given pixels,
 * keeps encoded file bytes decoded on first get(), or holds a function run on first get().
 * Factories read only a file's header for its size, so work waits until pixels are needed. The
 * with* methods copy the Image and share its store. Named resources are looked up through a cache
 * keyed by name: small results and misses are held strongly, large ones weakly, and
 * setResourceRoot empties both. Bitmap operations draw through a Canvas, and encoders first apply
 * any orientation to the bitmap.
 */
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/foundation/FileManager.h"
#include "platform/foundation/Registry.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageThumbnail.h"
#include "platform/graphics/Screen.h"

namespace gfx {

namespace {

// Function-local static set up on first call; setResourceRoot and resourceRoot read and write it
// only while holding rootMutex.
std::string& rootFolder() {
    static std::string root = std::string(HARVEST_SOURCE_DIR) + "/resources/images";
    return root;
}

std::mutex& rootMutex() {
    static std::mutex m;
    return m;
}

// Named images live as long as the process state; the harness resets it.
struct NamedImageCache {
    // Guards both maps. named() releases it while reading files, so two threads may load the same
    // name, and whichever stores first wins.
    std::mutex mutex;
    // Strong references, including null values that remember a name with no file.
    std::map<std::string, ImagePtr> images;
    // Weak references, so a large picture is freed once nothing holds it; an expired entry makes
    // the next lookup load the file again.
    std::map<std::string, std::weak_ptr<Image>> large;
};

// A full-screen picture at 2x has a million pixels; a quarter of that is
// already more than any icon or cell picture.
constexpr size_t kLargeNamedPixels = 256 * 1024;

bool readFile(const std::string& path, std::string& out) {
    auto bytes = fnd::FileManager::readFile(path);
    if (!bytes) return false;
    out = std::move(*bytes);
    return true;
}

// The quarter-turn orientations, for which size() swaps width and height.
bool isSide(ImageOrientation o) {
    return o == ImageOrientation::Left || o == ImageOrientation::Right || o == ImageOrientation::LeftMirrored ||
           o == ImageOrientation::RightMirrored;
}

// Only the last path component is searched, so "icons@2x/back.png" has scale 1. "@3x" is checked
// before "@2x".
double scaleFromName(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    if (file.find("@3x") != std::string::npos) return 3;
    if (file.find("@2x") != std::string::npos) return 2;
    return 1;
}

// Resource names are simple relative paths.
bool safeName(const std::string& name) {
    // Rejects empty, absolute and NUL-containing names, then any ".." component. "a/../b" is
    // refused, but "a..b" passes because the whole component is "a..b".
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos) return false;
    std::istringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part == "..") return false;
    return true;
}

} // namespace

// An image's bitmap: given, or decoded from its file's bytes on first use.
// Nothing draws a picture before it is shown, so a full-screen background
// that is built but never shown costs its file's bytes, not its bitmap.
class PixelStore {
public:
    using Maker = std::function<std::vector<uint32_t>()>;

    explicit PixelStore(std::vector<uint32_t> pixels) : pixels_(std::move(pixels)) {}
    PixelStore(std::string encoded, size_t count)
        : encoded_(std::make_shared<const std::string>(std::move(encoded))), count_(count) {}
    PixelStore(Maker make, size_t count) : make_(std::move(make)), count_(count) {}

    // call_once makes concurrent first callers wait, so the bytes are decoded, or the maker run,
    // at most once.
    const std::vector<uint32_t>& get() const {
        std::call_once(once_, [this] {
            std::vector<uint32_t> made;
            if (make_) {
                made = make_();
                // Drops the maker and whatever it captured, such as shared file bytes, once its
                // pixels exist.
                make_ = nullptr;
            } else if (auto bytes = encoded()) {
                // A failed decode leaves made empty, which the size check below turns into a
                // broken bitmap.
                if (auto bitmap = ImageCodec::decode(*bytes)) made = std::move(bitmap->pixels);
                // encoded() may run on another thread outside call_once, so encoded_ is reset
                // under the same mutex it reads with.
                std::lock_guard lock(mutex_);
                encoded_.reset();
            } else {
                // Store built from given pixels: pixels_ already holds them, and broken_ stays
                // false.
                return;
            }
            // The size was known when the image was made; a body that then
            // fails to decode shows as transparent rather than as nothing.
            if (made.size() == count_) {
                pixels_ = std::move(made);
            } else {
                pixels_.assign(count_, 0);
                broken_ = true;
            }
        });
        return pixels_;
    }

    // Whether the bitmap failed to decode whole (decodes it first).
    bool broken() const {
        get();
        // Read after get(), whose call_once completion makes the flag's write visible here.
        return broken_;
    }

    // The encoded bytes while the bitmap is still undecoded, else null.
    std::shared_ptr<const std::string> encoded() const {
        std::lock_guard lock(mutex_);
        return encoded_;
    }

private:
    mutable std::once_flag once_;
    mutable std::mutex mutex_;
    // shared_ptr to const, so a caller that took the bytes from encoded() keeps them alive after
    // get() resets this.
    mutable std::shared_ptr<const std::string> encoded_;
    mutable Maker make_;
    mutable std::vector<uint32_t> pixels_;
    mutable bool broken_ = false;
    // Expected pixel count, width * height. It stays 0 for the given-pixels constructor, which
    // get() never checks.
    size_t count_ = 0;
};

Image::Image(int w, int h, std::vector<uint32_t> pixels, double scale)
    : Image(w, h, std::make_shared<const PixelStore>(std::move(pixels)), scale) {}

// A scale of zero or less becomes 1.
Image::Image(int w, int h, std::shared_ptr<const PixelStore> pixels, double scale)
    : width_(w), height_(h), pixels_(std::move(pixels)), scale_(scale > 0 ? scale : 1.0) {}

const std::vector<uint32_t>& Image::pixels() const { return pixels_->get(); }

bool Image::isBroken() const { return pixels_->broken(); }

ImageOrientation Image::orientationFromExif(int exif) {
    // EXIF 1..8 in the platform's order.
    static const ImageOrientation order[] = {ImageOrientation::Up,           ImageOrientation::Up,
                                             ImageOrientation::UpMirrored,   ImageOrientation::Down,
                                             ImageOrientation::DownMirrored, ImageOrientation::LeftMirrored,
                                             ImageOrientation::Right,        ImageOrientation::RightMirrored,
                                             ImageOrientation::Left};
    // Index 0 is padding so that EXIF n reads order[n]. Values out of range are clamped: 0 or less
    // gives Up, and 9 or more gives Left.
    return order[std::clamp(exif, 1, 8)];
}

ImagePtr imageDecodedLazily(std::string bytes, double scale) {
    int w = 0, h = 0, exif = 1;
    // Only the header is read: PNG first, then JPEG, which also reports EXIF. Bytes that are
    // neither give null.
    if (!ImageCodec::pngSize(bytes, w, h) && !ImageCodec::jpegHeader(bytes, w, h, exif)) return nullptr;
    // Multiplying in size_t keeps large sides from overflowing int.
    const size_t count = size_t(w) * size_t(h);
    auto image = std::make_shared<Image>(w, h, std::make_shared<const PixelStore>(std::move(bytes), count), scale);
    // A JPEG's EXIF orientation comes from its header, without decoding it.
    return exif == 1 ? image : image->withOrientation(Image::orientationFromExif(exif));
}

// The maker must return width*height pixels, or the image decodes as broken and transparent.
ImagePtr imageMadeLazily(int width, int height, std::function<std::vector<uint32_t>()> make, double scale) {
    if (width <= 0 || height <= 0 || !make) return nullptr;
    const size_t count = size_t(width) * size_t(height);
    return std::make_shared<Image>(width, height, std::make_shared<const PixelStore>(std::move(make), count), scale);
}

ImagePtr imageFromFileLazily(const std::string& path) {
    std::string bytes;
    if (!readFile(path, bytes)) return nullptr;
    return imageDecodedLazily(std::move(bytes), scaleFromName(path));
}

ImagePtr imageFromFileCheckedWhole(const std::string& path) {
    std::string bytes;
    if (!readFile(path, bytes)) return nullptr;
    // Non-streamable files, including JPEGs, are decoded completely now; only streamable PNGs are
    // first checked and then left lazy.
    if (!ImageCodec::isStreamablePNG(bytes)) return Image::decode(bytes, scaleFromName(path));
    // Read to its end row by row, without a bitmap, so a broken body is
    // refused now; its pixels are made when first drawn.
    if (!decodesWhole(bytes)) return nullptr;
    return imageDecodedLazily(std::move(bytes), scaleFromName(path));
}

// The bytes are in a shared_ptr captured by the maker, so they live until the square is made. n
// never exceeds the short side: a 4000x3000 file with side 200 gives 200x200, and 100x80 gives
// 80x80.
ImagePtr centreSquareScaledFromFile(const std::string& path, int side) {
    auto bytes = std::make_shared<std::string>();
    int w = 0, h = 0;
    if (side <= 0 || !readFile(path, *bytes)) return nullptr;
    if (!ImageCodec::pngSize(*bytes, w, h) && !ImageCodec::jpegSize(*bytes, w, h)) return nullptr;
    const int n = std::min({w, h, side});
    const size_t count = size_t(n) * size_t(n);
    // A streamable PNG is decoded straight to the square, without its full bitmap, so no full-size
    // pixel limit is checked on this path.
    if (ImageCodec::isStreamablePNG(*bytes)) {
        return std::make_shared<Image>(n, n, std::make_shared<const PixelStore>([bytes, n] {
            auto bitmap = ImageCodec::decodePNGSquare(*bytes, n);
            return bitmap ? std::move(bitmap->pixels) : std::vector<uint32_t>();
        }, count), 1.0);
    }
    // Other formats decode whole in the maker, so one over kMaxDecodedPixels is refused now, while
    // the header is all that has been read.
    if (size_t(w) * size_t(h) > kMaxDecodedPixels) return nullptr;
    return std::make_shared<Image>(n, n, std::make_shared<const PixelStore>([bytes, n] {
        auto image = Image::decode(*bytes);
        auto square = image ? centreSquareScaled(image, n) : nullptr;
        return square ? square->pixels() : std::vector<uint32_t>();
    }, count), 1.0);
}

ImagePtr centreSquareScaled(const ImagePtr& image, int side) {
    if (!image || side <= 0) return nullptr;
    // Uses stored pixel sides. A side orientation swaps them, but their minimum stays the same.
    const int square = std::min(image->pixelWidth(), image->pixelHeight());
    const int n = std::min(square, side);
    if (n <= 0) return nullptr;
    const size_t count = size_t(n) * size_t(n);
    // Captures the source image, keeping it alive until the square is first drawn.
    return std::make_shared<Image>(n, n, std::make_shared<const PixelStore>([image, n] {
        // A source that did not decode whole gives a broken square, not black.
        if (image->isBroken()) return std::vector<uint32_t>();
        auto up = image->upright();
        const int w = up ? up->pixelWidth() : 0, h = up ? up->pixelHeight() : 0, s = std::min(w, h);
        // Integer halves centre the crop: 300x200 gives s 200 and a crop at (50,0).
        auto crop = up ? up->cropped(Rect((w - s) / 2, (h - s) / 2, s, s)) : nullptr;
        // Scaled only when the upright short side differs from n.
        if (crop && s != n) crop = crop->scaledTo({double(n), double(n)}, 1.0);
        return crop ? crop->pixels() : std::vector<uint32_t>();
    }, count), 1.0);
}

ImagePtr Image::create(int w, int h, double scale) {
    if (w <= 0 || h <= 0 || w > ImageCodec::kMaxSide || h > ImageCodec::kMaxSide) return nullptr;
    // Zeroed premultiplied pixels have alpha 0, so the bitmap starts transparent.
    return std::make_shared<Image>(w, h, std::vector<uint32_t>(size_t(w) * h, 0), scale);
}

ImagePtr Image::fromPixels(int w, int h, std::vector<uint32_t> pixels, double scale) {
    // A wrong pixel count gives null here, unlike the lazy paths, which give a broken image.
    if (w <= 0 || h <= 0 || pixels.size() != size_t(w) * h) return nullptr;
    return std::make_shared<Image>(w, h, std::move(pixels), scale);
}

ImagePtr Image::decode(const std::string& bytes, double scale) {
    auto bitmap = ImageCodec::decode(bytes);
    if (!bitmap) return nullptr;
    auto image = std::make_shared<Image>(bitmap->width, bitmap->height, std::move(bitmap->pixels), scale);
    image->orientation_ = orientationFromExif(bitmap->exifOrientation);
    return image;
}

ImagePtr Image::fromFile(const std::string& path) {
    std::string bytes;
    if (!readFile(path, bytes)) return nullptr;
    return decode(bytes, scaleFromName(path));
}

// Root and cache are locked one after the other, never together. Clearing makes later named()
// calls look under the new folder.
void Image::setResourceRoot(const std::string& folder) {
    {
        std::lock_guard lock(rootMutex());
        rootFolder() = folder;
    }
    auto cache = fnd::shared<NamedImageCache>();
    std::lock_guard cacheLock(cache->mutex);
    cache->images.clear();
    cache->large.clear();
}

std::string Image::resourceRoot() {
    std::lock_guard lock(rootMutex());
    return rootFolder();
}

namespace {

// The files that may hold a resource image, in the order to try them: the
// screen scale's variant first, then the others, then the plain name; png
// before jpg. Not looked at here: the first that reads is taken.
std::vector<std::string> namedCandidates(const std::string& name, std::string& base) {
    // Only a name longer than the extension loses it, so a bare ".png" stays the base.
    std::string ext;
    base = name;
    for (const char* e : {".png", ".jpg", ".jpeg"}) {
        std::string s(e);
        if (name.size() > s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0) {
            base = name.substr(0, name.size() - s.size());
            ext = s;
        }
    }
    std::vector<std::string> suffixes;
    // An '@' anywhere in the base, folders included, turns off variant search; only the name as
    // given is tried.
    if (base.find('@') != std::string::npos) {
        suffixes = {""};
    } else {
        // Example: at screen scale 2 the order is "@2x", "@3x", then plain; at scale 1 it is
        // plain, "@3x", "@2x".
        int preferred = int(std::lround(Screen::main()->scale()));
        suffixes.push_back(preferred > 1 ? "@" + std::to_string(preferred) + "x" : "");
        for (int s = 3; s >= 1; --s)
            if (s != preferred) suffixes.push_back(s > 1 ? "@" + std::to_string(s) + "x" : "");
    }
    // Without an extension, each suffix tries .png then .jpg; ".jpeg" is tried only when the name
    // gives it.
    std::vector<std::string> exts = ext.empty() ? std::vector<std::string>{".png", ".jpg"} : std::vector<std::string>{ext};
    const std::string root = Image::resourceRoot();
    std::vector<std::string> paths;
    for (auto& suffix : suffixes)
        for (auto& e : exts) paths.push_back(root + "/" + base + suffix + e);
    return paths;
}

} // namespace

// The cache is checked under its lock, files are read without it, and the lock is taken again to
// store, so a slow read never blocks other lookups.
ImagePtr Image::named(const std::string& name) {
    if (!safeName(name)) return nullptr;
    auto cache = fnd::shared<NamedImageCache>();
    {
        std::lock_guard lock(cache->mutex);
        if (auto it = cache->images.find(name); it != cache->images.end()) return it->second;
        if (auto it = cache->large.find(name); it != cache->large.end())
            if (auto image = it->second.lock()) return image;
    }
    std::string base;
    ImagePtr found;
    for (const auto& path : namedCandidates(name, base))
        if ((found = imageFromFileLazily(path))) break;
    // The image was just made and is not shared yet, so its name can be set in place. The
    // extension is stripped, and any scale suffix given in the name is kept.
    if (found) found->name_ = base;
    std::lock_guard lock(cache->mutex);
    // Full-screen pictures stay only while something shows them; misses are
    // remembered too: cells ask for the same picture again and again.
    if (found && size_t(found->width_) * size_t(found->height_) >= kLargeNamedPixels) {
        // The entry is replaced by this image when it was just added or had expired; when another
        // thread's image is still alive, that one is returned.
        auto [it, added] = cache->large.try_emplace(name, found);
        if (auto kept = it->second.lock(); !added && kept) return kept;  // another thread was first
        it->second = found;
        return found;
    }
    // emplace never overwrites, so when another thread stored first, its image (or its miss) is
    // returned and every caller shares one ImagePtr.
    return cache->images.emplace(name, found).first->second;
}

// A cached miss answers false at once. Otherwise files are only header-probed, and the result is
// not cached.
bool Image::isNamedAvailable(const std::string& name) {
    if (!safeName(name)) return false;
    auto cache = fnd::shared<NamedImageCache>();
    {
        std::lock_guard lock(cache->mutex);
        if (auto it = cache->images.find(name); it != cache->images.end()) return it->second != nullptr;
        if (auto it = cache->large.find(name); it != cache->large.end() && !it->second.expired()) return true;
    }
    std::string base, bytes;
    for (const auto& path : namedCandidates(name, base))
        if (readFile(path, bytes) && ImageCodec::probe(bytes)) return true;
    return false;
}

ImagePtr Image::withColor(const Color& color, Size size, double scale) {
    Canvas canvas(size, scale);
    canvas.fillRect(Rect({0, 0}, size), color);
    return canvas.makeImage();
}

Size Image::size() const {
    // Example: 200x100 pixels at scale 2 is 100x50 points, and 50x100 with orientation Left.
    Size s{width_ / scale_, height_ / scale_};
    return isSide(orientation_) ? Size{s.height, s.width} : s;
}

Color Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clearColor();
    // Reads the stored bitmap with no orientation applied, decoding it on first use.
    uint32_t p = pixels()[size_t(y) * width_ + x];
    unsigned a = p >> 24;
    if (a == 0) return Color::clearColor();
    // Undoes premultiplication with rounding and clamps to 255: alpha 128 and stored red 64 give
    // (16320+64)/128 = 128.
    auto un = [a](unsigned c) { return std::min(255u, (c * 255 + a / 2) / a); };
    return Color::fromRGB255(un((p >> 16) & 0xFF), un((p >> 8) & 0xFF), un(p & 0xFF), a / 255.0);
}

// The copy shares the PixelStore pointer, so attribute changes never copy or decode pixels.
ImagePtr Image::copyWithAttributes() const { return std::make_shared<Image>(*this); }

ImagePtr Image::withCapInsets(const EdgeInsets& caps, ResizingMode mode) const {
    auto copy = copyWithAttributes();
    copy->capInsets_ = caps;
    copy->resizingMode_ = mode;
    return copy;
}

ImagePtr Image::stretchable(int leftCap, int topCap) const {
    Size s = size();
    EdgeInsets caps;
    // Example: a 20-point-wide image with leftCap 8 gets left 8 and right 20-8-1 = 11, leaving a
    // one-point middle. A cap of 0 leaves that axis uncapped.
    if (leftCap > 0) caps.left = leftCap, caps.right = std::max(0.0, s.width - leftCap - 1);
    if (topCap > 0) caps.top = topCap, caps.bottom = std::max(0.0, s.height - topCap - 1);
    return withCapInsets(caps, ResizingMode::Stretch);
}

ImagePtr Image::withOrientation(ImageOrientation o) const {
    auto copy = copyWithAttributes();
    copy->orientation_ = o;
    return copy;
}

ImagePtr Image::withScale(double scale) const {
    auto copy = copyWithAttributes();
    copy->scale_ = scale > 0 ? scale : 1.0;
    return copy;
}

ImagePtr Image::withRenderingMode(RenderingMode mode) const {
    auto copy = copyWithAttributes();
    copy->renderingMode_ = mode;
    return copy;
}

ImagePtr Image::withName(const std::string& name) const {
    auto copy = copyWithAttributes();
    copy->name_ = name;
    return copy;
}

ImagePtr Image::cropped(const Rect& pixelRect) const {
    // Works in stored pixels clipped to the bitmap. Fractional edges round outward, so (1.5,0,2,1)
    // covers x 1..4 and is 3 wide.
    Rect r = pixelRect.standardized().intersection(Rect(0, 0, width_, height_));
    int x0 = int(std::floor(r.minX())), y0 = int(std::floor(r.minY()));
    int x1 = int(std::ceil(r.maxX())), y1 = int(std::ceil(r.maxY()));
    if (x1 <= x0 || y1 <= y0) return nullptr;
    std::vector<uint32_t> out;
    out.reserve(size_t(x1 - x0) * (y1 - y0));
    const auto& source = pixels();
    for (int y = y0; y < y1; ++y)
        out.insert(out.end(), source.begin() + size_t(y) * width_ + x0, source.begin() + size_t(y) * width_ + x1);
    // The result has scale 1 and orientation Up, and none of the source's caps, modes or name.
    return std::make_shared<Image>(x1 - x0, y1 - y0, std::move(out), 1.0);
}

ImagePtr Image::scaledTo(Size points, double scale) const {
    if (points.width <= 0 || points.height <= 0) return nullptr;
    Canvas canvas(points, scale);
    // Caps are cleared so the whole image stretches to the new size instead of being drawn in
    // parts.
    canvas.drawImage(*withCapInsets({}), Rect({0, 0}, points));
    return canvas.makeImage();
}

ImagePtr Image::tinted(const Color& color) const {
    Canvas canvas(size(), scale_);
    // Drawn as a template, so the colour shows through the image's alpha.
    auto plain = withCapInsets({})->withRenderingMode(RenderingMode::AlwaysTemplate);
    canvas.drawImage(*plain, bounds(), 1.0, &color);
    return canvas.makeImage();
}

ImagePtr Image::rotated(double radians) const {
    Size s = size();
    Rect box = AffineTransform::rotation(radians).apply(Rect({0, 0}, s));
    // Rounding to 1e-6 removes tiny cos/sin error, so a 90 degree turn of 10x20 gives exactly
    // 20x10.
    Size out{std::round(box.width() * 1e6) / 1e6, std::round(box.height() * 1e6) / 1e6};
    Canvas canvas(out, scale_);
    // Moving the origin to the centre before rotating turns the image about the middle of the
    // output.
    canvas.translate(out.width / 2, out.height / 2);
    canvas.rotate(radians);
    canvas.drawImage(*withCapInsets({}), Rect(-s.width / 2, -s.height / 2, s.width, s.height));
    return canvas.makeImage();
}

ImagePtr Image::upright() const {
    // Already upright: the copy shares pixels and keeps every attribute.
    if (orientation_ == ImageOrientation::Up) return copyWithAttributes();
    Canvas canvas(size(), scale_);
    canvas.drawImage(*withCapInsets({}), bounds());
    auto image = canvas.makeImage();
    // Only the rendering mode carries over; caps and name are dropped.
    if (image) image->renderingMode_ = renderingMode_;
    return image;
}

std::string Image::pngData() const {
    // A broken bitmap encodes to nothing rather than to a transparent picture.
    if (isBroken()) return {};
    // Redrawn only when an orientation must be applied.
    auto up = orientation_ == ImageOrientation::Up ? nullptr : upright();
    const Image& src = up ? *up : *this;
    return ImageCodec::encodePNG(src.width_, src.height_, src.pixels());
}

std::string Image::jpegData(double quality) const {
    if (isBroken()) return {};
    auto up = orientation_ == ImageOrientation::Up ? nullptr : upright();
    const Image& src = up ? *up : *this;
    return ImageCodec::encodeJPEG(src.width_, src.height_, src.pixels(), quality);
}

bool Image::writePNG(const std::string& path) const {
    auto up = orientation_ == ImageOrientation::Up ? nullptr : upright();
    const Image& src = up ? *up : *this;
    const auto& px = src.pixels();
    // Whether every pixel is opaque is worked out first and passed to the encoder. A null result
    // from encodePNGScratch makes the write report false.
    const bool opaque = ImageCodec::isOpaque(src.width_, src.height_, px.data(), size_t(src.width_));
    const std::string* bytes = ImageCodec::encodePNGScratch(src.width_, src.height_, px.data(), size_t(src.width_), opaque);
    return bytes && ImageCodec::writeFile(path, *bytes);
}

} // namespace gfx
