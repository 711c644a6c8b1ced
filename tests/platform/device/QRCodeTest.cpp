/*
 * Round-trips text through the QR code maker and scanner, and checks the pictures they exchange.
 * Codes are made at two module sizes in grey and RGBA frames and sent through PNG and JPEG files.
 * The texts stress byte handling and capacity. The decoder also runs on non-UTF-8 codes and on
 * several threads at once. Every test expects decode to return each code's text as UTF-8, and make
 * or encode to return nothing for text a code cannot hold.
 */
#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <iconv.h>

#include "platform/device/CaptureFrame.h"
#include "platform/device/QRCode.h"
#include "platform/testing/HarvestTest.h"

using namespace dev;

class QRCodeTest : public harness::HarvestTest {};

TEST_F(QRCodeTest, TextSurvivesImageAndScanner) {
    // The texts cover a URL with escapes and several scripts. They also include an emoji, a NUL
    // byte that needs the explicit length of 10, and 1200 bytes that force a large version.
    const std::vector<std::string> texts = {
        "https://m.example.com/m/fund/detail.do?fundCode=000001&_url=%2Fm%2Fx.do",
        "扫一扫，开启财富之旅",          // CJK: 8-bit mode keeps the UTF-8 bytes
        "理财 ¥1,000.00 — Ça coûte 5€", // mixed scripts that zbar's guessing would garble
        "emoji 😀 and 中文",
        std::string("nul\0inside", 10),
        std::string(1200, 'x'),
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.substr(0, 40));
        // Each text is checked at two module sizes and in both frame formats, four pictures in
        // all.
        for (int px : {2, 5}) {
            for (auto format : {CaptureFrame::Format::Grey, CaptureFrame::Format::RGBA}) {
                auto frame = QRCode::make(text, px, format);
                ASSERT_TRUE(frame);
                EXPECT_EQ(frame->format(), format);
                EXPECT_EQ(QRCode::decode(*frame), std::vector<std::string>{text});
            }
        }
        // Through a PNG file, as a test frame or a page's picture would go.
        const std::string path = sandbox() + "/code.png";
        ASSERT_TRUE(QRCode::writePNG(text, path));
        auto loaded = CaptureFrame::fromFile(path);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(QRCode::decode(*loaded), std::vector<std::string>{text});
    }
}

TEST_F(QRCodeTest, PictureHasQuietZoneAndReadableModules) {
    auto code = QRCode::encode("HELLO");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->side(), 21); // version 1
    EXPECT_TRUE(code->isDark(0, 0)); // finder pattern corner

    auto frame = QRCode::make("HELLO", 3);
    ASSERT_TRUE(frame);
    // The picture is the 21-module symbol plus a quiet zone on each side, every module drawn 3
    // pixels wide.
    const int side = (21 + 2 * QRCode::kQuietZone) * 3;
    ASSERT_EQ(frame->width(), side);
    ASSERT_EQ(frame->height(), side);
    const auto& px = frame->pixels();
    // Every pixel inside the quiet zone's band of rows or columns at the top, left and bottom must
    // be white.
    for (int i = 0; i < QRCode::kQuietZone * 3; ++i) {
        for (int j = 0; j < side; ++j) {
            EXPECT_EQ(px[size_t(i) * side + j], 255) << "top row " << i;
            EXPECT_EQ(px[size_t(j) * side + i], 255) << "left column " << i;
            EXPECT_EQ(px[size_t(side - 1 - i) * side + j], 255) << "bottom row " << i;
        }
    }
    // Since (21 + 8) below fixes the zone at 4 modules, pixel 12 is the first past 4 modules of 3
    // pixels, and it lands on the dark finder corner.
    EXPECT_EQ(px[size_t(12) * side + 12], 0); // first dark module just inside the zone

    // Module sizes the scanner cannot read are raised; huge ones are capped.
    EXPECT_EQ(QRCode::make("HELLO", 1)->width(), (21 + 8) * QRCode::kMinModulePixels);
    EXPECT_EQ(QRCode::make("HELLO", -5)->width(), (21 + 8) * QRCode::kMinModulePixels);
    EXPECT_EQ(QRCode::make("HELLO", 100000)->width(), (21 + 8) * QRCode::kMaxModulePixels);
    EXPECT_EQ(QRCode::decode(*QRCode::make("HELLO", 1)), std::vector<std::string>{"HELLO"});
}

TEST_F(QRCodeTest, TheGeneratorImageIsOnePixelAModuleInsideAOneModuleMargin) {
    auto code = QRCode::encode("HELLO");
    auto image = QRCode::generatorImage("HELLO");
    ASSERT_TRUE(code && image);
    // A one-module margin on each side makes the 21-module symbol 23 pixels a side.
    ASSERT_EQ(image->width(), 23);
    ASSERT_EQ(image->height(), 23);
    EXPECT_EQ(image->format(), CaptureFrame::Format::Grey);
    const auto& px = image->pixels();
    for (int i = 0; i < 23; ++i) {
        EXPECT_EQ(px[size_t(i)], 255);
        EXPECT_EQ(px[size_t(i) * 23], 255);
    }
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 21; ++x)
            ASSERT_EQ(px[size_t(y + 1) * 23 + size_t(x + 1)], code->isDark(x, y) ? 0 : 255) << x << "," << y;
    // Empty text gives no image, as it gives no code.
    EXPECT_FALSE(QRCode::generatorImage(""));
}

