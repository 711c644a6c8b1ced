/*
 * Covers Image: encoding to and decoding from PNG and JPEG, Exif orientation, and rejection of
 * broken or truncated data. It also covers thumbnails and views decoded at a reduced JPEG scale,
 * named resources looked up by screen scale under a settable resource root, lazily made bitmaps,
 * and transforms such as crop, scale, tint, rotation and nine-slice stretching. Helpers build
 * small bitmaps from rows of colours through a Canvas and compare pixels within one 8-bit step.
 * Tests that point the resource root at a sandbox folder rely on the fixture restoring the root
 * afterwards. Sizes are in points and pixelWidth or pixelHeight in pixels, with scale linking the
 * two.
 */
#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/foundation/FileManager.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/ImageThumbnail.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/HarvestTest.h"

using namespace gfx;

namespace {

const Color kPureRed = Color::redColor(), kPureBlue = Color::blueColor(), kPureGreen = Color::greenColor();

class ImageTest : public harness::HarvestTest {
protected:
    // Puts back the resource root captured when the fixture was built, so a test that moves it to
    // a sandbox folder does not change where later tests find named images.
    void TearDown() override {
        Image::setResourceRoot(root_);
        HarvestTest::TearDown();
    }
    // Set at construction, before the test body can call setResourceRoot.
    std::string root_ = Image::resourceRoot();
};

// A bitmap from rows of colours.
ImagePtr bitmap(const std::vector<std::vector<Color>>& rows, double scale = 1) {
    // The size comes from the rows, so rows must be non-empty and each row needs at least as many
    // colours as the first.
    int h = int(rows.size()), w = int(rows[0].size());
    Canvas canvas({w / scale, h / scale}, scale);
    // Scaling the drawing by 1 / scale makes each unit one pixel, so a 4 by 4 grid at scale 2
    // becomes a 2 by 2 point canvas with one fill per pixel.
    canvas.scaleBy(1 / scale, 1 / scale);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) canvas.fillRect(Rect(x, y, 1, 1), rows[y][x]);
    return canvas.makeImage();
}

// The ASSERTs return only from this helper, so a wrong size skips the pixel loop while the calling
// test carries on.
void expectPixels(const ImagePtr& image, const std::vector<std::vector<Color>>& rows, const std::string& what) {
    ASSERT_TRUE(image) << what;
    ASSERT_EQ(image->pixelHeight(), int(rows.size())) << what;
    ASSERT_EQ(image->pixelWidth(), int(rows[0].size())) << what;
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            EXPECT_TRUE(image->pixelAt(int(x), int(y)).near(rows[y][x], 1.5 / 255))
                << what << " at " << x << "," << y << ": " << image->pixelAt(int(x), int(y)).toString() << " vs "
                << rows[y][x].toString();
}

TEST_F(ImageTest, PNGRoundTripKeepsPixelsAndAlpha) {
    auto image = bitmap({{kPureRed, kPureGreen, Color::clearColor()}, {kPureBlue.withAlpha(0.5), Color::whiteColor(), Color::fromHex(0x37434F)}});
    std::string png = image->pngData();
    // Bytes 1 to 3 of the PNG signature read "PNG".
    ASSERT_EQ(png.substr(1, 3), "PNG");
    auto back = Image::decode(png);
    expectPixels(back, {{kPureRed, kPureGreen, Color::clearColor()}, {kPureBlue.withAlpha(0.5), Color::whiteColor(), Color::fromHex(0x37434F)}},
                 "png");
    EXPECT_EQ(back->pngData(), png);  // stable bytes
    // Decoding at scale 2 keeps the 3 by 2 pixels but reports them as 1.5 by 1 points.
    auto at2 = Image::decode(png, 2);
    EXPECT_EQ(at2->size(), (Size{1.5, 1}));
}

