/*
 * Drives the launch advert's cache against the fixture's advert service. Each fetch() posts the
 * launch-position query, downloads the listed picture to adImagePath, and stores the picture and
 * link URLs in user defaults under kPicFileURLKey and kPicLinkKey. Tests shape the reply with
 * setAdverts or a replacement route. They then check the file, the two keys and how often a
 * picture path was served. A "#" in either field counts as none, and each failure tested,
 * including a picture that will not decode, must leave neither file nor keys behind.
 */
#include "platform/foundation/FileManager.h"
#include "platform/graphics/Image.h"
#include "shell/advert/QVMAdvertQuery.h"
#include "shell/advert/QVMAdvertViewController.h"
#include "tests/shell/advert/StandInAdvertFixture.h"

using nlohmann::json;
using Advert = QVMAdvertViewController;

class LaunchAdvertCacheTest : public StandInAdvertTest {
protected:
    // Path of the service's default launch picture. received(kPicture) counts its downloads, and
    // url(kPicture) is the absolute form that is stored in defaults.
    static constexpr const char* kPicture = "/zoq/static/advert/launch.jpg";

    std::string file() const { return Advert::adImagePath(); }
    // Checks only that the file exists, not that it decodes; hasCachedPicture is the check that
    // reads it.
    bool cached() const { return fnd::FileManager::fileExists(file()); }
    std::string link() { return defaults()->stringForKey(Advert::kPicLinkKey); }
    std::string picture() { return defaults()->stringForKey(Advert::kPicFileURLKey); }
    // Settling the network waits for both the query and the picture download, so assertions after
    // fetch() see the finished cache.
    void fetch() {
        Advert::requestLaunchAdImage();
        settleNetwork();
    }
    // Replaces the service's whole launch list with this one item.
    void launchAdvert(const json& item) { setAdverts(QVMAdvertQuery::kLaunchPosition, json::array({item})); }
};

TEST_F(LaunchAdvertCacheTest, FetchCachesThePictureAndItsKeysForTheNextLaunch) {
    fetch();
    // One fetch makes exactly one query: a POST whose parentcode names the launch position.
    auto queries = service().state().requestLog(QVMAdvertQuery::kPath);
    ASSERT_EQ(queries.size(), 1u);
    EXPECT_EQ(queries[0].method, "POST");
    EXPECT_EQ(queries[0].param("parentcode"), "yxgl_advertinfo_tpk_app_ios_hdy");

    ASSERT_TRUE(cached());
    auto image = gfx::Image::fromFile(file());  // the JPEG is read back as it was served
    ASSERT_TRUE(image);
    // A width of 750 pixels identifies the service's default launch picture.
    EXPECT_EQ(image->pixelWidth(), 750);
    EXPECT_EQ(picture(), url(kPicture));
    EXPECT_EQ(link(), url("/m/tpk/contract/detail.do?encryptId=TmV3YmllMDAx%2B%2F%3D"));  // the product it shows
}

TEST_F(LaunchAdvertCacheTest, SameURLWithTheFilePresentIsNotFetchedAgainButAMissingFileIs) {
    fetch();
    ASSERT_EQ(received(kPicture), 1u);
    // Same URL with the file on disk, so the second fetch must not download again and the count
    // stays at 1.
    fetch();
    EXPECT_EQ(received(kPicture), 1u);
    EXPECT_TRUE(cached());

    // With the file gone but the keys unchanged, the next fetch downloads again, so the count goes
    // to 2.
    fnd::FileManager::removeItem(file());
    fetch();
    EXPECT_EQ(received(kPicture), 2u);
    EXPECT_TRUE(cached());
}

TEST_F(LaunchAdvertCacheTest, ANewPictureReplacesTheOldOne) {
    fetch();
    launchAdvert({{"picurl", "/zoq/static/advert/banner_1.jpg"}, {"piclink", "/m/demo/next.do"}});
    fetch();
    EXPECT_EQ(picture(), url("/zoq/static/advert/banner_1.jpg"));
    EXPECT_EQ(link(), url("/m/demo/next.do"));
    auto image = gfx::Image::fromFile(file());
    ASSERT_TRUE(image);
    // A height of 388 pixels tells banner_1 from the default launch picture, so the file was
    // overwritten.
    EXPECT_EQ(image->pixelHeight(), 388);
}

