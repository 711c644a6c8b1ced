#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace gfx {

enum class LineCap { Butt, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
// How scaled images are sampled: None keeps hard pixel edges (QR codes).
enum class Interpolation { None, Default };

struct GradientStop {
    double location = 0;  // 0..1 along the gradient
    Color color;
};

// A drawing context in points (origin top left, y down) over a bitmap or an
// existing Cairo context. Path building follows the platform: moveTo/lineTo/
// addArc build the current path, fillPath/strokePath consume it.
class Canvas {
public:
    // An offscreen bitmap of size × scale pixels, transparent (or opaque white).
    explicit Canvas(Size size, double scale = 1.0, bool opaque = false);
    // Draws into an existing context (not owned; referenced while alive).
    Canvas(cairo_t* context, Size size, double scale = 1.0);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    Size size() const { return size_; }
    double scale() const { return scale_; }
    cairo_t* native() const { return cr_; }

    // State.
    void save();
    void restore();
    void translate(double dx, double dy);
    void scaleBy(double sx, double sy);
    void rotate(double radians);
    void concat(const AffineTransform& t);
    AffineTransform transform() const;  // current user → point transform
    void clipToRect(const Rect& r);
    void clipToRoundedRect(const Rect& r, double radius);
    void clipToPath(bool evenOdd = false);  // consumes the current path
    Rect clipBounds() const;
    // Everything drawn until endLayer is composited once with the alpha.
    void beginLayer();
    void endLayer(double alpha);

    // Stroke settings.
    void setLineWidth(double width);
    void setLineCap(LineCap cap);
    void setLineJoin(LineJoin join);
    void setLineDash(const std::vector<double>& lengths, double phase = 0);

    // Shapes.
    void fillRect(const Rect& r, const Color& c);
    void strokeRect(const Rect& r, const Color& c, double lineWidth = 1);
    void clearRect(const Rect& r);  // to transparent
    void fillRoundedRect(const Rect& r, double radius, const Color& c);
    void strokeRoundedRect(const Rect& r, double radius, const Color& c, double lineWidth = 1);
    void fillEllipse(const Rect& r, const Color& c);
    void strokeLine(Point from, Point to, const Color& c, double lineWidth = 1);

    // Paths. Angles in radians from the +x axis; clockwise as seen on screen.
    void beginPath();
    void moveTo(Point p);
    void lineTo(Point p);
    void addArc(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void addCurveTo(Point c1, Point c2, Point end);
    void addQuadCurveTo(Point control, Point end);
    void addRect(const Rect& r);
    void addRoundedRect(const Rect& r, double radius);
    void addEllipse(const Rect& r);
    void closePath();
    bool hasCurrentPoint() const;
    void fillPath(const Color& c, bool evenOdd = false);
    void strokePath(const Color& c, double lineWidth);
    // Fills the current path (or the clip when the path is empty) with a gradient.
    void fillLinearGradient(Point start, Point end, const std::vector<GradientStop>& stops);
    void drawLinearGradient(const Rect& r, Point start, Point end, const std::vector<GradientStop>& stops);

    void setInterpolation(Interpolation quality) { interpolation_ = quality; }
    Interpolation interpolation() const { return interpolation_; }

    // Images: orientation applied, stretchable images drawn in nine slices,
    // template images filled with `tint` when given.
    void drawImage(const Image& image, const Rect& r, double alpha = 1.0, const Color* tint = nullptr);
    void drawImage(const ImagePtr& image, const Rect& r, double alpha = 1.0) {
        if (image) drawImage(*image, r, alpha);
    }

    // Text laid out in the rectangle's width (and height, when options.height
    // is 0 the rectangle's height bounds it), top aligned.
    TextMetrics drawText(const AttributedString& text, const Rect& r, TextOptions options);
    TextMetrics drawText(const std::string& text, const Rect& r, const Font& font, const Color& color,
                         TextAlignment alignment = TextAlignment::Left,
                         LineBreakMode lineBreak = LineBreakMode::TruncateTail, int maxLines = 1);

    // Read-back of an offscreen canvas (bitmap canvases only).
    ImagePtr makeImage() const;
    bool writePNG(const std::string& path) const;
    // Straight colour of the pixel at pixel coordinates; clear outside.
    Color pixelAt(int x, int y) const;
    // The same at a point (pixel under point * scale).
    Color colorAt(Point p) const;

private:
    void flushSurface() const;

    cairo_t* cr_ = nullptr;
    cairo_surface_t* surface_ = nullptr;  // owned for bitmap canvases
    Size size_;
    double scale_ = 1.0;
    Interpolation interpolation_ = Interpolation::Default;
};

} // namespace gfx
