/*
 * Draws into a cairo context in points. The context either draws on an image surface the canvas
 * creates itself, sized in pixels as points times scale with user space scaled to match, or is
 * handed in and referenced. Shape methods build the context's current path and the fill, stroke
 * and clip methods consume it, so calls follow cairo's order: build the path, then fill, stroke or
 * clip. Images are painted through paintSlice, either whole with their orientation or in nine
 * slices, and text goes to TextRenderer. Only a canvas with its own surface can read its pixels
 * back, as an image, a PNG file or one colour.
 */
#include "platform/graphics/Canvas.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/TextRenderer.h"

namespace gfx {

namespace {

void setColor(cairo_t* cr, const Color& c) { cairo_set_source_rgba(cr, c.red(), c.green(), c.blue(), c.alpha()); }

void roundedRectPath(cairo_t* cr, const Rect& r0, double radius) {
    Rect r = r0.standardized();
    // The radius is held between 0 and half the shorter side: a 100 × 40 rect with radius 30 gets
    // 20, so its short ends become half circles.
    double rad = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    if (rad <= 0) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    // new_sub_path keeps the first arc from being joined by a line to an earlier current point.
    // The arcs then run clockwise on screen, starting at the top-right corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - rad, r.minY() + rad, rad, -M_PI / 2, 0);
    cairo_arc(cr, r.maxX() - rad, r.maxY() - rad, rad, 0, M_PI / 2);
    cairo_arc(cr, r.minX() + rad, r.maxY() - rad, rad, M_PI / 2, M_PI);
    cairo_arc(cr, r.minX() + rad, r.minY() + rad, rad, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The transform that draws the stored bitmap (w × h points, before
// orientation) upright into a box of the oriented size at the origin.
cairo_matrix_t orientationMatrix(ImageOrientation o, double w, double h) {
    cairo_matrix_t m;
    // cairo_matrix_init takes xx, yx, xy, yy, x0, y0 and maps (x, y) to (xx·x + xy·y + x0, yx·x +
    // yy·y + y0). For Left, (x, y) goes to (y, w − x): the stored top-left corner lands at (0, w),
    // the bottom-left of the h-wide, w-tall box, and (w, h) lands at (h, 0).
    switch (o) {
    case ImageOrientation::Up: cairo_matrix_init(&m, 1, 0, 0, 1, 0, 0); break;
    case ImageOrientation::Down: cairo_matrix_init(&m, -1, 0, 0, -1, w, h); break;
    case ImageOrientation::Left: cairo_matrix_init(&m, 0, -1, 1, 0, 0, w); break;
    // Right maps (x, y) to (h − y, x), the quarter turn the other way.
    case ImageOrientation::Right: cairo_matrix_init(&m, 0, 1, -1, 0, h, 0); break;
    case ImageOrientation::UpMirrored: cairo_matrix_init(&m, -1, 0, 0, 1, w, 0); break;
    case ImageOrientation::DownMirrored: cairo_matrix_init(&m, 1, 0, 0, -1, 0, h); break;
    case ImageOrientation::LeftMirrored: cairo_matrix_init(&m, 0, 1, 1, 0, 0, 0); break;
    case ImageOrientation::RightMirrored: cairo_matrix_init(&m, 0, -1, -1, 0, h, w); break;
    }
    return m;
}

cairo_surface_t* surfaceOf(const Image& image) {
    // The surface borrows the image's pixel buffer instead of copying it, so it must be destroyed
    // while the image still lives; here it is only used as a source. Each row is taken as exactly
    // pixelWidth × 4 bytes.
    auto* data = reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(image.pixels().data()));
    return cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, image.pixelWidth(), image.pixelHeight(),
                                               image.pixelWidth() * 4);
}

// Paints the part `src` (pixels) of the surface into `dst` (points), edges padded.
void paintSlice(cairo_t* cr, cairo_surface_t* surface, const Rect& src, const Rect& dst, double alpha, const Color* tint,
                bool tile, double scale, bool smooth) {
    // An empty source or target paints nothing. This also covers nine-slice pieces that shrink to
    // nothing.
    if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
    // The sub-surface shows the source part with its corner at (0, 0), so the pattern needs no
    // offset.
    cairo_surface_t* sub = cairo_surface_create_for_rectangle(surface, src.x(), src.y(), src.width(), src.height());
    cairo_save(cr);
    // Clipping to dst keeps padded or repeated edges from spilling past the target.
    cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
    cairo_clip(cr);
    cairo_translate(cr, dst.x(), dst.y());
    // Tiling draws the source at its own size, one pixel to 1 / scale points, and repeats it.
    // Otherwise the source is stretched: a 10 × 20 px part drawn into 30 × 20 points scales by 3
    // and 1.
    if (tile)
        cairo_scale(cr, 1 / scale, 1 / scale);
    else
        cairo_scale(cr, dst.width() / src.width(), dst.height() / src.height());
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(sub);
    // PAD repeats the edge pixels outside the source, so filtering at the border does not fade to
    // transparent.
    cairo_pattern_set_extend(pattern, tile ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    // With a tint, the source supplies only its alpha, as a mask for the solid tint colour. The
    // tint's own alpha is multiplied by `alpha`.
    if (tint) {
        setColor(cr, tint->withAlpha(tint->alpha() * alpha));
        cairo_mask(cr, pattern);
    } else {
        cairo_set_source(cr, pattern);
        cairo_paint_with_alpha(cr, alpha);
    }
    cairo_pattern_destroy(pattern);
    cairo_restore(cr);
    cairo_surface_destroy(sub);
}

} // namespace

namespace {

// Pixels for a side: at least one, at most what an image may hold.
int pixelsFor(double points, double scale) {
    // The small bias keeps a product that lands a hair above a whole number, from rounding, from
    // adding a pixel. 10.2 points at scale 2 is 20.4, so it gives 21 pixels.
    double px = std::ceil(points * scale - 1e-9);
    // Zero and negative sizes also give one pixel, so the surface is never empty.
    if (!(px >= 1)) return 1;  // also NaN
    return int(std::min(px, double(ImageCodec::kMaxSide)));
}

} // namespace

Canvas::Canvas(Size size, double scale, bool opaque)
    : size_(size), scale_(std::isfinite(scale) && scale > 0 ? scale : 1.0) {
    int w = pixelsFor(size.width, scale_), h = pixelsFor(size.height, scale_);
    // An opaque canvas has no alpha channel and starts out white.
    surface_ = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, w, h);
    cr_ = cairo_create(surface_);
    if (opaque) {
        cairo_set_source_rgb(cr_, 1, 1, 1);
        cairo_paint(cr_);
    }
    // From here on, user units are points, and drawing code never deals in pixels.
    cairo_scale(cr_, scale_, scale_);
}

// A borrowed context is referenced, not created, and not rescaled, so the caller's matrix decides
// the units and scale is taken as given. With no surface of its own, the read-back methods return
// nothing.
Canvas::Canvas(cairo_t* context, Size size, double scale) : cr_(cairo_reference(context)), size_(size), scale_(scale) {}

Canvas::~Canvas() {
    // Releases the context's reference, whether it was created here or taken in the borrowing
    // constructor, before the surface it draws on.
    cairo_destroy(cr_);
    if (surface_) cairo_surface_destroy(surface_);
}

void Canvas::save() { cairo_save(cr_); }
void Canvas::restore() { cairo_restore(cr_); }
void Canvas::translate(double dx, double dy) { cairo_translate(cr_, dx, dy); }
void Canvas::scaleBy(double sx, double sy) { cairo_scale(cr_, sx, sy); }
void Canvas::rotate(double radians) { cairo_rotate(cr_, radians); }

void Canvas::concat(const AffineTransform& t) {
    cairo_matrix_t m;
    cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(cr_, &m);
}

AffineTransform Canvas::transform() const {
    cairo_matrix_t m;
    cairo_get_matrix(cr_, &m);
    // cairo lists the matrix as xx, yx, xy, yy, x0, y0. The scale applied at construction is then
    // taken out, so a fresh owned canvas reports the identity.
    AffineTransform device{m.xx, m.yx, m.xy, m.yy, m.x0, m.y0};
    return device.concat(AffineTransform::scaling(1 / scale_, 1 / scale_));
}

void Canvas::clipToRect(const Rect& r) {
    // new_path drops any path left over from earlier calls, so only this rectangle narrows the
    // clip. A clip only shrinks until a restore.
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    cairo_clip(cr_);
}

void Canvas::clipToRoundedRect(const Rect& r, double radius) {
    cairo_new_path(cr_);
    roundedRectPath(cr_, r, radius);
    cairo_clip(cr_);
}

void Canvas::clipToPath(bool evenOdd) {
    // The clip uses and consumes the current path. The fill rule goes back to winding afterwards,
    // so later fills do not inherit even-odd.
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    cairo_clip(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

Rect Canvas::clipBounds() const {
    double x0, y0, x1, y1;
    // The extents come back in user space, that is, in points under the current transform.
    cairo_clip_extents(cr_, &x0, &y0, &x1, &y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Drawing goes into an intermediate group until endLayer, so the two calls must pair up.
void Canvas::beginLayer() { cairo_push_group(cr_); }

void Canvas::endLayer(double alpha) {
    // The group becomes the source and is painted once with the clamped alpha. Shapes inside it
    // therefore blend with each other at full strength and fade only as a whole.
    cairo_pop_group_to_source(cr_);
    cairo_paint_with_alpha(cr_, std::clamp(alpha, 0.0, 1.0));
}

void Canvas::setLineWidth(double width) { cairo_set_line_width(cr_, width); }

void Canvas::setLineCap(LineCap cap) {
    cairo_set_line_cap(cr_, cap == LineCap::Round ? CAIRO_LINE_CAP_ROUND
                            : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                     : CAIRO_LINE_CAP_BUTT);
}

void Canvas::setLineJoin(LineJoin join) {
    cairo_set_line_join(cr_, join == LineJoin::Round ? CAIRO_LINE_JOIN_ROUND
                             : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                       : CAIRO_LINE_JOIN_MITER);
}

void Canvas::setLineDash(const std::vector<double>& lengths, double phase) {
    // An empty list turns dashing off; the lengths are in user units.
    cairo_set_dash(cr_, lengths.data(), int(lengths.size()), phase);
}

void Canvas::fillRect(const Rect& r, const Color& c) {
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    setColor(cr_, c);
    cairo_fill(cr_);
}

void Canvas::strokeRect(const Rect& r, const Color& c, double lineWidth) {
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    strokePath(c, lineWidth);
}

void Canvas::clearRect(const Rect& r) {
    cairo_save(cr_);
    // CLEAR sets the pixels to zero. On an opaque canvas, makeImage and pixelAt force alpha on, so
    // cleared pixels read back as opaque black. save and restore put the operator back.
    cairo_set_operator(cr_, CAIRO_OPERATOR_CLEAR);
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    cairo_fill(cr_);
    cairo_restore(cr_);
}

void Canvas::fillRoundedRect(const Rect& r, double radius, const Color& c) {
    cairo_new_path(cr_);
    roundedRectPath(cr_, r, radius);
    fillPath(c);
}

void Canvas::strokeRoundedRect(const Rect& r, double radius, const Color& c, double lineWidth) {
    cairo_new_path(cr_);
    roundedRectPath(cr_, r, radius);
    strokePath(c, lineWidth);
}

void Canvas::fillEllipse(const Rect& r, const Color& c) {
    cairo_new_path(cr_);
    // addEllipse adds nothing for an empty rect, so the fill then draws nothing.
    addEllipse(r);
    fillPath(c);
}

void Canvas::strokeLine(Point from, Point to, const Color& c, double lineWidth) {
    cairo_new_path(cr_);
    cairo_move_to(cr_, from.x, from.y);
    cairo_line_to(cr_, to.x, to.y);
    strokePath(c, lineWidth);
}

void Canvas::beginPath() { cairo_new_path(cr_); }
void Canvas::moveTo(Point p) { cairo_move_to(cr_, p.x, p.y); }
void Canvas::lineTo(Point p) {
    // With no current point, the point starts a new subpath instead of drawing a line.
    if (cairo_has_current_point(cr_))
        cairo_line_to(cr_, p.x, p.y);
    else
        cairo_move_to(cr_, p.x, p.y);
}

// When there is a current point, cairo joins it to the arc's start with a straight line.
void Canvas::addArc(Point c, double radius, double start, double end, bool clockwise) {
    // y points down, so growing angles turn clockwise on screen.
    if (clockwise)
        cairo_arc(cr_, c.x, c.y, radius, start, end);
    else
        cairo_arc_negative(cr_, c.x, c.y, radius, start, end);
}

void Canvas::addCurveTo(Point c1, Point c2, Point end) { cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, end.x, end.y); }

void Canvas::addQuadCurveTo(Point control, Point end) {
    double x0 = control.x, y0 = control.y;
    if (cairo_has_current_point(cr_)) cairo_get_current_point(cr_, &x0, &y0);
    // The quadratic is turned into the cubic that traces the same curve: each control point lies
    // two thirds of the way from an end toward `control`. From (0, 0) with control (3, 3) to (6,
    // 0), the controls are (2, 2) and (4, 2). With no current point, the start is taken to be the
    // control point itself.
    cairo_curve_to(cr_, x0 + 2.0 / 3 * (control.x - x0), y0 + 2.0 / 3 * (control.y - y0),
                   end.x + 2.0 / 3 * (control.x - end.x), end.y + 2.0 / 3 * (control.y - end.y), end.x, end.y);
}

void Canvas::addRect(const Rect& r) { cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height()); }
void Canvas::addRoundedRect(const Rect& r, double radius) { roundedRectPath(cr_, r, radius); }

void Canvas::addEllipse(const Rect& r) {
    if (r.width() <= 0 || r.height() <= 0) return;
    // The unit circle is scaled inside save/restore. The path keeps the ellipse shape, but the
    // matrix is back to normal before any stroke, so line widths are not stretched.
    cairo_save(cr_);
    cairo_translate(cr_, r.midX(), r.midY());
    cairo_scale(cr_, r.width() / 2, r.height() / 2);
    cairo_new_sub_path(cr_);
    cairo_arc(cr_, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr_);
    cairo_restore(cr_);
}

void Canvas::closePath() { cairo_close_path(cr_); }
bool Canvas::hasCurrentPoint() const { return cairo_has_current_point(cr_); }

void Canvas::fillPath(const Color& c, bool evenOdd) {
    setColor(cr_, c);
    cairo_set_fill_rule(cr_, evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
    // Filling consumes the path; the rule is reset so later fills use winding again.
    cairo_fill(cr_);
    cairo_set_fill_rule(cr_, CAIRO_FILL_RULE_WINDING);
}

void Canvas::strokePath(const Color& c, double lineWidth) {
    setColor(cr_, c);
    // The line width stays set on the context for later strokes, replacing any value from
    // setLineWidth.
    cairo_set_line_width(cr_, lineWidth);
    cairo_stroke(cr_);
}

void Canvas::fillLinearGradient(Point start, Point end, const std::vector<GradientStop>& stops) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(start.x, start.y, end.x, end.y);
    for (auto& s : stops)
        cairo_pattern_add_color_stop_rgba(pattern, s.location, s.color.red(), s.color.green(), s.color.blue(),
                                          s.color.alpha());
    cairo_set_source(cr_, pattern);
    // A current point means a path was built, so the gradient fills it; with none, the gradient
    // covers everything inside the clip. start and end are in user coordinates, not relative to
    // any rect.
    if (cairo_has_current_point(cr_))
        cairo_fill(cr_);
    else
        cairo_paint(cr_);
    cairo_pattern_destroy(pattern);
}

void Canvas::drawLinearGradient(const Rect& r, Point start, Point end, const std::vector<GradientStop>& stops) {
    cairo_new_path(cr_);
    cairo_rectangle(cr_, r.x(), r.y(), r.width(), r.height());
    fillLinearGradient(start, end, stops);
}

void Canvas::drawImage(const Image& image, const Rect& r, double alpha, const Color* tint) {
    if (r.width() <= 0 || r.height() <= 0 || image.pixels().empty()) return;
    // The tint applies only to template images; other images draw in their own colours.
    const Color* maskColor = image.renderingMode() == RenderingMode::AlwaysTemplate ? tint : nullptr;
    cairo_surface_t* surface = surfaceOf(image);
    double s = image.scale();
    // w and h give the stored bitmap in points, before orientation: 60 × 30 px at scale 2 is 30 ×
    // 15.
    double w = image.pixelWidth() / s, h = image.pixelHeight() / s;
    if (!image.isStretchable()) {
        Size oriented = image.size();
        cairo_save(cr_);
        cairo_translate(cr_, r.x(), r.y());
        // The oriented size is stretched into r, then the orientation matrix turns the w × h
        // bitmap upright. With Left, a 30 × 15 bitmap becomes a 15 × 30 box, which a 45 × 90 rect
        // scales by 3.
        cairo_scale(cr_, r.width() / oriented.width, r.height() / oriented.height);
        cairo_matrix_t m = orientationMatrix(image.orientation(), w, h);
        cairo_transform(cr_, &m);
        // paintSlice then scales the full pixel rect into w × h points, a factor of 1 / s.
        paintSlice(cr_, surface, Rect(0, 0, image.pixelWidth(), image.pixelHeight()), Rect(0, 0, w, h), alpha,
                   maskColor, false, s, interpolation_ == Interpolation::Default);
        cairo_restore(cr_);
        cairo_surface_destroy(surface);
        return;
    }
    // Nine slices: corners keep their size, edges stretch along one side,
    // the centre along both. Caps shrink evenly when the box is too small.
    EdgeInsets caps = image.capInsets();
    // Caps in points shrink by one factor per axis when r is narrower than both caps together.
    // Caps of 10 and 10 in a 15-point width give fx 0.75, or 7.5 points each, and a centre of zero
    // width that paints nothing. The 1e-9 floor avoids dividing by zero when there are no caps,
    // which leaves the factor at 1.
    double fx = std::min(1.0, r.width() / std::max(1e-9, caps.left + caps.right));
    double fy = std::min(1.0, r.height() / std::max(1e-9, caps.top + caps.bottom));
    // Source cut lines are in pixels (points × s); target cut lines are in points.
    double srcX[4] = {0, caps.left * s, (w - caps.right) * s, w * s};
    double srcY[4] = {0, caps.top * s, (h - caps.bottom) * s, h * s};
    double dstX[4] = {r.x(), r.x() + caps.left * fx, r.maxX() - caps.right * fx, r.maxX()};
    double dstY[4] = {r.y(), r.y() + caps.top * fy, r.maxY() - caps.bottom * fy, r.maxY()};
    // In Tile mode, only the middle row and column repeat; the four corners are always stretched
    // to their targets.
    bool tile = image.resizingMode() == ResizingMode::Tile;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            Rect src(srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]);
            Rect dst(dstX[col], dstY[row], dstX[col + 1] - dstX[col], dstY[row + 1] - dstY[row]);
            paintSlice(cr_, surface, src, dst, alpha, maskColor, tile && (row == 1 || col == 1), s,
                       interpolation_ == Interpolation::Default);
        }
    cairo_surface_destroy(surface);
}

TextMetrics Canvas::drawText(const AttributedString& text, const Rect& r, TextOptions options) {
    // A width or height of zero or less in the options is taken from r; r also supplies the
    // origin.
    if (options.width <= 0) options.width = r.width();
    if (options.height <= 0) options.height = r.height();
    return TextRenderer::run(text, options, cr_, r.origin);
}

TextMetrics Canvas::drawText(const std::string& text, const Rect& r, const Font& font, const Color& color,
                             TextAlignment alignment, LineBreakMode lineBreak, int maxLines) {
    TextOptions options;
    options.font = font;
    options.color = color;
    options.alignment = alignment;
    options.lineBreak = lineBreak;
    options.maxLines = maxLines;
    // The plain text becomes a single run with default attributes, so the font and colour come in
    // through the options.
    return drawText(AttributedString(text), r, options);
}

void Canvas::flushSurface() const {
    // cairo needs a flush before its pixel data is read directly.
    if (surface_) cairo_surface_flush(surface_);
}

ImagePtr Canvas::makeImage() const {
    if (!surface_) return nullptr;
    flushSurface();
    // Rows are copied one at a time because cairo's stride may be longer than w × 4 bytes. cairo
    // does not use the top byte of an RGB24 pixel, so it is set to full alpha.
    int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
    int stride = cairo_image_surface_get_stride(surface_);
    bool opaque = cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24;
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    std::vector<uint32_t> pixels(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) pixels[size_t(y) * w + x] = opaque ? (row[x] | 0xFF000000u) : row[x];
    }
    // The canvas's scale goes with the pixels, so the image has the canvas's size in points.
    return Image::fromPixels(w, h, std::move(pixels), scale_);
}

bool Canvas::writePNG(const std::string& path) const {
    if (!surface_) return false;
    flushSurface();
    // Straight from the surface: no copy of the bitmap on the way.
    const int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
    const int stride = cairo_image_surface_get_stride(surface_);
    const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface_));
    // An alpha surface is also written as opaque when ImageCodec::isOpaque accepts it. Strides go
    // to the codec in pixels, not bytes.
    const bool opaque = cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24 ||
                        ImageCodec::isOpaque(w, h, data, size_t(stride) / 4);
    const std::string* bytes = ImageCodec::encodePNGScratch(w, h, data, size_t(stride) / 4, opaque);
    // A null result from the encoder means nothing is written and false is returned.
    return bytes && ImageCodec::writeFile(path, *bytes);
}

Color Canvas::pixelAt(int x, int y) const {
    if (!surface_) return Color::clearColor();
    flushSurface();
    int w = cairo_image_surface_get_width(surface_), h = cairo_image_surface_get_height(surface_);
    // Coordinates are in pixels; any point outside the surface gives the clear colour.
    if (x < 0 || y < 0 || x >= w || y >= h) return Color::clearColor();
    const unsigned char* data = cairo_image_surface_get_data(surface_);
    uint32_t p = reinterpret_cast<const uint32_t*>(data + size_t(y) * cairo_image_surface_get_stride(surface_))[x];
    if (cairo_image_surface_get_format(surface_) == CAIRO_FORMAT_RGB24) p |= 0xFF000000u;
    // The pixel is wrapped in a 1 × 1 image so that Image's own conversion of the stored pixel
    // produces the Color.
    auto image = Image::fromPixels(1, 1, {p});
    return image->pixelAt(0, 0);
}

Color Canvas::colorAt(Point p) const {
    // Points become pixels by multiplying by the scale and taking the floor: at scale 2, point
    // (1.3, 0.6) reads pixel (2, 1).
    return pixelAt(int(std::floor(p.x * scale_)), int(std::floor(p.y * scale_)));
}

} // namespace gfx
