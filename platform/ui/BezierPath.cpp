/*
 * Records path segments as a list of elements and interprets them in two ways. addTo replays them
 * into a canvas as moves, lines, arcs and cubic curves. flatten samples arcs and curves into
 * polylines, one per sub-path. The factories build rectangles, rounded rectangles, ovals and arcs
 * from the same element calls. length, bounds and containsPoint work on the flattened polylines,
 * so they are approximations and redo the flattening on every call; addQuadCurveToPoint also
 * flattens the whole path to find its current point.
 */
#include "platform/ui/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/graphics/Canvas.h"

namespace ui {

namespace {
constexpr double kPi = 3.14159265358979323846;
// Fixed number of samples per cubic curve in flatten, whatever the curve's size.
constexpr int kCurveSteps = 24;
} // namespace

BezierPath BezierPath::bezierPathWithRect(const Rect& r) {
    BezierPath p;
    p.moveToPoint({r.minX(), r.minY()});
    p.addLineToPoint({r.maxX(), r.minY()});
    p.addLineToPoint({r.maxX(), r.maxY()});
    p.addLineToPoint({r.minX(), r.maxY()});
    p.closePath();
    return p;
}

BezierPath BezierPath::bezierPathWithRoundedRect(const Rect& r, double radius) {
    // A radius that clamps to zero gives a sharp rectangle; e.g. a negative radius, or any radius
    // on a rect of zero width.
    if (std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2) == 0) return bezierPathWithRect(r);
    return bezierPathWithRoundedRect(r, RectCornerAllCorners, {radius, radius});
}

BezierPath BezierPath::bezierPathWithRoundedRect(const Rect& r, unsigned corners, Size cornerRadii) {
    // Corners are drawn as circle arcs, as the platform does for unequal radii.
    double radius = std::clamp(std::max(cornerRadii.width, cornerRadii.height), 0.0, std::min(r.width(), r.height()) / 2);
    // Unselected corners get radius 0, so their arc is skipped below and the two edges meet at the
    // sharp corner.
    auto round = [&](RectCorner c) { return (corners & c) ? radius : 0.0; };
    BezierPath p;
    double tl = round(RectCornerTopLeft), tr = round(RectCornerTopRight);
    double br = round(RectCornerBottomRight), bl = round(RectCornerBottomLeft);
    // Starts just after the top-left rounding and runs clockwise on screen: top edge, right,
    // bottom, left. Each arc sweeps a quarter turn between the edges it joins.
    p.moveToPoint({r.minX() + tl, r.minY()});
    p.addLineToPoint({r.maxX() - tr, r.minY()});
    if (tr > 0) p.addArcWithCenter({r.maxX() - tr, r.minY() + tr}, tr, -kPi / 2, 0, true);
    p.addLineToPoint({r.maxX(), r.maxY() - br});
    if (br > 0) p.addArcWithCenter({r.maxX() - br, r.maxY() - br}, br, 0, kPi / 2, true);
    p.addLineToPoint({r.minX() + bl, r.maxY()});
    if (bl > 0) p.addArcWithCenter({r.minX() + bl, r.maxY() - bl}, bl, kPi / 2, kPi, true);
    p.addLineToPoint({r.minX(), r.minY() + tl});
    if (tl > 0) p.addArcWithCenter({r.minX() + tl, r.minY() + tl}, tl, kPi, 3 * kPi / 2, true);
    p.closePath();
    return p;
}