// Screens far larger than one compressed strip: flat areas, repeated rows,
// noise and (in the second) every alpha, premultiplied as the canvas keeps them.
TEST_F(ImageTest, LargePNGsComeBackExactlyAndTheSameEveryTime) {
    for (bool opaque : {true, false}) {
        const int w = 750, h = 1334;
        std::vector<uint32_t> pixels(size_t(w) * h);
        uint32_t seed = 12345;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A linear congruential generator with a fixed seed, so every run and both passes
                // produce the same noise.
                seed = seed * 1664525u + 1013904223u;
                // Rows 0 to 399 are flat grey and rows 400 to 899 alternate two colours in stripes
                // 25 pixels wide. The remaining rows take the high 24 bits of the generator as
                // noise.
                uint32_t rgb = y < 400 ? 0xF2F2F2 : y < 900 ? (x / 25 % 2 ? 0x37434F : 0xF56B67) : seed >> 8;
                // In the second pass, alpha steps through every value from 0 to 255 along the
                // diagonals.
                unsigned a = opaque ? 255 : (x + y) % 256;
                // Colours are premultiplied with truncating integer maths; for example, 255 at
                // alpha 128 gives 255 × 128 / 255 = 128.
                auto pre = [a](unsigned c) { return c * a / 255; };
                // Packed with alpha in the top byte, then red, green and blue.
                pixels[size_t(y) * w + x] =
                    a << 24 | pre(rgb >> 16 & 0xFF) << 16 | pre(rgb >> 8 & 0xFF) << 8 | pre(rgb & 0xFF);
            }
        auto image = Image::fromPixels(w, h, pixels);
        const std::string png = image->pngData();
        ASSERT_EQ(png.substr(1, 3), "PNG") << opaque;
        EXPECT_EQ(image->pngData(), png) << opaque;
        auto back = Image::decode(png);
        ASSERT_TRUE(back) << opaque;
        // Exact equality means premultiplied values must survive encoding and decoding with no
        // rounding at all, including at alpha 0.
        EXPECT_TRUE(back->pixels() == pixels) << opaque;
    }
}

TEST_F(ImageTest, JPEGRoundTripIsCloseAndQualityShrinksIt) {
    Canvas canvas({64, 64});
    canvas.drawLinearGradient(Rect(0, 0, 64, 64), {0, 0}, {64, 64}, {{0, kPureRed}, {1, kPureBlue}});
    canvas.fillEllipse(Rect(16, 16, 32, 32), Color::fromHex(0xFFC21C));
    auto image = canvas.makeImage();
    // The same picture is encoded at quality 1.0 and at 0.1, and the lower quality must give fewer
    // bytes.
    std::string best = image->jpegData(1.0), low = image->jpegData(0.1);
    // Every JPEG begins with the start-of-image marker followed by the first byte of the next
    // marker.
    ASSERT_EQ(best.substr(0, 3), "\xFF\xD8\xFF");
    EXPECT_LT(low.size(), best.size());
    auto back = Image::decode(best);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixelWidth(), 64);
    // JPEG is lossy, so the ellipse centre and a gradient pixel are compared with wider tolerances
    // than PNG pixels.
    EXPECT_TRUE(back->pixelAt(32, 32).near(Color::fromHex(0xFFC21C), 6.0 / 255));
    EXPECT_TRUE(back->pixelAt(1, 1).near(image->pixelAt(1, 1), 10.0 / 255));
}

TEST_F(ImageTest, JPEGOrientationComesFromExif) {
    std::string jpeg = bitmap({{kPureRed, kPureBlue}})->jpegData(0.9);
    // APP1 "Exif" block, big-endian TIFF, one entry: orientation (0x0112) = 6.
    std::string tiff("MM\0*\0\0\0\x08\0\x01\x01\x12\0\x03\0\0\0\x01\0\x06\0\0\0\0\0\0", 26);
    std::string payload = std::string("Exif\0\0", 6) + tiff;
    std::string app1 = "\xFF\xE1";
    // The segment length is big-endian and counts its own two bytes, hence the + 2.
    app1 += char((payload.size() + 2) >> 8);
    app1 += char((payload.size() + 2) & 0xFF);
    // The APP1 segment is spliced in right after the two-byte start-of-image marker.
    auto photo = Image::decode(jpeg.substr(0, 2) + app1 + payload + jpeg.substr(2));
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->orientation(), ImageOrientation::Right);
    // Orientation Right turns the 2 by 1 bitmap into a 1 by 2 picture in points.
    EXPECT_EQ(photo->size(), (Size{1, 2}));
    EXPECT_EQ(Image::decode(jpeg)->orientation(), ImageOrientation::Up);
}

