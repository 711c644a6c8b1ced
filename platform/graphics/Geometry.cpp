/*
 * Rectangle, inset and affine-transform arithmetic in points. Rect methods read their bounds
 * through minX/maxX/minY/maxY, so a rectangle with a negative width or height still behaves as the
 * area it covers. AffineTransform composes with concat, where this transform acts first and t
 * second, and the translated/scaled/rotated helpers put the new step in front of the existing
 * transform. apply maps points, sizes and rectangles.
 */
#include "platform/graphics/Geometry.h"

#include <algorithm>
#include <cmath>

namespace gfx {

// Bounds use min/max so negative sizes still work: Rect(10, 0, -4, 2) spans x 6..10, so minX is 6
// and maxX is 10.
double Rect::minX() const { return std::min(origin.x, origin.x + size.width); }
double Rect::minY() const { return std::min(origin.y, origin.y + size.height); }
double Rect::maxX() const { return std::max(origin.x, origin.x + size.width); }
double Rect::maxY() const { return std::max(origin.y, origin.y + size.height); }
// The midpoint is not standardized, yet it gives the same centre either way: origin 10 with width
// -4 gives 8, the same as 6 + 4/2.
double Rect::midX() const { return origin.x + size.width / 2; }
double Rect::midY() const { return origin.y + size.height / 2; }

// The test is half-open: the min edges are inside and the max edges are outside, so a point on the
// right or bottom edge is not contained.
bool Rect::contains(Point p) const {
    return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
}

bool Rect::intersects(const Rect& r) const { return !intersection(r).isEmpty(); }

// Example: (0,0,10,10) with (5,5,10,10) gives (5,5,5,5). Rectangles that only touch have x1 == x0
// and give the all-zero Rect().
Rect Rect::intersection(const Rect& r) const {
    double x0 = std::max(minX(), r.minX()), y0 = std::max(minY(), r.minY());
    double x1 = std::min(maxX(), r.maxX()), y1 = std::min(maxY(), r.maxY());
    if (x1 <= x0 || y1 <= y0) return Rect();
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// An empty operand is ignored even though it has an origin, so joining with Rect() does not
// stretch the result to include 0,0.
Rect Rect::unionWith(const Rect& r) const {
    if (isEmpty()) return r.standardized();
    if (r.isEmpty()) return standardized();
    double x0 = std::min(minX(), r.minX()), y0 = std::min(minY(), r.minY());
    double x1 = std::max(maxX(), r.maxX()), y1 = std::max(maxY(), r.maxY());
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Standardizes first, then moves each edge inward by dx and dy. A negative inset grows the
// rectangle, and an inset over half the size leaves a negative, empty size.
Rect Rect::insetBy(double dx, double dy) const {
    Rect s = standardized();
    return Rect(s.origin.x + dx, s.origin.y + dy, s.size.width - 2 * dx, s.size.height - 2 * dy);
}

Rect Rect::offsetBy(double dx, double dy) const { return Rect(origin.x + dx, origin.y + dy, size.width, size.height); }

Rect Rect::standardized() const { return Rect(minX(), minY(), maxX() - minX(), maxY() - minY()); }

// Unlike insetBy, this uses origin and size as stored, without standardizing.
Rect insetRect(const Rect& r, const EdgeInsets& in) {
    return Rect(r.origin.x + in.left, r.origin.y + in.top, r.size.width - in.left - in.right,
                r.size.height - in.top - in.bottom);
}

AffineTransform AffineTransform::translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
AffineTransform AffineTransform::scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
// With y pointing down, a positive angle turns clockwise on screen: at 90 degrees, (1,0) maps to
// (0,1).
AffineTransform AffineTransform::rotation(double r) {
    double c = std::cos(r), s = std::sin(r);
    return {c, s, -s, c, 0, 0};
}

// Substituting this transform's x', y' into t gives these coefficients. For example, x'' = t.a x'
// + t.c y' + t.tx, so the new a is a*t.a + b*t.c.
AffineTransform AffineTransform::concat(const AffineTransform& t) const {
    return {a * t.a + b * t.c,         a * t.b + b * t.d,         c * t.a + d * t.c,
            c * t.b + d * t.d,         tx * t.a + ty * t.c + t.tx, tx * t.b + ty * t.d + t.ty};
}

// The platform's "translate/scale/rotate" prepend the new step (it acts first).
AffineTransform AffineTransform::translated(double x, double y) const { return translation(x, y).concat(*this); }
AffineTransform AffineTransform::scaled(double sx, double sy) const { return scaling(sx, sy).concat(*this); }
AffineTransform AffineTransform::rotated(double r) const { return rotation(r).concat(*this); }

// A singular matrix (det 0) is returned unchanged. Otherwise, for example, translation(3,5)
// inverts to translation(-3,-5), and scaling(2,4) inverts to scaling(0.5,0.25).
AffineTransform AffineTransform::inverted() const {
    double det = a * d - b * c;
    if (det == 0) return *this;
    return {d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det};
}

bool AffineTransform::isIdentity() const { return *this == AffineTransform(); }

Point AffineTransform::apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
Size AffineTransform::apply(Size s) const { return {a * s.width + c * s.height, b * s.width + d * s.height}; }

// All four corners are mapped, because rotation or skew can move any of them to an extreme. A 90
// degree rotation of (0,0,2,1) sends the corners to x -1..0 and y 0..2, giving (-1,0,1,2).
Rect AffineTransform::apply(const Rect& r) const {
    Point p[4] = {apply(Point{r.minX(), r.minY()}), apply(Point{r.maxX(), r.minY()}),
                  apply(Point{r.minX(), r.maxY()}), apply(Point{r.maxX(), r.maxY()})};
    double x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (auto& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

} // namespace gfx
