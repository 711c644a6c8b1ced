/*
 * Tests the shared statistics and share services, which record each call with its arguments so the
 * tests can read back what was asked of them. The statistics test sets configuration before start,
 * then checks events and timed page views against the harness clock that runFor advances. The
 * share fixture registers three networks in SetUp. The share tests then check that post answers
 * only after control returns to the queue, how the configured outcome, install state and platform
 * name decide the response code, and which open-URL schemes the service claims as its own.
 */
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/sdk/ShareService.h"
#include "platform/sdk/StatisticsService.h"
#include "platform/testing/HarvestTest.h"

using namespace sdk;
using Net = ShareService::Network;

// Empty fixture: the harness base supplies the clock and queue helpers, runFor and runUntilIdle,
// used below.
class SdkServicesTest : public harness::HarvestTest {};

TEST_F(SdkServicesTest, StatisticsRecordsConfigurationStartEventsAndPages) {
    auto stats = StatisticsService::shared();
    // shared() hands back the same pointer each time, so every setter below lands on the one
    // instance under test.
    EXPECT_EQ(stats, StatisticsService::shared());
    // Starting before an app key is set fails. The recorder is cleared afterwards so this failed
    // attempt stays out of the call list compared below.
    EXPECT_FALSE(stats->start()) << "no app key yet";
    stats->recorder().clear();

    stats->setAppKey("0123456789abcdef01234567");
    stats->setChannelId("App Store");
    stats->setAppVersion("3.2.1");
    // sharedConfig carries what the three setters stored. Crash reporting comes out enabled
    // although no setter here turned it on.
    EXPECT_TRUE(stats->start(stats->sharedConfig()));
    EXPECT_TRUE(stats->isStarted());
    EXPECT_EQ(stats->activeConfig().appKey, "0123456789abcdef01234567");
    EXPECT_EQ(stats->activeConfig().channelId, "App Store");
    EXPECT_TRUE(stats->activeConfig().crashReportEnabled);
    EXPECT_EQ(stats->appVersion(), "3.2.1");
    // start is recorded with the key, the channel and two flags written as YES or NO; the YES
    // matches the enabled crash reporting checked above.
    EXPECT_EQ(stats->calls(), (std::vector<RecordedCall>{
                                  {"setAppKey", {"0123456789abcdef01234567"}},
                                  {"setChannelId", {"App Store"}},
                                  {"setAppVersion", {"3.2.1"}},
                                  {"start", {"0123456789abcdef01234567", "App Store", "YES", "NO"}},
                              }));

    stats->event("zoq_click_sy");
    stats->event("share", {{"target", "qq"}});
    stats->beginLogPageView("Home");
    // Advancing the clock by 2.5 seconds between begin and end is what the visit's seconds field
    // records.
    runFor(2.5);
    stats->endLogPageView("Home");
    // Ending a page that was never begun adds no visit, so the list below still holds only Home.
    stats->endLogPageView("NeverBegun");
    ASSERT_EQ(stats->events().size(), 2u);
    EXPECT_EQ(stats->events()[1].attributes.at("target"), "qq");
    ASSERT_EQ(stats->pageVisits().size(), 1u);
    EXPECT_EQ(stats->pageVisits()[0].page, "Home");
    EXPECT_DOUBLE_EQ(stats->pageVisits()[0].seconds, 2.5);
    // Ending Home also took it off the open pages.
    EXPECT_TRUE(stats->openPages().empty());
}

// SetUp registers an id, a key and a redirect URL for each network. The open-URL test builds its
// schemes from these ids, and the first recorded call is the WeChat registration.
class ShareServiceTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        share = ShareService::shared();
        share->registerWeChat("wx0123456789abcdef", "wechat-secret", "https://api.example/h");
        share->registerQQ("1105843922", "qqKey0123456789A", "https://api.example/h");
        share->registerWeibo("3921700954", "weibo-secret", "https://api.example/h");
    }
    std::shared_ptr<ShareService> share;
};