TEST_F(ImageTest, BrokenDataGivesNoImage) {
    std::string png = bitmap({{kPureRed, kPureBlue}})->pngData();
    // The cases are empty data, plain text, the first half of a valid PNG, and a JPEG header
    // followed by junk.
    for (std::string bad : {std::string(), std::string("not an image"), png.substr(0, png.size() / 2),
                            std::string("\xFF\xD8\xFF\xE0garbage", 11)})
    {
        EXPECT_FALSE(Image::decode(bad)) << bad.size();
        // decodesWhole has to reject each of these, just as decode does.
        EXPECT_FALSE(decodesWhole(bad)) << bad.size();
    }
    EXPECT_FALSE(Image::fromFile(sandbox() + "/missing.png"));
    // A zero width yields no image.
    EXPECT_FALSE(Image::create(0, 10));
}

TEST_F(ImageTest, APictureCutShortAnywhereDoesNotDecode) {
    // Noise, so every part of the file carries pixels.
    std::vector<uint32_t> px(size_t(96) * 64);
    // Each pixel is opaque, with its colour taken from a multiplicative hash of its index.
    for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    auto noise = Image::fromPixels(96, 64, px);
    for (const std::string& whole : {noise->jpegData(0.9), noise->pngData()}) {
        ASSERT_TRUE(Image::decode(whole));
        EXPECT_TRUE(decodesWhole(whole));
        for (double part : {0.34, 0.66, 0.9}) {
            // Cuts at a third, two thirds and nine tenths of the file, so truncation lands in the
            // middle as well as near the end.
            const std::string cut = whole.substr(0, size_t(double(whole.size()) * part));
            EXPECT_FALSE(Image::decode(cut)) << whole.size() << " cut to " << cut.size();
            EXPECT_FALSE(decodesWhole(cut)) << whole.size() << " cut to " << cut.size();
            // Read lazily from a file: the picture decodes at first use, broken, and encodes to nothing.
            const std::string path = sandbox() + "/cut.pic";
            std::ofstream(path, std::ios::binary) << cut;
            auto lazy = centreSquareScaledFromFile(path, 32);
            if (!lazy) continue;  // refused from its header already
            EXPECT_TRUE(lazy->isBroken());
            // A broken picture encodes to empty data in both formats, and building a thumbnail
            // from the same file gives no image.
            EXPECT_TRUE(lazy->jpegData(0.5).empty());
            EXPECT_TRUE(lazy->pngData().empty());
            EXPECT_FALSE(thumbnailFromFile(path, 32));
            // Squared again from the broken picture (as a camera's picture is), still broken.
            auto again = centreSquareScaled(lazy, 16);
            // Squaring the broken picture may give no image or another broken one, but never a
            // sound one.
            EXPECT_TRUE(!again || again->isBroken());
        }
    }
}

