#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

namespace testpng {

// A PNG of `side` by `side` pixels, one bit a pixel: black on the left half,
// white on the right; deflated row by row, so neither it nor its bytes ever
// exist whole in memory as a bitmap.
inline std::string halvesPNG(uint32_t side) {
    auto be32 = [](std::string& s, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char((v >> shift) & 0xFF));
    };
    auto chunk = [&](std::string& png, const char* type, const std::string& data) {
        be32(png, uint32_t(data.size()));
        std::string body = std::string(type, 4) + data;
        png += body;
        be32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
    };
    std::string png("\x89PNG\r\n\x1a\n", 8), header;
    be32(header, side);
    be32(header, side);
    header += std::string("\x01\x00\x00\x00\x00", 5);  // 1-bit grey, no interlace
    chunk(png, "IHDR", header);
    std::string row(1 + side / 8, '\0');
    std::fill(row.begin() + 1 + side / 16, row.end(), '\xFF');
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    std::string packed;
    std::vector<unsigned char> out(1 << 16);
    for (uint32_t y = 0; y <= side; ++y) {
        const bool last = y == side;
        z.next_in = reinterpret_cast<Bytef*>(last ? nullptr : row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            packed.append(reinterpret_cast<char*>(out.data()), out.size() - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk(png, "IDAT", packed);
    chunk(png, "IEND", "");
    return png;
}

} // namespace testpng
