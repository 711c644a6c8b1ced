#include <gtest/gtest.h>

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
};

TEST_F(ImageLoaderTest, ImagesComeFromMemoryThenDiskThenNetwork) {
    auto loader = net::ImageLoader::shared();
    const std::string path = "/__admin/download?size=5000";
    Loaded first = load(path);
    ASSERT_FALSE(first.error);
    EXPECT_FALSE(first.fromCache);
    EXPECT_EQ(first.data.size(), 5000u);
    EXPECT_EQ(loader->diskCacheCount(), 1u);
    EXPECT_EQ(loader->diskCacheSize(), 5000u);
    EXPECT_EQ(loader->diskCacheDirectory().rfind(sandbox() + "/Library/Caches/", 0), 0u);

    Loaded again = load(path);
    EXPECT_TRUE(again.fromCache);
    loader->clearMemory();
    EXPECT_EQ(loader->memoryCost(), 0u);
    Loaded fromDisk = load(path);
    EXPECT_TRUE(fromDisk.fromCache);
    EXPECT_EQ(fromDisk.data, first.data);
    EXPECT_EQ(service().state().requestLog("/__admin/download").size(), 0u);  // admin paths are not logged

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