TEST_F(ImageTest, ThumbnailsAreTheUprightCentreSquareAtTheirSize) {
    const std::string path = sandbox() + "/wide.jpg";
    // Red left, blue right, 800 by 400: the JPEG is decoded at a quarter, then squared.
    std::vector<uint32_t> px(size_t(800) * 400);
    // Each 800-pixel row is opaque red in its left half and opaque blue in its right half.
    for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 800) < 400 ? 0xFFFF0000u : 0xFF0000FFu;
    std::ofstream(path, std::ios::binary) << Image::fromPixels(800, 400, px)->jpegData(0.9);
    auto thumb = thumbnailFromFile(path, 90);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->pixelWidth(), 90);
    EXPECT_EQ(thumb->pixelHeight(), 90);
    EXPECT_GT(thumb->pixelAt(10, 45).red(), 0.8);
    // The centre 400-pixel square spans columns 200 to 599, so its left half is red and its right
    // half blue, sampled at thumbnail columns 10 and 80.
    EXPECT_GT(thumb->pixelAt(80, 45).blue(), 0.8);
    int w = 0, h = 0;
    auto scaled = ImageCodec::decodeJPEGScaled(*fnd::FileManager::readFile(path), 90);
    ASSERT_TRUE(scaled);
    // From 800 by 400, a scale of 1/8 would give 100 by 50 with a short side under 90, so 1/4 is
    // the smallest that works and gives 200 by 100.
    EXPECT_EQ(scaled->width, 200);  // 1/4: the shorter side stays at least 90
    EXPECT_EQ(scaled->height, 100);
    // jpegSize reads the full size from the header, not the reduced one.
    ASSERT_TRUE(ImageCodec::jpegSize(*fnd::FileManager::readFile(path), w, h));
    EXPECT_EQ(w, 800);
    // A picture smaller than the thumbnail comes at its own size.
    EXPECT_EQ(thumbnailFromFile(path, 1000)->pixelWidth(), 400);
    EXPECT_FALSE(thumbnailFromFile(sandbox() + "/missing.png", 90));
}

// Decoded for a view: as small as still covers it, the size in points kept;
// the same whether the pixels are made now or when first used.
TEST_F(ImageTest, PicturesDecodedToCoverAViewKeepTheirSizeInPoints) {
    std::vector<uint32_t> px(size_t(800) * 400);
    for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 800) < 400 ? 0xFFFF0000u : 0xFF0000FFu;
    const std::string jpeg = Image::fromPixels(800, 400, px)->jpegData(0.9);
    // Odd sides round up at every scale, as the decoder's own output does;
    // pixels of another size given ahead would show transparent.
    std::vector<uint32_t> odd(size_t(803) * 401, 0xFF00FF00u);
    const std::string oddJpeg = Image::fromPixels(803, 401, odd)->jpegData(0.9);
    struct Case {
        int width, height, pixelWidth;
    };
    for (bool now : {false, true}) {
        // Each view gets the smallest pixel width among 100, 200, 400 and 800 that still covers
        // it. A 300 by 150 view needs 400, 90 by 10 fits in 100, and 401 needs 800 since 400 falls
        // one short. A 1600-wide view stays at 800 because nothing is enlarged.
        for (const Case& c : {Case{300, 150, 400}, Case{200, 100, 200}, Case{90, 10, 100}, Case{401, 100, 800},
                              Case{800, 400, 800}, Case{1600, 800, 800}}) {
            auto image = decodedToCover(jpeg, c.width, c.height, now);
            ASSERT_TRUE(image) << c.width << " now " << now;
            EXPECT_EQ(image->pixelWidth(), c.pixelWidth) << c.width << " now " << now;
            EXPECT_EQ(image->pixelHeight(), c.pixelWidth / 2) << c.width << " now " << now;
            // The size in points stays that of the full picture, whatever pixel width was decoded.
            EXPECT_EQ(image->size(), (Size{800, 400})) << c.width << " now " << now;
            EXPECT_GT(image->pixelAt(c.pixelWidth / 8, 4).red(), 0.8) << c.width << " now " << now;
            EXPECT_GT(image->pixelAt(c.pixelWidth * 7 / 8, 4).blue(), 0.8) << c.width << " now " << now;
        }
        // For 803 by 401, 803 / 8 = 100.375 rounds up to 101. A view 102 wide therefore moves to
        // 1/4 at 201, then 300 needs 1/2 at 402 and 500 needs the full 803.
        for (const Case& c : {Case{100, 50, 101}, Case{102, 50, 201}, Case{300, 150, 402}, Case{500, 300, 803}}) {
            auto image = decodedToCover(oddJpeg, c.width, c.height, now);
            ASSERT_TRUE(image) << c.width << " now " << now;
            EXPECT_EQ(image->pixelWidth(), c.pixelWidth) << c.width << " now " << now;
            // The height follows the width, rounded up: at 101 wide, (401 × 101 + 802) / 803 = 51.
            EXPECT_EQ(image->pixelHeight(), (401 * c.pixelWidth + 802) / 803) << c.width << " now " << now;
            EXPECT_FALSE(image->isBroken()) << c.width << " now " << now;
            // The bottom-right pixel must be green, so the rounded-up last row and column are
            // really decoded and not left transparent.
            EXPECT_GT(image->pixelAt(image->pixelWidth() - 1, image->pixelHeight() - 1).green(), 0.8)
                << c.width << " now " << now;
        }
        // Half a JPEG gives no image whether decoded now or at first use.
        EXPECT_FALSE(decodedToCover(jpeg.substr(0, jpeg.size() / 2), 100, 50, now));
        const std::string png = bitmap({{kPureRed, kPureBlue}})->pngData();
        EXPECT_EQ(decodedToCover(png, 1, 1, now)->pixelWidth(), 2);  // a PNG at its own size
    }
}