TEST_F(ShareServiceTest, PostRecordsItsArgumentsAndAnswersLaterOnTheMainQueue) {
    auto image = std::make_shared<int>(1);
    auto screen = std::make_shared<int>(2);
    // Content settings are keyed by the platform string, while message types are keyed by the
    // Network enum.
    share->setContentSettings("wxsession", {"https://api.example/p", "Title"});
    share->setMessageType(Net::WeChat, 0);
    std::vector<int> codes;
    // post stores the platform, text, image, optional resource and presenter, and queues the
    // callback instead of calling it.
    share->post("sina", "textURL", image, ShareService::URLResource{"https://api.example/p", 0}, screen,
                [&](const ShareService::Response& r) {
                    codes.push_back(r.code);
                    // The response data is keyed by the platform the post was made to.
                    EXPECT_EQ(r.data.begin()->first, "sina");
                });
    // Checked before the queue runs, so the callback has not fired yet.
    EXPECT_TRUE(codes.empty()) << "never inside the call";
    runUntilIdle();
    // With no outcome set, the post answers 200.
    EXPECT_EQ(codes, (std::vector<int>{200}));

    auto posts = share->posts();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].platform, "sina");
    EXPECT_EQ(posts[0].text, "textURL");
    EXPECT_EQ(posts[0].image, image);
    EXPECT_EQ(posts[0].resource->url, "https://api.example/p");
    // The presenter is held weakly, so lock() gives back the screen only while the test still owns
    // it.
    EXPECT_EQ(posts[0].presenter.lock(), screen);
    EXPECT_EQ(share->contentSettings("wxsession")->title, "Title");
    EXPECT_EQ(share->messageType(Net::WeChat), 0);
    // Only WeChat had a message type set, so the QQ lookup comes back empty.
    EXPECT_FALSE(share->messageType(Net::QQ));
}

TEST_F(ShareServiceTest, OutcomesForFailuresMissingAppsAndUnknownPlatforms) {
    // outcome is the code setOutcome makes a post answer with, qqInstalled sets the QQ network's
    // install state, and expected is the code the callback should see.
    struct Case {
        std::string platform;
        int outcome;
        bool qqInstalled;
        int expected;
    };
    // qzone answers kNotInstalled despite outcome 200 because QQ is marked missing, so it counts
    // under the QQ network. facebook maps to no network and gets kUnknownPlatform.
    for (const Case& c : std::vector<Case>{
             {"wxtimeline", 200, true, 200},
             {"qq", 2009, true, 2009},
             {"qzone", 200, false, ShareService::kNotInstalled},
             {"facebook", 200, true, ShareService::kUnknownPlatform},
         }) {
        share->setOutcome(c.outcome);
        share->setInstalled(Net::QQ, c.qqInstalled);
        int code = -1;
        // Posts with no image, no resource and an empty presenter still answer.
        share->post(c.platform, "t", nullptr, std::nullopt, {}, [&](const ShareService::Response& r) { code = r.code; });
        runUntilIdle();
        EXPECT_EQ(code, c.expected) << c.platform;
    }
    // A delayed answer arrives on the clock.
    share->setOutcome(200, 3);
    int code = -1;
    share->post("qq", "t", nullptr, std::nullopt, {}, [&](const ShareService::Response& r) { code = r.code; });
    // 2.9 seconds falls short of the 3-second delay, so the code is still -1. Another 0.2 brings
    // the clock to 3.1 and delivers the answer.
    runFor(2.9);
    EXPECT_EQ(code, -1);
    runFor(0.2);
    EXPECT_EQ(code, 200);
}

TEST_F(ShareServiceTest, OpenURLHandBackClaimsOnlyRegisteredSchemes) {
    struct Case {
        std::string url;
        bool mine;
    };
    // Only schemes built from the registered ids are claimed, and the upper-case WB and QQ forms
    // count too. A different wx id, an https URL whose host holds the id, text that is no URL, and
    // the empty string are all refused.
    for (const Case& c : std::vector<Case>{
             {"wx0123456789abcdef://platformId=wechat", true},
             {"tencent1105843922://qzapp/mqzone/0", true},
             {"QQ41E9D6D2://response_from_qq?source=qq", true},
             {"wb3921700954://response?id=1", true},
             {"WB3921700954://response", true},
             {"zoqios://open?x=1", false},
             {"wx0000000000000000://x", false},
             {"https://wx0123456789abcdef.example/", false},
             {"not a url", false},
             {"", false},
         })
        EXPECT_EQ(share->handleOpenURL(c.url), c.mine) << c.url;
    // Every handleOpenURL call is recorded, the empty one included, and it is the last call made.
    auto calls = share->calls();
    EXPECT_EQ(calls.back(), (RecordedCall{"handleOpenURL", {""}}));
    EXPECT_EQ(calls[0], (RecordedCall{"registerWeChat", {"wx0123456789abcdef", "wechat-secret", "https://api.example/h"}}));
}