BezierPath BezierPath::bezierPathWithOvalInRect(const Rect& r) {
    // An ellipse as a circle arc stretched by cubic curves (four quarters).
    BezierPath p;
    const double k = 0.5522847498;
    double cx = r.midX(), cy = r.midY(), rx = r.width() / 2, ry = r.height() / 2;
    // Starts at the rightmost point. Each curve covers one quarter, its controls lying on the
    // tangents at a fraction k of the matching radius.
    p.moveToPoint({cx + rx, cy});
    p.addCurveToPoint({cx, cy + ry}, {cx + rx, cy + k * ry}, {cx + k * rx, cy + ry});
    p.addCurveToPoint({cx - rx, cy}, {cx - k * rx, cy + ry}, {cx - rx, cy + k * ry});
    p.addCurveToPoint({cx, cy - ry}, {cx - rx, cy - k * ry}, {cx - k * rx, cy - ry});
    p.addCurveToPoint({cx + rx, cy}, {cx + k * rx, cy - ry}, {cx + rx, cy - k * ry});
    p.closePath();
    return p;
}

BezierPath BezierPath::bezierPathWithArcCenter(Point center, double radius, double startAngle, double endAngle,
                                               bool clockwise) {
    BezierPath p;
    p.addArcWithCenter(center, radius, startAngle, endAngle, clockwise);
    return p;
}

void BezierPath::moveToPoint(Point p) { elements_.push_back({Kind::Move, p, {}, {}}); }
void BezierPath::addLineToPoint(Point p) { elements_.push_back({Kind::Line, p, {}, {}}); }

void BezierPath::addArcWithCenter(Point center, double radius, double startAngle, double endAngle,
                                  bool clockwise) {
    // Arcs keep their centre in p; radius, angles and direction go in the extra fields.
    Element e{Kind::Arc, center, {}, {}};
    e.radius = radius;
    e.start = startAngle;
    e.end = endAngle;
    e.clockwise = clockwise;
    elements_.push_back(e);
}

void BezierPath::addCurveToPoint(Point end, Point control1, Point control2) {
    elements_.push_back({Kind::Curve, end, control1, control2});
}

void BezierPath::addQuadCurveToPoint(Point end, Point control) {
    // Elevated to a cubic from the current point.
    Point start = end;
    // The current point is the last flattened point of the path. On an empty path the start falls
    // back to the end point itself.
    auto lines = flatten();
    if (!lines.empty() && !lines.back().points.empty()) start = lines.back().points.back();
    // Degree elevation: each cubic control lies two-thirds of the way from an endpoint toward the
    // quadratic control. For example, start (0,0) with control (3,0) gives c1 (2,0).
    Point c1{start.x + 2.0 / 3 * (control.x - start.x), start.y + 2.0 / 3 * (control.y - start.y)};
    Point c2{end.x + 2.0 / 3 * (control.x - end.x), end.y + 2.0 / 3 * (control.y - end.y)};
    addCurveToPoint(end, c1, c2);
}

void BezierPath::closePath() { elements_.push_back({Kind::Close, {}, {}, {}}); }

void BezierPath::appendPath(const BezierPath& other) {
    elements_.insert(elements_.end(), other.elements_.begin(), other.elements_.end());
}

void BezierPath::addTo(gfx::Canvas& canvas) const {
    for (auto& e : elements_) {
        switch (e.kind) {
        case Kind::Move: canvas.moveTo(e.p); break;
        case Kind::Line: canvas.lineTo(e.p); break;
        case Kind::Arc: canvas.addArc(e.p, e.radius, e.start, e.end, e.clockwise); break;
        case Kind::Curve: canvas.addCurveTo(e.c1, e.c2, e.p); break;
        case Kind::Close: canvas.closePath(); break;
        }
    }
}

namespace {
// Sweep of an arc from start to end in the given direction, in (0, 2π].
double sweep(double start, double end, bool clockwise) {
    // Clockwise measures end minus start, otherwise the reverse. For example, start 0 and end π/2
    // sweep π/2 clockwise but 3π/2 counter-clockwise.
    double d = clockwise ? end - start : start - end;
    // A request of a full turn or more draws a whole circle rather than wrapping down to the
    // remainder.
    if (std::fabs(d) >= 2 * kPi) return 2 * kPi;
    d = std::fmod(d, 2 * kPi);
    if (d < 0) d += 2 * kPi;
    return d;
}
} // namespace