TEST_F(ImageTest, NamedImagesPickTheScreenScaleAndReportAbsence) {
    auto back = Image::named("back");
    ASSERT_TRUE(back);
    // Here the lookup yields scale 2, so 12 by 20 points means 24 by 40 pixels.
    EXPECT_EQ(back->scale(), 2);
    EXPECT_EQ(back->size(), (Size{12, 20}));
    EXPECT_EQ(back->name(), "back");
    EXPECT_EQ(Image::named("back"), back);  // cached
    EXPECT_TRUE(Image::named("back.png"));
    EXPECT_FALSE(Image::named("no_such_picture"));
    // A name that climbs out of the resource folder finds nothing, and so does an empty name.
    EXPECT_FALSE(Image::named("../images/back"));
    EXPECT_FALSE(Image::named(""));
    // Every name another screen asks for exists.
    for (auto name : {"logo", "head", "closed", "shareicon", "eye-open", "eye-close", "dh_home", "dh_my_select",
                      "NetworkError", "HaveNoneData", "guide_1", "gesture_node_normal", "v3_portfolio_dropdown_triangle",
                      "button－over"})
        EXPECT_TRUE(Image::named(name)) << name;
    EXPECT_EQ(Image::named("HaveNoneData")->size(), (Size{68, 81}));
}

// Full-screen pictures are not pinned by the cache: the same image while
// something holds it, gone once nothing does. Small ones stay.
TEST_F(ImageTest, LargeNamedImagesLiveOnlyWhileHeld) {
    auto guide = Image::named("guide_1");
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->pixelWidth(), 750);
    EXPECT_EQ(Image::named("guide_1"), guide);
    // Dropping the only strong reference frees the picture, so the cache holds no strong reference
    // to it, and a later lookup loads it again.
    std::weak_ptr<Image> weak = guide;
    guide.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(Image::named("guide_1"));

    // No reference is held here, yet the second lookup returns the same object, so the cache keeps
    // small pictures alive.
    const Image* back = Image::named("back").get();
    EXPECT_EQ(Image::named("back").get(), back);

    // isNamedAvailable follows the same naming rules as named: an extension is accepted, while an
    // unknown name or one with .. is not.
    EXPECT_TRUE(Image::isNamedAvailable("guide_2"));
    EXPECT_TRUE(Image::isNamedAvailable("back.png"));
    EXPECT_FALSE(Image::isNamedAvailable("no_such_picture"));
    EXPECT_FALSE(Image::isNamedAvailable("../images/back"));
    std::string folder = sandbox() + "/pictures";
    std::filesystem::create_directories(folder);
    // The file has a PNG signature followed by text, so under the new root it exists yet must
    // still be reported as unavailable.
    std::ofstream(folder + "/broken.png") << "\x89PNG\r\n\x1a\nnot really";
    Image::setResourceRoot(folder);
    EXPECT_FALSE(Image::isNamedAvailable("broken"));
}