TEST_F(LaunchAdvertCacheTest, NoneIsNeverStored) {
    // A link of "#": the picture is cached, the link is not, so a tap does nothing.
    launchAdvert({{"picurl", "/zoq/static/advert/launch.jpg"}, {"piclink", "#"}});
    fetch();
    EXPECT_TRUE(cached());
    EXPECT_EQ(picture(), url(kPicture));
    EXPECT_FALSE(defaults()->containsKey(Advert::kPicLinkKey));

    // A picture of "#": nothing cached, nothing stored.
    launchAdvert({{"picurl", "#"}, {"piclink", "/m/demo/index.do"}});
    fetch();
    // The picture key was set in the first half of this test, yet this fetch clears it.
    EXPECT_FALSE(cached());
    EXPECT_FALSE(defaults()->containsKey(Advert::kPicFileURLKey));
    EXPECT_FALSE(defaults()->containsKey(Advert::kPicLinkKey));
}

TEST_F(LaunchAdvertCacheTest, APictureWithoutALinkDoesNotInheritAnOlderLink) {
    fetch();
    ASSERT_FALSE(link().empty());
    fnd::FileManager::removeItem(file());  // gone, its keys still there
    // The new picture's link is none, so the link left from the earlier fetch must be removed
    // rather than kept beside the new picture.
    launchAdvert({{"picurl", "/zoq/static/advert/banner_2.jpg"}, {"piclink", "#"}});
    fetch();
    EXPECT_TRUE(cached());
    EXPECT_FALSE(defaults()->containsKey(Advert::kPicLinkKey));
}

TEST_F(LaunchAdvertCacheTest, FailuresDeleteTheCachedPictureAndItsKeys) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const std::vector<Case> cases = {
        {"empty list", [&] { setAdverts(QVMAdvertQuery::kLaunchPosition, json::array()); }},
        {"list not an array", [&] { setAdverts(QVMAdvertQuery::kLaunchPosition, json::object()); }},
        {"server refusal", [&] { service().state().forceEnvelopeCode(QVMAdvertQuery::kPath, 9, 1, "维护"); }},
        {"transport failure", [&] { service().state().forceHTTPStatus(QVMAdvertQuery::kPath, 500); }},
        {"picture missing on the server",
         [&] { launchAdvert({{"picurl", "/zoq/static/advert/nothing.jpg"}, {"piclink", "/m/demo/index.do"}}); }},
    };
    for (const auto& c : cases) {
        // nullptr puts back a launch list whose fetch caches a picture, as the assertion below
        // requires. Each case therefore starts from a full cache.
        setAdverts(QVMAdvertQuery::kLaunchPosition, nullptr);
        fetch();
        ASSERT_TRUE(cached()) << c.what;
        c.arrange();
        // After the arranged failure, the refetch must remove the earlier file and both keys
        // instead of leaving the last good advert.
        fetch();
        EXPECT_FALSE(cached()) << c.what;
        EXPECT_FALSE(defaults()->containsKey(Advert::kPicFileURLKey)) << c.what;
        EXPECT_FALSE(defaults()->containsKey(Advert::kPicLinkKey)) << c.what;
    }
}

TEST_F(LaunchAdvertCacheTest, AListThatComesWithAnErrorIsStillCached) {
    // No result code: the client reports an error beside the reply.
    const json reply = {{"data", {{"list", {{{"picurl", url(kPicture)}, {"piclink", url("/m/demo/index.do")}}}}}}};
    // This route replaces the answer for the query path, so the reply carries no retcode at all;
    // picture and link are already absolute.
    service().route("POST", QVMAdvertQuery::kPath,
                    [reply](const svc::ServiceRequest&) { return svc::ServiceReply::json(reply); });
    fetch();
    EXPECT_TRUE(cached());
    EXPECT_EQ(picture(), url(kPicture));
    EXPECT_EQ(link(), url("/m/demo/index.do"));
}

