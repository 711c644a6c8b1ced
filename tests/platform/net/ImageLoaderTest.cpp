#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/xattr.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/graphics/Image.h"
#include "platform/net/CookieStore.h"
#include "platform/net/ImageLoader.h"
#include "tests/platform/net/StandInFixture.h"

namespace {

class ImageLoaderTest : public StandInTest {
protected:
    struct Loaded {
        std::string data;
        std::optional<fnd::Error> error;
        bool fromCache = false;
        int calls = 0;
    };

    Loaded load(const std::string& path, net::ImageLoader::Options options = {}) {
        auto out = std::make_shared<Loaded>();
        net::ImageLoader::shared()->load(url(path), options,
                                         [out](const std::string& d, const std::optional<fnd::Error>& e, bool cached) {
                                             out->data = d;
                                             out->error = e;
                                             out->fromCache = cached;
                                             ++out->calls;
                                         });
        EXPECT_TRUE(waitFor([out] { return out->calls > 0; }));
        return *out;
    }

    // A picture served at `path`, counting its requests.
    std::shared_ptr<std::atomic<int>> servePicture(const std::string& path, std::string* bytes) {
        std::ifstream in(gfx::Image::resourceRoot() + "/HaveNoneData@2x.png", std::ios::binary);
        *bytes = std::string(std::istreambuf_iterator<char>(in), {});
        auto count = std::make_shared<std::atomic<int>>(0);
        service().route("GET", path, [count, png = *bytes](const svc::ServiceRequest&) {
            ++*count;
            return svc::ServiceReply::text(png, "image/png");
        });
        return count;
    }
};

TEST_F(ImageLoaderTest, ImagesComeFromMemoryThenDiskThenNetwork) {
    auto loader = net::ImageLoader::shared();
    const std::string path = "/test/picture.png";
    std::string png;
    auto served = servePicture(path, &png);
    Loaded first = load(path);
    ASSERT_FALSE(first.error);
    EXPECT_FALSE(first.fromCache);
    EXPECT_EQ(first.data, png);
    EXPECT_EQ(loader->diskCacheCount(), 1u);
    EXPECT_EQ(loader->diskCacheSize(), png.size());
    EXPECT_EQ(loader->diskCacheDirectory().rfind(sandbox() + "/Library/Caches/", 0), 0u);

    Loaded again = load(path);
    EXPECT_TRUE(again.fromCache);
    loader->clearMemory();
    EXPECT_EQ(loader->memoryCost(), 0u);
    Loaded fromDisk = load(path);
    EXPECT_TRUE(fromDisk.fromCache);
    EXPECT_EQ(fromDisk.data, first.data);
    EXPECT_EQ(*served, 1);

    bool cleaned = false;
    loader->clearDisk([&] { cleaned = true; });
    runUntilIdle();
    EXPECT_TRUE(cleaned);
    EXPECT_EQ(loader->diskCacheSize(), 0u);
    loader->clearMemory();
    EXPECT_FALSE(load(path).fromCache);

    loader->setMemoryLimit(100);
    EXPECT_EQ(loader->memoryCost(), 0u);

    Loaded missing = load("/zoq/static/nothing.png");
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->code, fnd::url_error::kBadServerResponse);
}

TEST_F(ImageLoaderTest, CachedBytesThatDoNotDecodeAreDroppedAndFetchedAgain) {
    auto loader = net::ImageLoader::shared();
    std::string png;
    auto served = servePicture("/test/banner.png", &png);
    const std::string address = url("/test/banner.png");
    for (const std::string& broken : {png.substr(0, png.size() / 2), std::string("<html>gateway</html>"),
                                      std::string(png.size(), '\0')}) {
        SCOPED_TRACE(broken.size());
        loader->storeImage(address, broken);
        loader->clearMemory(); // as on a later start: only the disk cache holds it
        const int before = *served;
        Loaded loaded = load("/test/banner.png");
        ASSERT_FALSE(loaded.error);
        EXPECT_FALSE(loaded.fromCache);
        EXPECT_EQ(loaded.data, png);
        EXPECT_EQ(*served, before + 1);
        loader->clearMemory();
        EXPECT_EQ(loader->cachedImage(address), png); // the good picture replaced it on disk
    }
    // A file found whole once and changed on the disk afterwards (not through
    // the loader) is checked again, and dropped when it no longer decodes.
    loader->clearMemory();
    ASSERT_TRUE(loader->cachedImage(address));
    for (const auto& entry : std::filesystem::directory_iterator(loader->diskCacheDirectory()))
        if (entry.is_regular_file()) std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << png.substr(0, 100);
    loader->clearMemory();
    const int beforeChange = *served;
    EXPECT_FALSE(load("/test/banner.png").fromCache);
    EXPECT_EQ(*served, beforeChange + 1);

    // A JPEG cut short decodes with grey where its data ends: it is no whole
    // picture either, on the disk or from the network.
    std::vector<uint32_t> pixels(size_t(320) * 200);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    const std::string jpeg = gfx::Image::fromPixels(320, 200, pixels)->jpegData(0.9);
    const std::string cut = jpeg.substr(0, jpeg.size() / 2);
    auto jpegServed = std::make_shared<std::atomic<int>>(0);
    auto body = std::make_shared<std::string>(jpeg);
    service().route("GET", "/test/banner.jpg", [jpegServed, body](const svc::ServiceRequest&) {
        ++*jpegServed;
        return svc::ServiceReply::text(*body, "image/jpeg");
    });
    const std::string jpegAddress = url("/test/banner.jpg");
    loader->storeImage(jpegAddress, cut);
    loader->clearMemory();
    Loaded healed = load("/test/banner.jpg");
    EXPECT_FALSE(healed.fromCache);
    EXPECT_EQ(healed.data, jpeg);
    EXPECT_EQ(*jpegServed, 1);
    loader->removeImage(jpegAddress);
    *body = cut;
    load("/test/banner.jpg");
    EXPECT_FALSE(loader->cachedImage(jpegAddress));

    // Bytes from the network that are no picture are handed on but not kept.
    Loaded notAPicture = load("/__admin/download?size=5000");
    EXPECT_EQ(notAPicture.data.size(), 5000u);
    EXPECT_FALSE(loader->cachedImage(url("/__admin/download?size=5000")));
}