std::vector<BezierPath::Polyline> BezierPath::flatten() const {
    std::vector<Polyline> out;
    auto current = [&]() -> Polyline& {
        // A line or curve after a close, or with no prior move, opens a fresh polyline instead of
        // extending the closed one.
        if (out.empty() || out.back().closed) out.push_back({});
        return out.back();
    };
    for (auto& e : elements_) {
        switch (e.kind) {
        // Every move starts a new sub-path seeded with its point.
        case Kind::Move: out.push_back({{e.p}, false}); break;
        case Kind::Line: current().points.push_back(e.p); break;
        case Kind::Arc: {
            double sw = sweep(e.start, e.end, e.clockwise);
            // About one segment per π/32 of sweep, at least two. A quarter circle gets 16
            // segments, so 17 points.
            int steps = std::max(2, int(std::ceil(sw / (kPi / 32))));
            auto& line = current();
            // The arc's own start point is added, so the polyline runs straight from the previous
            // point to where the arc begins.
            for (int i = 0; i <= steps; ++i) {
                // Clockwise advances the angle positively, which on a y-down screen turns
                // clockwise.
                double a = e.start + (e.clockwise ? 1 : -1) * sw * i / steps;
                line.points.push_back({e.p.x + e.radius * std::cos(a), e.p.y + e.radius * std::sin(a)});
            }
            break;
        }
        case Kind::Curve: {
            auto& line = current();
            // The curve starts from the polyline's last point, or at its own end point in an empty
            // polyline. Sampling starts at i = 1 so that start point is not repeated.
            Point p0 = line.points.empty() ? e.p : line.points.back();
            for (int i = 1; i <= kCurveSteps; ++i) {
                double t = double(i) / kCurveSteps, u = 1 - t;
                line.points.push_back({u * u * u * p0.x + 3 * u * u * t * e.c1.x + 3 * u * t * t * e.c2.x + t * t * t * e.p.x,
                                       u * u * u * p0.y + 3 * u * u * t * e.c1.y + 3 * u * t * t * e.c2.y + t * t * t * e.p.y});
            }
            break;
        }
        case Kind::Close:
            // Close only marks the last sub-path; no closing point is added, so consumers join
            // last to first themselves.
            if (!out.empty()) out.back().closed = true;
            break;
        }
    }
    return out;
}

double BezierPath::length() const {
    double total = 0;
    for (auto& line : flatten()) {
        auto pts = line.points;
        // Closed sub-paths also count the closing segment back to the first point.
        if (line.closed && !pts.empty()) pts.push_back(pts.front());
        for (size_t i = 1; i < pts.size(); ++i)
            total += std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
    }
    return total;
}

Rect BezierPath::bounds() const {
    // The bounds start inverted so the first point sets every edge; a path with no points gives an
    // empty Rect.
    double minX = std::numeric_limits<double>::max(), minY = minX, maxX = -minX, maxY = -minX;
    bool any = false;
    for (auto& line : flatten())
        for (auto& p : line.points) {
            any = true;
            minX = std::min(minX, p.x), minY = std::min(minY, p.y);
            maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
        }
    return any ? Rect(minX, minY, maxX - minX, maxY - minY) : Rect();
}

bool BezierPath::containsPoint(Point p) const {
    int winding = 0;
    for (auto& line : flatten()) {
        auto& pts = line.points;
        for (size_t i = 0; i < pts.size(); ++i) {
            // Every polyline is wrapped last-to-first here, so open sub-paths are filled as if
            // closed.
            Point a = pts[i], b = pts[(i + 1) % pts.size()];
            // Non-zero winding. An edge whose y increases past the point adds one when (b−a)×(p−a)
            // is positive; one whose y decreases subtracts one when it is negative. The half-open
            // test a.y ≤ p.y < b.y counts a shared vertex only once.
            if (a.y <= p.y) {
                if (b.y > p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) > 0) ++winding;
            } else if (b.y <= p.y && (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y) < 0) {
                --winding;
            }
        }
    }
    return winding != 0;
}

} // namespace ui