TEST_F(LaunchAdvertCacheTest, DeleteTakesTheKeysOnlyWhenTheFileWasThere) {
    defaults()->setString("https://x/a.jpg", Advert::kPicFileURLKey);
    defaults()->setString("https://x/a.do", Advert::kPicLinkKey);
    // With no file on disk, the keys are left alone.
    Advert::deleteAdsImage();
    EXPECT_TRUE(defaults()->containsKey(Advert::kPicFileURLKey));
    EXPECT_TRUE(defaults()->containsKey(Advert::kPicLinkKey));

    // Any decodable JPEG at the path makes the second delete remove the file and both keys.
    ASSERT_TRUE(fnd::FileManager::writeFile(file(), gfx::Image::withColor(gfx::Color::redColor())->jpegData(0.8)));
    Advert::deleteAdsImage();
    EXPECT_FALSE(cached());
    EXPECT_FALSE(defaults()->containsKey(Advert::kPicFileURLKey));
    EXPECT_FALSE(defaults()->containsKey(Advert::kPicLinkKey));
}

TEST_F(LaunchAdvertCacheTest, TheStandInAnswersEveryPosition) {
    for (const char* position : {QVMAdvertQuery::kLaunchPosition, QVMAdvertQuery::kPopoverNewPosition,
                                 QVMAdvertQuery::kPopoverOldPosition, QVMAdvertQuery::kBannerPosition,
                                 QVMAdvertQuery::kMinePosition}) {
        json reply;
        bool done = false;
        // Queries the position directly, without the launch cache, and waits for the callback.
        QVMAdvertQuery::queryAdvert(position, [&](const json& r, const std::optional<fnd::Error>& e) {
            EXPECT_FALSE(e) << position;
            reply = r;
            done = true;
        });
        ASSERT_TRUE(waitFor([&] { return done; }));
        ASSERT_TRUE(reply["data"]["list"].is_array()) << position;
        ASSERT_FALSE(reply["data"]["list"].empty()) << position;
        // Every picture is served by the stand-in itself.
        for (const auto& item : reply["data"]["list"]) {
            const std::string picurl = item["picurl"];
            // rfind with position 0 is a starts-with check, so every picurl must be an absolute
            // URL on the fixture's service.
            ASSERT_EQ(picurl.rfind(service().baseURL(), 0), 0u) << picurl;
            auto got = get(picurl.substr(service().baseURL().size()));
            EXPECT_EQ(got.response.statusCode, 200) << picurl;
            EXPECT_TRUE(gfx::Image::decode(got.response.body)) << picurl;
        }
    }
}

TEST_F(LaunchAdvertCacheTest, ABrokenCachedPictureIsDroppedAndFetchedAgain) {
    fetch();
    // The bytes as served, used both to corrupt the file and to compare against the refetched one.
    const std::string whole = *fnd::FileManager::readFile(file());
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"random", std::string("\xFF\xD8\xFF\xE0 not a picture at all")},
        {"truncated", whole.substr(0, whole.size() / 2)},
        {"empty", ""},
    };
    // Download count before the cases; each case must add exactly one.
    size_t fetched = received(kPicture);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(fnd::FileManager::writeFile(file(), c.bytes));
        // The launch finds no picture to show, and the same address is fetched again.
        EXPECT_FALSE(Advert::hasCachedPicture());
        // The failed check also removes the file, so the next fetch sees no file and downloads the
        // same URL again.
        EXPECT_FALSE(cached());
        fetch();
        EXPECT_EQ(received(kPicture), ++fetched);
        EXPECT_TRUE(Advert::hasCachedPicture());
        // The refetched file is byte for byte what the service serves.
        EXPECT_EQ(*fnd::FileManager::readFile(file()), whole);
        EXPECT_EQ(picture(), url(kPicture));
    }
    // Cut short on the way: the body that was served is not kept.
    service().route("GET", kPicture, [whole](const svc::ServiceRequest&) {
        svc::ServiceReply reply;
        reply.status = 200;
        reply.contentType = "image/jpeg";
        // A third of the body, with status 200 and an image content type, so only decoding can
        // show that the download is broken.
        reply.body = whole.substr(0, whole.size() / 3);
        return reply;
    });
    fnd::FileManager::removeItem(file());
    fetch();
    EXPECT_FALSE(cached());
    // The rejected download also clears the picture key, as a failed fetch does.
    EXPECT_FALSE(defaults()->containsKey(Advert::kPicFileURLKey));
}
