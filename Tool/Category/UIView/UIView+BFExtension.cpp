/*
 * Reads and sets single parts of a view's frame or centre, and sums frame origins up the superview
 * chain to place a view relative to the top of its hierarchy. Each frame setter reads the current
 * frame once and writes a whole new one through setFrameParts, so the parts it does not name keep
 * their values. The screen positions add up the same part of every view in the chain, and the
 * scroll-aware variants also take off each scroll view's bounds origin. findFirstResponder walks
 * the subviews depth first.
 */
#include "Tool/Category/UIView/UIView+BFExtension.h"

namespace ext {

namespace {
void setFrameParts(ui::View& view, double x, double y, double w, double h) { view.setFrame(ui::Rect(x, y, w, h)); }

// Adds part(v) for the view itself and for each superview until one is null: a view at x 10 inside
// a superview at x 20 under a root at x 0 gives 30.
template <class Part>
double sumUp(const ui::View& view, Part part) {
    double total = 0;
    for (auto v = view.self(); v; v = v->superview()) total += part(*v);
    return total;
}
} // namespace

double left(const ui::View& view) { return view.frame().x(); }
void setLeft(ui::View& view, double x) {
    auto f = view.frame();
    setFrameParts(view, x, f.y(), f.width(), f.height());
}
double top(const ui::View& view) { return view.frame().y(); }
void setTop(ui::View& view, double y) {
    auto f = view.frame();
    setFrameParts(view, f.x(), y, f.width(), f.height());
}
double right(const ui::View& view) { return view.frame().x() + view.frame().width(); }
void setRight(ui::View& view, double right) {
    auto f = view.frame();
    // Keeps the width: with width 50, right 200 puts x at 150.
    setFrameParts(view, right - f.width(), f.y(), f.width(), f.height());
}
double bottom(const ui::View& view) { return view.frame().y() + view.frame().height(); }
void setBottom(ui::View& view, double bottom) {
    auto f = view.frame();
    setFrameParts(view, f.x(), bottom - f.height(), f.width(), f.height());
}
double centerX(const ui::View& view) { return view.center().x; }
void setCenterX(ui::View& view, double x) { view.setCenter({x, view.center().y}); }
double centerY(const ui::View& view) { return view.center().y; }
void setCenterY(ui::View& view, double y) { view.setCenter({view.center().x, y}); }
double width(const ui::View& view) { return view.frame().width(); }
void setWidth(ui::View& view, double width) {
    auto f = view.frame();
    setFrameParts(view, f.x(), f.y(), width, f.height());
}
double height(const ui::View& view) { return view.frame().height(); }
void setHeight(ui::View& view, double height) {
    auto f = view.frame();
    setFrameParts(view, f.x(), f.y(), f.width(), height);
}
ui::Point origin(const ui::View& view) { return view.frame().origin; }
void setOrigin(ui::View& view, ui::Point origin) { view.setFrame(ui::Rect(origin, view.frame().size)); }
ui::Size size(const ui::View& view) { return view.frame().size; }
void setSize(ui::View& view, ui::Size size) { view.setFrame(ui::Rect(view.frame().origin, size)); }

double ttScreenX(const ui::View& view) {
    return sumUp(view, [](const ui::View& v) { return left(v); });
}
double ttScreenY(const ui::View& view) {
    return sumUp(view, [](const ui::View& v) { return top(v); });
}
double screenViewX(const ui::View& view) {
    // A scroll view's bounds origin is taken off: a child at left 120 inside a scroll view at left
    // 0 with bounds x 100 gives 20.
    return sumUp(view, [](const ui::View& v) { return left(v) - (v.isScrollView() ? v.bounds().x() : 0); });
}
double screenViewY(const ui::View& view) {
    return sumUp(view, [](const ui::View& v) { return top(v) - (v.isScrollView() ? v.bounds().y() : 0); });
}
ui::Rect screenFrame(const ui::View& view) {
    // Width and height come unchanged from the view's own frame.
    return ui::Rect(screenViewX(view), screenViewY(view), width(view), height(view));
}

// Returns at the first hit, checking the view before its subviews and each subview's whole subtree
// before the next subview.
ui::ViewPtr findFirstResponder(ui::View& view) {
    if (view.isFirstResponder()) return view.self();
    for (auto& sub : view.subviews())
        if (auto found = findFirstResponder(*sub)) return found;
    return nullptr;
}

} // namespace ext
