#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

namespace gfx {

class Image;
using ImagePtr = std::shared_ptr<Image>;
class PixelStore;

// The platform's eight orientations, in its order.
enum class ImageOrientation {
    Up = 0,
    Down = 1,
    Left = 2,
    Right = 3,
    UpMirrored = 4,
    DownMirrored = 5,
    LeftMirrored = 6,
    RightMirrored = 7,
};

enum class ResizingMode { Tile, Stretch };
enum class RenderingMode { Automatic, AlwaysOriginal, AlwaysTemplate };

// An immutable bitmap (premultiplied ARGB, 32 bits a pixel) with a scale,
// an orientation and optional cap insets. Every operation returns a new image;
// identity (the same ImagePtr) is meaningful, as the platform's is.
class Image : public std::enable_shared_from_this<Image> {
public:
    // A transparent bitmap of the given pixel size (null for empty or huge sizes).
    static ImagePtr create(int pixelWidth, int pixelHeight, double scale = 1.0);
    // Premultiplied ARGB pixels, row after row, width * height of them.
    static ImagePtr fromPixels(int pixelWidth, int pixelHeight, std::vector<uint32_t> pixels,
                               double scale = 1.0);
    // PNG or JPEG bytes (sniffed); null when the bytes are neither or broken.
    static ImagePtr decode(const std::string& bytes, double scale = 1.0);
    // A file; its scale comes from an "@2x"/"@3x" suffix of the name.
    static ImagePtr fromFile(const std::string& path);
    // A resource image by name ("back", "back.png", "icons/back"): looks for the
    // screen scale's variant first (name@2x.png), then the others, then the
    // plain name; png before jpg. Null when there is none. Cached by name
    // (misses too) until the registry is reset or the root changes.
    // Decoded when first drawn or read (a body broken past a sound header
    // shows transparent). Large pictures (full-screen backgrounds) are cached
    // only while something holds them, so one that nothing shows any more is dropped.
    static ImagePtr named(const std::string& name);
    // Whether named() would find a readable image, without decoding it.
    static bool isNamedAvailable(const std::string& name);
    static void setResourceRoot(const std::string& folder);  // default resources/images
    static std::string resourceRoot();
    // An image of the given point size filled with the colour, alpha included.
    static ImagePtr withColor(const Color& color, Size size = {1, 1}, double scale = 1.0);

    // Size in points (pixel size / scale, sides swapped for side orientations).
    Size size() const;
    Rect bounds() const { return Rect({0, 0}, size()); }
    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    double scale() const { return scale_; }
    ImageOrientation orientation() const { return orientation_; }
    const EdgeInsets& capInsets() const { return capInsets_; }
    ResizingMode resizingMode() const { return resizingMode_; }
    RenderingMode renderingMode() const { return renderingMode_; }
    bool isStretchable() const { return !capInsets_.isZero(); }
    // The resource name for named images ("back"), the given one for
    // withName (photos go by their file's name), empty otherwise.
    const std::string& name() const { return name_; }

    // Premultiplied ARGB pixels of the bitmap as stored (orientation not applied).
    // Large resource pictures are decoded here, on first use.
    const std::vector<uint32_t>& pixels() const;
    // Whether a bitmap decoded at first use failed to decode whole (it then
    // shows transparent and encodes to nothing); decodes it first.
    bool isBroken() const;
    // The orientation an EXIF value (1..8) stands for.
    static ImageOrientation orientationFromExif(int exif);
    // The straight colour of a stored pixel; clear outside the bitmap.
    Color pixelAt(int x, int y) const;

    // Same bitmap, new attributes.
    ImagePtr withCapInsets(const EdgeInsets& capsInPoints, ResizingMode mode = ResizingMode::Stretch) const;
    // The platform's left-cap/top-cap form: the middle is one point wide and high.
    ImagePtr stretchable(int leftCapWidth, int topCapHeight) const;
    ImagePtr withOrientation(ImageOrientation orientation) const;
    ImagePtr withScale(double scale) const;
    ImagePtr withRenderingMode(RenderingMode mode) const;
    ImagePtr withName(const std::string& name) const;

    // Bitmap operations; results are upright.
    ImagePtr cropped(const Rect& pixelRect) const;          // stored pixels, scale 1; null when empty
    ImagePtr scaledTo(Size points, double scale = 1.0) const;  // fills the size, aspect not kept
    ImagePtr tinted(const Color& color) const;              // colour through the image's alpha
    ImagePtr rotated(double radians) const;                 // grows to the rotated bounds
    ImagePtr upright() const;                               // orientation applied to the bitmap

    // Encoders; empty on failure, and for a broken bitmap.
    std::string pngData() const;
    std::string jpegData(double quality) const;  // quality 0..1
    bool writePNG(const std::string& path) const;

    // Internal: built by the factories.
    Image(int w, int h, std::vector<uint32_t> pixels, double scale);
    Image(int w, int h, std::shared_ptr<const PixelStore> pixels, double scale);

private:
    ImagePtr copyWithAttributes() const;

    int width_ = 0;
    int height_ = 0;
    // Shared between images that differ only in attributes.
    std::shared_ptr<const PixelStore> pixels_;
    double scale_ = 1.0;
    ImageOrientation orientation_ = ImageOrientation::Up;
    EdgeInsets capInsets_;
    ResizingMode resizingMode_ = ResizingMode::Stretch;
    RenderingMode renderingMode_ = RenderingMode::Automatic;
    std::string name_;
};

} // namespace gfx
