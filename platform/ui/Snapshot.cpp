/*
 * Draws a view tree onto a canvas by recursion. drawView places each view by its center, transform
 * and bounds origin. drawBox paints a layer's shadow, background, clipped content and border,
 * inside an alpha group when the layer's opacity is below 1, and drawLayer does the same for
 * standalone layers. paintedIn estimates where a view paints, so a view outside the canvas clip
 * can skip its own drawing. renderToCanvas sizes a canvas to the view, and the snapshot functions
 * turn that canvas into an image or a PNG file.
 */
#include "platform/ui/Snapshot.h"

#include <algorithm>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Screen.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

// Clips to the layer's mask: a shape layer's path, any other layer's frame.
void clipToMask(const Layer& layer, gfx::Canvas& canvas) {
    const auto& mask = layer.mask();
    if (!mask) return;
    const Rect f = mask->frame();
    // Any mask that is not a shape layer clips to its frame.
    auto shape = std::dynamic_pointer_cast<ShapeLayer>(mask);
    if (!shape) {
        canvas.clipToRect(f);
        return;
    }
    // The path is in the mask's own coordinates, so it is moved by the frame origin and moved back
    // after clipping; the clip stays while later drawing is not shifted.
    canvas.translate(f.x(), f.y());
    canvas.beginPath();
    shape->path().addTo(canvas);
    canvas.clipToPath();
    canvas.translate(-f.x(), -f.y());
}

// What views and standalone layers share: shadow, background, clip,
// content, border, all inside one alpha group.
template <class Content>
void drawBox(const Layer& layer, const Rect& bounds, gfx::Canvas& canvas, Content&& content) {
    double alpha = layer.opacity();
    // Below full opacity the whole box is drawn into a group and blended once, so overlapping
    // children don't show through each other.
    bool group = alpha < 1;
    if (group) canvas.beginLayer();
    // Scopes the mask clip. It is restored before endLayer so save and restore stay paired inside
    // the group.
    canvas.save();
    clipToMask(layer, canvas);
    double radius = layer.cornerRadius();
    auto bg = layer.backgroundColor();
    // A shadow needs a visible background. It reuses the corner radius, and its alpha is the
    // colour's alpha times shadowOpacity, e.g. 0.5 × 0.4 = 0.2.
    if (layer.shadowOpacity() > 0 && bg && !bg->isClear()) {
        Rect s = bounds.offsetBy(layer.shadowOffset().width, layer.shadowOffset().height);
        Color c = layer.shadowColor();
        canvas.fillRoundedRect(s, radius, c.withAlpha(c.alpha() * layer.shadowOpacity()));
    }
    if (bg && !bg->isClear()) {
        if (radius > 0)
            canvas.fillRoundedRect(bounds, radius, *bg);
        else
            canvas.fillRect(bounds, *bg);
    }
    // Nested save so the masksToBounds clip covers only the content; the border, drawn after the
    // restore, is not clipped.
    canvas.save();
    if (layer.masksToBounds()) {
        if (radius > 0)
            canvas.clipToRoundedRect(bounds, radius);
        else
            canvas.clipToRect(bounds);
    }
    content();
    canvas.restore();
    double bw = layer.borderWidth();
    if (bw > 0 && !layer.borderColor().isClear()) {
        // Inset by half the width so the stroke stays inside the bounds; the radius shrinks to
        // match, e.g. radius 8 and width 2 give 7, never below 0.
        Rect r = bounds.insetBy(bw / 2, bw / 2);
        if (radius > 0)
            canvas.strokeRoundedRect(r, std::max(0.0, radius - bw / 2), layer.borderColor(), bw);
        else
            canvas.strokeRect(r, layer.borderColor(), bw);
    }
    canvas.restore();
    if (group) canvas.endLayer(alpha);
}

void drawLayer(const Layer& layer, gfx::Canvas& canvas) {
    if (layer.isHidden() || layer.opacity() <= 0) return;
    Rect f = layer.frame();
    canvas.save();
    // Moves to the frame origin so the layer draws in its own coordinates.
    canvas.translate(f.x(), f.y());
    drawBox(layer, layer.bounds(), canvas, [&] {
        layer.drawInContext(canvas);
        for (auto& s : layer.sublayers()) drawLayer(*s, canvas);
    });
    canvas.restore();
}

void drawView(View& view, gfx::Canvas& canvas, bool ownTransform) {
    if (view.isHidden() || view.alpha() <= 0) return;
    canvas.save();
    Rect b = view.bounds();
    // Moving to the center, applying the transform and then moving back by half the size makes the
    // transform pivot on the view's center. The root view skips this so its bounds sit at the
    // canvas origin.
    if (ownTransform) {
        Point c = view.center();
        canvas.translate(c.x, c.y);
        canvas.concat(view.transform());
        canvas.translate(-b.width() / 2, -b.height() / 2);
    }
    // A shifted bounds origin (a scroll offset) moves the content the other way.
    canvas.translate(-b.x(), -b.y());
    // Only what reaches the clip is drawn: a window redraws a few places.
    const bool shows = paintedIn(view).intersects(canvas.clipBounds());
    // A view outside the clip that masks to its bounds cannot show any subview, so nothing is
    // drawn. Without masking, its subviews may still reach the clip and are visited.
    if (!shows && view.layer()->masksToBounds()) {
        canvas.restore();
        return;
    }
    drawBox(*view.layer(), b, canvas, [&] {
        if (shows) {
            view.drawRect(canvas, b);
            for (auto& l : view.layer()->sublayers()) drawLayer(*l, canvas);
        }
        auto children = view.subviews();
        for (auto& c : children) drawView(*c, canvas, true);
    });
    canvas.restore();
}

} // namespace

Rect paintedIn(const View& view) {
    const Layer& layer = *view.layer();
    const Rect b = view.bounds();
    Rect r = b;
    // Bounds (0,0,100,40) with shadow offset (0,3) give (0,0,100,43); the final inset of -1 makes
    // it (-1,-1,102,45).
    if (layer.shadowOpacity() > 0) r = r.unionWith(b.offsetBy(layer.shadowOffset().width, layer.shadowOffset().height));
    for (auto& l : layer.sublayers())
        if (!l->isHidden()) r = r.unionWith(l->frame().offsetBy(b.x(), b.y()));
    return r.insetBy(-1, -1);
}

void renderView(const ViewPtr& view, gfx::Canvas& canvas) {
    if (!view) return;
    view->layoutIfNeeded();
    drawView(*view, canvas, false);
}

std::unique_ptr<gfx::Canvas> renderToCanvas(const ViewPtr& view, double scale) {
    if (!view) return nullptr;
    view->layoutIfNeeded();
    Size size = view->bounds().size;
    // An empty view gives no canvas, so snapshotImage returns null and snapshot returns false.
    if (size.width <= 0 || size.height <= 0) return nullptr;
    if (scale <= 0) scale = gfx::Screen::main()->scale();
    auto canvas = std::make_unique<gfx::Canvas>(size, scale);
    renderView(view, *canvas);
    return canvas;
}

gfx::ImagePtr snapshotImage(const ViewPtr& view, double scale) {
    auto canvas = renderToCanvas(view, scale);
    return canvas ? canvas->makeImage() : nullptr;
}

bool snapshot(const ViewPtr& view, const std::string& path, double scale) {
    auto canvas = renderToCanvas(view, scale);
    return canvas && canvas->writePNG(path);
}

} // namespace ui