TEST_F(QRCodeTest, TextsAQRCodeCannotHold) {
    // Empty text fails at every entry point: no code, no frame, an empty PNG string and no file
    // written.
    EXPECT_FALSE(QRCode::encode(""));
    EXPECT_FALSE(QRCode::make(""));
    EXPECT_TRUE(QRCode::makePNG("").empty());
    EXPECT_FALSE(QRCode::writePNG("", sandbox() + "/empty.png"));
    // 3000 bytes overflow the largest version at level M, while 2900 fit once level L trades error
    // correction for room.
    EXPECT_FALSE(QRCode::make(std::string(3000, 'a'))); // beyond version 40 at level M
    EXPECT_TRUE(QRCode::make(std::string(2900, 'a'), 2, CaptureFrame::Format::Grey, QRCode::Level::L));
}

TEST_F(QRCodeTest, NonUTF8CodesAreReadAsText) {
    // A code printed by software that writes GB18030 bytes.
    const std::string utf8 = "中文支付";
    iconv_t cd = iconv_open("GB18030", "UTF-8");
    ASSERT_NE(cd, iconv_t(-1));
    // 64 bytes is ample for four characters. After conversion ol holds the unused room, so
    // shrinking by it keeps exactly the converted bytes.
    std::string in = utf8, out(64, '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    ASSERT_NE(iconv(cd, &ip, &il, &op, &ol), size_t(-1));
    iconv_close(cd);
    out.resize(out.size() - ol);
    // The bytes must differ from the UTF-8 form, or the decode check below would prove nothing.
    ASSERT_NE(out, utf8);
    EXPECT_EQ(QRCode::decode(*QRCode::make(out)), std::vector<std::string>{utf8});

    // Bytes that are neither: read as Latin-1, so the result is still valid text.
    EXPECT_EQ(QRCode::decode(*QRCode::make("caf\xe9\xff")), std::vector<std::string>{"caf\xc3\xa9\xc3\xbf"});
}

TEST_F(QRCodeTest, FramesFromFiles) {
    auto code = QRCode::make("frame", 4, CaptureFrame::Format::RGBA);
    ASSERT_TRUE(code);
    // Several codes in one picture, one of them in a JPEG round trip.
    CaptureFrame picture(500, 240, CaptureFrame::Format::RGBA);
    picture.paste(*code, 10, 10);
    picture.paste(*QRCode::make("other", 4), 260, 10);
    ASSERT_TRUE(picture.writeJPEG(sandbox() + "/two.jpg", 90));
    auto jpeg = CaptureFrame::fromFile(sandbox() + "/two.jpg");
    ASSERT_TRUE(jpeg);
    EXPECT_EQ(jpeg->width(), 500);
    // A JPEG reads back grey by default, whatever format was written, and keeps its size.
    EXPECT_EQ(jpeg->format(), CaptureFrame::Format::Grey);
    auto texts = QRCode::decode(*jpeg);
    // The scan order of several codes is not pinned, so the texts are sorted before comparing.
    std::sort(texts.begin(), texts.end());
    EXPECT_EQ(texts, (std::vector<std::string>{"frame", "other"}));

    // RGBA decoding keeps colour; transparency is laid over white.
    CaptureFrame clear(4, 4, CaptureFrame::Format::RGBA, 0);
    ASSERT_TRUE(clear.writePNG(sandbox() + "/clear.png"));
    auto grey = CaptureFrame::fromFile(sandbox() + "/clear.png");
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->pixels(), std::vector<uint8_t>(16, 255));
    // Asking for RGBA gives four channels even from a JPEG.
    auto rgba = CaptureFrame::fromFile(sandbox() + "/two.jpg", CaptureFrame::Format::RGBA);
    ASSERT_TRUE(rgba);
    EXPECT_EQ(rgba->channels(), 4);

    // Files that are not pictures, or are cut short.
    const std::string png = QRCode::makePNG("cut");
    ASSERT_FALSE(png.empty());
    // A cut PNG, its first 8 bytes alone, a JPEG start followed by junk, plain text and nothing at
    // all must each fail rather than produce a frame.
    EXPECT_FALSE(CaptureFrame::decode(png.substr(0, png.size() / 2)));
    EXPECT_FALSE(CaptureFrame::decode(png.substr(0, 8)));
    EXPECT_FALSE(CaptureFrame::decode(std::string("\xff\xd8\xff\xe0garbage", 11)));
    EXPECT_FALSE(CaptureFrame::decode("not a picture"));
    EXPECT_FALSE(CaptureFrame::decode(""));
    EXPECT_FALSE(CaptureFrame::fromFile(sandbox() + "/none.png"));
    // A default frame holds no pixels and yields no texts.
    EXPECT_TRUE(QRCode::decode(CaptureFrame()).empty());
}

TEST_F(QRCodeTest, ScansRunSideBySide) {
    // Threads only count mismatches, and the main thread checks the total after joining, so a
    // failure in any thread surfaces once.
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &wrong] {
            for (int i = 0; i < 8; ++i) {
                // No two threads make the same text, so a result crossing between scans would show
                // up as a mismatch.
                const std::string text = "码" + std::to_string(t * 100 + i);
                auto frame = QRCode::make(text, 2);
                if (!frame || QRCode::decode(*frame) != std::vector<std::string>{text}) ++wrong;
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(wrong.load(), 0);
}