// A resource picture, small or full-screen, is decoded when first drawn or
// read: its size is known at once, its pixels are the file's, and a body that
// breaks after a sound header leaves a transparent picture of that size.
TEST_F(ImageTest, NamedPicturesDecodeOnFirstUse) {
    std::string folder = sandbox() + "/pictures";
    std::filesystem::create_directories(folder);
    Image::setResourceRoot(folder);
    for (const int w : {64, 640}) {  // an icon; above the full-screen threshold
        // Heights of 48 and 480, three quarters of each width.
        const int h = w * 3 / 4;
        Canvas canvas({double(w), double(h)}, 1);
        canvas.fillRect(Rect(0, 0, w, h), kPureBlue);
        canvas.fillRect(Rect(0, 0, w / 2, h), kPureRed);
        const std::string png = canvas.makeImage()->pngData();
        const std::string tag = std::to_string(w);
        // The @2x suffix makes each file report half its pixel size in points.
        std::ofstream(folder + "/whole" + tag + "@2x.png", std::ios::binary) << png;
        std::string broken = png;
        // Overwrites the second half with one constant byte but leaves the last 12 bytes, the
        // PNG's closing IEND chunk, so the header still reads as sound.
        for (size_t i = broken.size() / 2; i < broken.size() - 12; ++i) broken[i] = char(0x5A);
        std::ofstream(folder + "/broken" + tag + "@2x.png", std::ios::binary) << broken;

        auto whole = Image::named("whole" + tag);
        ASSERT_TRUE(whole) << w;
        EXPECT_EQ(whole->size(), (Size{w / 2.0, h / 2.0})) << w;
        // pixelAt works in pixels: (2, 2) lies in the red left half and the opposite corner in the
        // blue right half.
        EXPECT_TRUE(whole->pixelAt(2, 2).near(kPureRed, 1.0 / 255)) << w;
        EXPECT_TRUE(whole->pixelAt(w - 2, h - 2).near(kPureBlue, 1.0 / 255)) << w;
        Canvas drawn({w / 2.0, h / 2.0}, 2);
        drawn.drawImage(*Image::named("whole" + tag), Rect(0, 0, w / 2.0, h / 2.0));
        // Drawn into a canvas at scale 2, the image maps pixel for pixel, so a point near the
        // top-right corner is blue.
        EXPECT_TRUE(drawn.colorAt({w / 2.0 - 2, 2}).near(kPureBlue, 1.0 / 255)) << w;

        auto bad = Image::named("broken" + tag);
        ASSERT_TRUE(bad) << w;
        // The header alone gives the size, so a body broken after it still yields a w by h picture
        // that is fully transparent and can be cropped.
        EXPECT_EQ(bad->pixelWidth(), w);
        EXPECT_EQ(bad->pixels().size(), size_t(w) * h);
        EXPECT_EQ(bad->pixelAt(w - 1, h - 1).alpha(), 0) << w;
        EXPECT_EQ(bad->cropped(Rect(0, 0, 4, 4))->pixelWidth(), 4);
    }
}

TEST_F(ImageTest, ABitmapMadeLazilyIsMadeOnceAtFirstRead) {
    int made = 0;
    // The maker counts its calls and returns the 2 by 1 pixels, which are shown at scale 2.
    auto image = imageMadeLazily(2, 1, [&] {
        ++made;
        return std::vector<uint32_t>{0xFFFF0000u, 0xFF0000FFu};
    }, 2);
    ASSERT_TRUE(image);
    // 2 by 1 pixels at scale 2 come to 1 by 0.5 points.
    EXPECT_EQ(image->size(), (Size{1, 0.5}));
    EXPECT_EQ(made, 0) << "its size is known without making it";
    // withScale keeps the same bitmap at scale 1, so pixel (1, 0) reads the maker's blue.
    auto scaled = image->withScale(1);
    EXPECT_TRUE(scaled->pixelAt(1, 0).near(kPureBlue, 1.0 / 255));
    EXPECT_TRUE(image->pixelAt(0, 0).near(kPureRed, 1.0 / 255));
    EXPECT_FALSE(image->pngData().empty());
    EXPECT_EQ(made, 1) << "once, whichever image of the same bitmap reads it";

    // A maker that gives another size shows transparent and encodes to nothing.
    auto wrong = imageMadeLazily(2, 2, [] { return std::vector<uint32_t>{0xFFFFFFFFu}; });
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->pixelAt(0, 0).alpha(), 0);
    EXPECT_TRUE(wrong->pngData().empty());
}

