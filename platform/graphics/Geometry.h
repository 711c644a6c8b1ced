#pragma once

#include <cstddef>

namespace gfx {

// Lengths are in points (doubles), origin at the top left, y down.
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const;
    double minY() const;
    double maxX() const;
    double maxY() const;
    double midX() const;
    double midY() const;

    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    bool contains(Point p) const;
    bool intersects(const Rect& r) const;
    // Empty rectangle (all zero) when the two do not overlap.
    Rect intersection(const Rect& r) const;
    Rect unionWith(const Rect& r) const;
    Rect insetBy(double dx, double dy) const;
    Rect offsetBy(double dx, double dy) const;
    // A copy with non-negative width and height.
    Rect standardized() const;

    bool operator==(const Rect&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
    bool isZero() const { return top == 0 && left == 0 && bottom == 0 && right == 0; }
};

Rect insetRect(const Rect& r, const EdgeInsets& insets);

// x' = a x + c y + tx, y' = b x + d y + ty.
struct AffineTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(double tx, double ty);
    static AffineTransform scaling(double sx, double sy);
    static AffineTransform rotation(double radians);

    // `then`: this transform applied first, then t.
    AffineTransform concat(const AffineTransform& t) const;
    AffineTransform translated(double tx, double ty) const;
    AffineTransform scaled(double sx, double sy) const;
    AffineTransform rotated(double radians) const;
    AffineTransform inverted() const;
    bool isIdentity() const;

    Point apply(Point p) const;
    Size apply(Size s) const;
    // Bounding box of the transformed rectangle.
    Rect apply(const Rect& r) const;

    bool operator==(const AffineTransform&) const = default;
};

} // namespace gfx
