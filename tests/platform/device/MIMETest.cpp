/*
 * Checks the extension-to-type table and the lookups built on it. One test pins the table's size
 * and its first and last rows. It also checks that no extension repeats while the 195 rows share
 * 130 types, and it spot-checks a sample of pairs. The other test pins how an extension is
 * matched, and how a path's extension is picked out before lookup.
 */
#include <set>
#include <string>

#include "platform/device/MIME.h"
#include "platform/testing/HarvestTest.h"

using dev::MIME;

class MIMETest : public harness::HarvestTest {};

TEST_F(MIMETest, TableRows) {
    const auto& table = MIME::table();
    ASSERT_EQ(table.size(), 195u);
    // An empty extension is a real row, and it is what gives extensionless paths a type further
    // down.
    EXPECT_EQ(table.front().extension, "");
    EXPECT_EQ(table.back().extension, "zip");
    std::set<std::string_view> extensions, types;
    for (const auto& e : table) {
        extensions.insert(e.extension);
        types.insert(e.type);
    }
    // 195 distinct extensions from 195 rows means no extension repeats; 130 types means several
    // extensions share one type, as "jpe", "jpeg" and "jpg" do below.
    EXPECT_EQ(extensions.size(), 195u);
    EXPECT_EQ(types.size(), 130u);

    const std::pair<const char*, const char*> rows[] = {
        {"bin", "application/octet-stream"}, {"class", "application/octet-stream"}, {"dms", "application/octet-stream"},
        {"exe", "application/octet-stream"}, {"lha", "application/octet-stream"}, {"lzh", "application/octet-stream"},
        {"bas", "text/plain"}, {"c", "text/plain"}, {"h", "text/plain"}, {"m", "text/plain"}, {"txt", "text/plain"},
        {"jpe", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"jpg", "image/jpeg"}, {"png", "image/png"},
        {"gif", "image/gif"}, {"bmp", "image/bmp"}, {"tif", "image/tiff"}, {"tiff", "image/tiff"},
        {"ico", "image/x-icon"}, {"svg", "image/svg+xml"}, {"htm", "text/html"}, {"html", "text/html"},
        {"css", "text/css"}, {"xml", "text/xml"}, {"js", "application/x-javascript"}, {"json", "application/json"},
        {"pdf", "application/pdf"}, {"zip", "application/zip"}, {"gz", "application/x-gzip"},
        {"tar", "application/x-tar"}, {"mp3", "audio/mpeg"}, {"wav", "audio/x-wav"}, {"mov", "video/quicktime"},
        {"doc", "application/msword"},
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xls", "application/vnd.ms-excel"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"ppt", "application/vnd.ms-powerpoint"},
        {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"ppm", "image/x-portable-pixmap"}, {"", "application/octet-stream"},
    };
    // Each failure message names the extension, so one bad row is easy to find among the many.
    for (const auto& [ext, type] : rows) EXPECT_EQ(MIME::typeForExtension(ext), type) << ext;
}

TEST_F(MIMETest, LookupsIgnoreCaseAndKnowNoDefault) {
    // Matching ignores ASCII case, but the query must be the bare extension: a leading dot, a
    // trailing space or full-width letters all miss.
    EXPECT_EQ(MIME::typeForExtension("PNG"), "image/png");
    EXPECT_EQ(MIME::typeForExtension("JpEg"), "image/jpeg");
    // An unknown extension yields no value rather than a fallback type.
    EXPECT_EQ(MIME::typeForExtension("webp"), std::nullopt);
    EXPECT_EQ(MIME::typeForExtension(".png"), std::nullopt); // the extension comes without its dot
    EXPECT_EQ(MIME::typeForExtension("png "), std::nullopt);
    EXPECT_EQ(MIME::typeForExtension("ＰＮＧ"), std::nullopt);

    // Only the last component's extension counts. A dot in a directory name, a hidden name's
    // leading dot and a trailing dot all leave it empty, which maps to the empty row. A trailing
    // slash is dropped first, so "page.html/" reads as html, and "heic" finds no row.
    const std::pair<const char*, std::optional<std::string>> paths[] = {
        {"/Documents/Advert/home.JPG", "image/jpeg"},
        {"report.tar.gz", "application/x-gzip"},
        {"a.dir/README", "application/octet-stream"}, // no extension: the empty row
        {"Makefile", "application/octet-stream"},
        {".png", "application/octet-stream"},          // a hidden name, not an extension
        {"trailing.", "application/octet-stream"},
        {"dir/page.html/", "text/html"},
        {"photo.heic", std::nullopt},
        {"", "application/octet-stream"},
    };
    for (const auto& [path, type] : paths) EXPECT_EQ(MIME::typeForPath(path), type) << path;
    // pathExtension keeps the case it finds; only the lookup ignores case.
    EXPECT_EQ(MIME::pathExtension("x/y.Z"), "Z");
    EXPECT_EQ(MIME::pathExtension("x.y/z"), "");
}
