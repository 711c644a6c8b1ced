#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Types.h"

namespace gfx {
class Canvas;
}

namespace ui {

// A path of lines, arcs and curves, kept as elements so it can be replayed
// into a canvas or flattened (partial strokes of shape layers).
// Corners of a rectangle, combined as bits.
enum RectCorner : unsigned {
    RectCornerTopLeft = 1 << 0,
    RectCornerTopRight = 1 << 1,
    RectCornerBottomLeft = 1 << 2,
    RectCornerBottomRight = 1 << 3,
    RectCornerAllCorners = 0xF,
};

class BezierPath {
public:
    static BezierPath bezierPathWithRect(const Rect& r);
    static BezierPath bezierPathWithRoundedRect(const Rect& r, double cornerRadius);
    // Only the given corners rounded; the radii are clamped to half the sides.
    static BezierPath bezierPathWithRoundedRect(const Rect& r, unsigned corners, Size cornerRadii);
    static BezierPath bezierPathWithOvalInRect(const Rect& r);
    // Angles in radians from the +x axis; clockwise as seen on screen.
    static BezierPath bezierPathWithArcCenter(Point center, double radius, double startAngle,
                                              double endAngle, bool clockwise);

    void moveToPoint(Point p);
    void addLineToPoint(Point p);
    void addArcWithCenter(Point center, double radius, double startAngle, double endAngle, bool clockwise);
    void addCurveToPoint(Point end, Point control1, Point control2);
    void addQuadCurveToPoint(Point end, Point control);
    void closePath();
    void appendPath(const BezierPath& other);
    void removeAllPoints() { elements_.clear(); }

    bool isEmpty() const { return elements_.empty(); }
    double lineWidth() const { return lineWidth_; }
    void setLineWidth(double w) { lineWidth_ = w; }
    // Bounding box of the flattened path.
    Rect bounds() const;
    // Whether the point is inside the filled path (non-zero rule).
    bool containsPoint(Point p) const;

    // Adds the path to the canvas's current path.
    void addTo(gfx::Canvas& canvas) const;

    // Polylines, one per sub-path; arcs and curves cut into short segments.
    struct Polyline {
        std::vector<Point> points;
        bool closed = false;
    };
    std::vector<Polyline> flatten() const;
    double length() const;

private:
    enum class Kind { Move, Line, Arc, Curve, Close };
    struct Element {
        Kind kind;
        Point p;        // end point, or arc centre
        Point c1, c2;   // curve controls
        double radius = 0, start = 0, end = 0;
        bool clockwise = true;
    };
    std::vector<Element> elements_;
    double lineWidth_ = 1;
};

} // namespace ui
