#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/graphics/Image.h"

namespace gfx {

// Pictures whose whole bitmap would pass this are refused where it would
// have to be held at once.
constexpr size_t kMaxDecodedPixels = 64u * 1000 * 1000;

// A picture file whose size (and a JPEG's EXIF orientation) comes from its
// header and whose bitmap is decoded at first use, so showing a picker's list
// or picking costs its bytes, not its bitmap. Null when it is neither PNG nor JPEG.
ImagePtr imageFromFileLazily(const std::string& path);
// The same for bytes in hand, at the given scale; a body broken past a sound
// header shows transparent, so give it bytes known to decode whole.
ImagePtr imageDecodedLazily(std::string bytes, double scale = 1.0);
// A picture file checked whole: a non-interlaced PNG read to its end without
// its bitmap (decodesWhole) and decoded at first use, anything else decoded
// now. Null when it is no picture or is not whole.
ImagePtr imageFromFileCheckedWhole(const std::string& path);

// A bitmap of `width` x `height` pixels that `make` gives (premultiplied
// ARGB, row after row) when first drawn or read, on whichever thread asks;
// one of another size shows transparent.
ImagePtr imageMadeLazily(int width, int height, std::function<std::vector<uint32_t>()> make, double scale = 1.0);

// Whether Image::decode would take the bytes, checked to their end at the
// least cost, without making the bitmap: a JPEG at 1/8 of its size (every
// block is still read), a non-interlaced PNG row by row.
bool decodesWhole(const std::string& bytes);

// PNG or JPEG bytes for a view of `width` x `height` pixels: a JPEG through
// the decoder's own scaling, as small as still covers that size (EXIF
// orientation applied to the sides), at a scale that keeps its size in
// points. Checked whole now; a JPEG's pixels are made `now` too (for a
// picture a display draws at once) or else when first used. Null when the
// bytes do not decode whole.
ImagePtr decodedToCover(const std::string& bytes, int width, int height, bool now);

// A picture file's centre square upright at `side` pixels (scale 1, smaller
// for a smaller picture), its pixels made now, for a worker thread: a JPEG
// through the decoder's own scaling, a PNG row by row, in bounded memory
// whatever the picture's size. Null when the file does not decode whole, or
// when it could only be decoded whole and that passes kMaxDecodedPixels.
ImagePtr thumbnailFromFile(const std::string& path, int side);

// The centre square of the upright picture scaled to at most `side` pixels
// a side (scale 1), as a crop editor hands it back. Its pixels are made at
// first use, on whichever thread asks.
ImagePtr centreSquareScaled(const ImagePtr& image, int side);
// The same from a picture file: a non-interlaced PNG is read row by row in
// bounded memory whatever its size; any other needs its whole bitmap, and
// one past kMaxDecodedPixels is refused (null) from its header, without
// decoding it. Null too for a file that is neither PNG nor JPEG.
ImagePtr centreSquareScaledFromFile(const std::string& path, int side);

} // namespace gfx
