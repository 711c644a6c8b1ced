/*
 * Gives GoogleTest readable printers for gfx Rect, Point and Size, which it finds by
 * argument-dependent lookup because they sit in namespace gfx. expectNear compares a rectangle
 * field by field within a tolerance, reporting each field that fails.
 */
#pragma once

#include <ostream>

#include <gtest/gtest.h>

#include "platform/graphics/Geometry.h"

namespace gfx {
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.width() << ", " << r.height() << ")";
}
inline void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << "(" << s.width << " x " << s.height << ")"; }
} // namespace gfx

inline void expectNear(const gfx::Rect& actual, const gfx::Rect& expected, double eps = 1e-9) {
    EXPECT_NEAR(actual.x(), expected.x(), eps);
    EXPECT_NEAR(actual.y(), expected.y(), eps);
    EXPECT_NEAR(actual.width(), expected.width(), eps);
    EXPECT_NEAR(actual.height(), expected.height(), eps);
}