TEST_F(ImageTest, NamedImagesFallBackAcrossScales) {
    // A screen at scale 3 makes lookups prefer @3x files and fall back to lower scales when they
    // are absent.
    Screen::main()->setSize({414, 736}, 3);
    EXPECT_EQ(Image::named("back")->scale(), 3);  // back@3x exists
    EXPECT_EQ(Image::named("closed")->scale(), 2);  // only @2x
    std::string folder = sandbox() + "/pictures";
    std::filesystem::create_directories(folder);
    // A file with no scale suffix counts as scale 1.
    bitmap({{kPureRed}})->writePNG(folder + "/dot.png");
    Image::setResourceRoot(folder);
    auto dot = Image::named("dot");
    ASSERT_TRUE(dot);
    EXPECT_EQ(dot->scale(), 1);
    // Once the root points at the sandbox folder, the bundled back picture is no longer found.
    EXPECT_FALSE(Image::named("back"));
}

TEST_F(ImageTest, OrientationsDrawUpright) {
    // A 2 × 1 bitmap, red then blue, shown in each orientation.
    auto image = bitmap({{kPureRed, kPureBlue}});
    struct Case {
        ImageOrientation orientation;
        std::vector<std::vector<Color>> upright;
    } cases[] = {
        {ImageOrientation::Up, {{kPureRed, kPureBlue}}},
        {ImageOrientation::Down, {{kPureBlue, kPureRed}}},
        {ImageOrientation::UpMirrored, {{kPureBlue, kPureRed}}},
        {ImageOrientation::DownMirrored, {{kPureRed, kPureBlue}}},
        {ImageOrientation::Right, {{kPureRed}, {kPureBlue}}},
        {ImageOrientation::Left, {{kPureBlue}, {kPureRed}}},
        {ImageOrientation::LeftMirrored, {{kPureRed}, {kPureBlue}}},
        {ImageOrientation::RightMirrored, {{kPureBlue}, {kPureRed}}},
    };
    for (auto& c : cases) {
        auto turned = image->withOrientation(c.orientation);
        // A single row means the upright picture is still 2 by 1, while two rows mean the
        // orientation turns it to 1 by 2.
        Size expected = c.upright.size() == 1 ? Size{2, 1} : Size{1, 2};
        EXPECT_EQ(turned->size(), expected) << int(c.orientation);
        // upright renders the oriented picture into plain pixels, which are then compared row by
        // row.
        expectPixels(turned->upright(), c.upright, "orientation " + std::to_string(int(c.orientation)));
    }
}

