#pragma once

namespace ext {

// A font size adjusted to the main screen's height: 480 points −3, 568 −2,
// 736 +2, any other height unchanged.
double customUIFontSize(double size);

} // namespace ext
