#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace gfx {

// The PNG encoder of snapshots and images. Premultiplied ARGB rows, `stride`
// pixels apart, become straight RGB (opaque) or RGBA. The image is cut into
// fixed strips of rows compressed side by side at zlib's fastest level, each
// primed with the rows before it, so the bytes depend only on the pixels:
// never on how many threads took part. Internal to platform/graphics.
class PNGWriter {
public:
    // `out` is cleared first and keeps its capacity. False (out empty) on bad input.
    static bool encode(int width, int height, const uint32_t* pixels, size_t stride, bool opaque, std::string& out);
};

} // namespace gfx