TEST_F(ImageTest, CropScaleTintRotate) {
    // A 4 by 4 pixel grid of 2 by 2 colour blocks at scale 2, which makes 2 by 2 points.
    auto quad = bitmap({{kPureRed, kPureRed, kPureBlue, kPureBlue}, {kPureRed, kPureRed, kPureBlue, kPureBlue}, {kPureGreen, kPureGreen, kPureRed, kPureRed}, {kPureGreen, kPureGreen, kPureRed, kPureRed}}, 2);
    EXPECT_EQ(quad->size(), (Size{2, 2}));

    // The crop rect is in pixels, so columns 2 and 3 of rows 0 and 1 give the blue block, and the
    // result has scale 1.
    auto crop = quad->cropped(Rect(2, 0, 2, 2));
    expectPixels(crop, {{kPureBlue, kPureBlue}, {kPureBlue, kPureBlue}}, "crop");
    EXPECT_EQ(crop->scale(), 1);
    // A rect running past the bitmap is clipped to the single pixel at (3, 3), while one wholly
    // outside gives no image.
    expectPixels(quad->cropped(Rect(3, 3, 10, 10)), {{kPureRed}}, "crop clipped to the bitmap");
    EXPECT_FALSE(quad->cropped(Rect(5, 5, 2, 2)));

    // At 2 by 2 and scale 1, each output pixel comes from one uniform 2 by 2 block, so the colours
    // stay pure.
    auto small = quad->scaledTo({2, 2}, 1);
    expectPixels(small, {{kPureRed, kPureBlue}, {kPureGreen, kPureRed}}, "scaled down");
    // 4 by 1 points at scale 2 is 8 pixels wide.
    EXPECT_EQ(quad->scaledTo({4, 1}, 2)->pixelWidth(), 8);

    auto shape = bitmap({{Color::blackColor(), Color::blackColor().withAlpha(0.5), Color::clearColor()}});
    // Tinting keeps each pixel's alpha and replaces its colour, so opaque black turns red, half
    // alpha turns half-alpha red, and clear stays clear.
    expectPixels(shape->tinted(kPureRed), {{kPureRed, kPureRed.withAlpha(0.5), Color::clearColor()}}, "tint");

    auto pair = bitmap({{kPureRed, kPureBlue}});
    auto quarter = pair->rotated(M_PI / 2);  // clockwise on screen
    EXPECT_EQ(quarter->size(), (Size{1, 2}));
    // A quarter turn of red then blue leaves red on top and blue below.
    expectPixels(quarter, {{kPureRed}, {kPureBlue}}, "rotated");
    expectPixels(pair->rotated(M_PI), {{kPureBlue, kPureRed}}, "half turn");
}

TEST_F(ImageTest, StretchableImagesDrawNineSlices) {
    // Corners red, edges blue, centre green; caps of one point.
    auto tile = bitmap({{kPureRed, kPureBlue, kPureRed}, {kPureBlue, kPureGreen, kPureBlue}, {kPureRed, kPureBlue, kPureRed}});
    // Caps of one point on every side leave the single green pixel as the stretchable middle.
    auto stretch = tile->withCapInsets({1, 1, 1, 1});
    EXPECT_TRUE(stretch->isStretchable());
    EXPECT_EQ(stretch->size(), tile->size());
    Canvas canvas({30, 20});
    canvas.drawImage(stretch, Rect(0, 0, 30, 20));
    // The corners stay one red pixel each and the edges stretch blue along their sides. The centre
    // fills green, including (2, 2) just inside the caps.
    for (auto [x, y, c] : {std::tuple{0, 0, kPureRed}, {29, 0, kPureRed}, {0, 19, kPureRed}, {29, 19, kPureRed}, {15, 0, kPureBlue},
                           {0, 10, kPureBlue}, {29, 10, kPureBlue}, {15, 19, kPureBlue}, {15, 10, kPureGreen}, {2, 2, kPureGreen}})
        EXPECT_TRUE(canvas.pixelAt(x, y).near(c, 1.5 / 255)) << x << "," << y << " " << canvas.pixelAt(x, y).toString();

    // The platform's left/top cap form: one point in the middle stretches.
    auto wide = Image::withColor(kPureRed, {25, 11});
    // A left cap of 12 and a top cap of 5 on a 25 by 11 picture leave one point to stretch. That
    // gives right = 25 - 12 - 1 = 12 and bottom = 11 - 5 - 1 = 5, in top, left, bottom, right
    // order.
    EXPECT_EQ(wide->stretchable(12, 5)->capInsets(), (EdgeInsets{5, 12, 5, 12}));
}

TEST_F(ImageTest, ImageOfAColour) {
    auto half = Image::withColor(kPureBlue.withAlpha(0.5));
    // With no size given, the colour image is one point, which at scale 1 is one pixel.
    EXPECT_EQ(half->size(), (Size{1, 1}));
    EXPECT_EQ(half->pixelWidth(), 1);
    EXPECT_TRUE(half->pixelAt(0, 0).near(kPureBlue.withAlpha(0.5), 1.0 / 255));
    auto at2 = Image::withColor(kPureRed, {3, 2}, 2);
    // 3 by 2 points at scale 2 gives 6 pixels across.
    EXPECT_EQ(at2->pixelWidth(), 6);
    EXPECT_EQ(at2->size(), (Size{3, 2}));
}

} // namespace