// A load that brings the bytes the disk holds already leaves the file as it
// is; other bytes replace it.
TEST_F(ImageLoaderTest, TheSameBytesAgainDoNotReplaceTheFile) {
    auto loader = net::ImageLoader::shared();
    std::string png;
    servePicture("/test/again.png", &png);
    const std::string address = url("/test/again.png");
    // The cache holds this one picture.
    auto file = [&] {
        for (const auto& entry : std::filesystem::directory_iterator(loader->diskCacheDirectory()))
            if (entry.is_regular_file()) return entry.path().string();
        return std::string();
    };
    auto inode = [&] {
        struct stat st {};
        return ::stat(file().c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    net::ImageLoader::Options refresh;
    refresh.refreshCached = true;
    ASSERT_FALSE(load("/test/again.png", refresh).error);
    const ino_t first = inode();
    ASSERT_NE(first, ino_t(0));
    ASSERT_FALSE(load("/test/again.png", refresh).error);
    EXPECT_EQ(inode(), first);

    const std::string other = png.substr(0, png.size() - 1) + "x";
    loader->storeImage(address, other);
    EXPECT_NE(inode(), first);
    loader->clearMemory();
    std::ifstream in(file(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), other);
}

// The mark of bytes found whole is kept on the picture's own file: a later
// start finds it there, bytes written over it no longer match it, and the
// cache's folder holds the pictures alone (marks an older version kept in a
// folder of their own are dropped).
TEST_F(ImageLoaderTest, AWholeMarkTravelsWithItsFile) {
    namespace fs = std::filesystem;
    auto loader = net::ImageLoader::shared();
    std::string png;
    servePicture("/test/marked.png", &png);
    const std::string address = url("/test/marked.png");
    fs::create_directories(loader->diskCacheDirectory() + "/.whole");
    std::ofstream(loader->diskCacheDirectory() + "/.whole/stale") << "1 2";
    ASSERT_FALSE(load("/test/marked.png").error);
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(loader->diskCacheDirectory()))
        entries.push_back(entry.path().filename().string());
    ASSERT_EQ(entries.size(), 1u);
    // The mark rides on a user extended attribute, which not every filesystem keeps.
    const std::string probe = sandbox() + "/xattr-probe";
    ASSERT_TRUE(std::ofstream(probe).good());
    if (::setxattr(probe.c_str(), "user.harvest.probe", "1", 1, 0) != 0)
        GTEST_SKIP() << "no user extended attributes here: " << std::strerror(errno);
    loader->clearMemory();  // as on a later start
    EXPECT_TRUE(loader->markedWhole(address, png));
    EXPECT_FALSE(loader->markedWhole(address, png + "x"));
    // A mark of other bytes (the file rewritten in place with another whole
    // picture) costs one decode, then the file carries its own mark again.
    const std::string file = loader->diskCacheDirectory() + "/" + entries[0];
    ASSERT_EQ(::setxattr(file.c_str(), "user.harvest.whole", "1 2", 3, 0), 0);
    loader->clearMemory();
    EXPECT_EQ(loader->cachedImage(address), png);
    loader->clearMemory();
    EXPECT_TRUE(loader->markedWhole(address, png));
    const std::string other = png.substr(0, png.size() - 1) + "x";
    std::ofstream(loader->diskCacheDirectory() + "/" + entries[0], std::ios::binary | std::ios::trunc) << other;
    EXPECT_FALSE(loader->markedWhole(address, other));
    EXPECT_EQ(loader->cachedImage(address), std::nullopt) << "its last byte is no PNG's";
}

TEST_F(ImageLoaderTest, CookieHandlingIsOnlyForLoadsThatAskForIt) {
    auto store = net::CookieStore::shared();
    load("/__admin/setCookie?name=a&value=1&attributes=Path%3D%2F");
    EXPECT_TRUE(store->cookies().empty());
    net::ImageLoader::Options withCookies;
    withCookies.handleCookies = true;
    withCookies.refreshCached = true;
    load("/__admin/setCookie?name=a&value=1&attributes=Path%3D%2F", withCookies);
    ASSERT_EQ(store->cookies().size(), 1u);

    load("/register/service/create?v=1");
    EXPECT_EQ(service().state().requestLog("/register/service/create").at(0).header("Cookie"), "");
    load("/register/service/create?v=2", withCookies);
    EXPECT_EQ(service().state().requestLog("/register/service/create").at(1).header("Cookie"), "a=1");
}

} // namespace
