/*
 * Tests the version check service, which fetches the version file, compares its versionId with the
 * bundle version 3.2.0, and after a delay posts versionRise or mustVersionUpdate. SetUp creates
 * the service and records each of these two notifications in posted_, with its description and the
 * clock time. check runs one versionUpdateWithLaunch and waits for its completion;
 * namesAfterASecond advances 1.5 seconds, then drains and returns the posted names.
 */
#include <any>
#include <string>
#include <vector>

#include "core/services/QVMVersionCheckService.h"
#include "core/services/QVMVersionFileRequest.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "tests/core/services/StaticFileFixture.h"

using nlohmann::json;

class QVMVersionCheckServiceTest : public StaticFileTest {
protected:
    struct Posted {
        std::string name;
        std::string description;
        double at = 0;
    };

    void SetUp() override {
        StaticFileTest::SetUp();
        service_ = QVMVersionCheckService::create();
        for (const char* name :
             {QVMVersionCheckService::kVersionRiseNotification, QVMVersionCheckService::kMustVersionUpdateNotification})
            observers_.push_back(fnd::NotificationCenter::defaultCenter()->addObserver(name, [this](const fnd::Notification& n) {
                const auto* text = std::any_cast<std::string>(&n.object);
                posted_.push_back({n.name, text ? *text : "<none>", fnd::Clock::shared().now()});
            }));
    }
    void TearDown() override {
        // Observers are dropped first, then the service, then the base fixture.
        observers_.clear();
        service_.reset();
        StaticFileTest::TearDown();
    }

    void publish(const json& file) { serve(QVMVersionFileRequest::kVersionPath, file); }
    static json file(const std::string& version, bool mustUpdate, const std::string& description = "新版本") {
        return {{"retcode", 0}, {"data", {{"versionId", version}, {"description", description}, {"mustUpdate", mustUpdate}}}};
    }

    // One check (at launch or on return); returns the virtual time the reply was looked at.
    double check(bool launch) {
        bool done = false;
        service_->versionUpdateWithLaunch(launch, [&done] { done = true; });
        EXPECT_TRUE(waitFor([&done] { return done; }));
        // The time is read once the completion has run, so delays are measured from the reply.
        return fnd::Clock::shared().now();
    }
    std::vector<std::string> namesAfterASecond() {
        // 1.5 seconds covers the one-second delay with margin; clearing posted_ means each call
        // sees only new notifications.
        runFor(1.5);
        std::vector<std::string> names;
        for (const auto& p : posted_) names.push_back(p.name);
        posted_.clear();
        return names;
    }

    std::shared_ptr<QVMVersionCheckService> service_;
    std::vector<fnd::ObserverToken> observers_;
    std::vector<Posted> posted_;
};

TEST_F(QVMVersionCheckServiceTest, VersionsCompareByNumericSearchAndTheLongerIsNewer) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Versions compare segment by segment as numbers: "3.10" > "3.9" and "3.02" == "3.2". When one
    // is a prefix of the other, the longer is newer, so "3.2" < "3.2.0". Trailing letters still
    // order ("3.2.0b" > "3.2.0a"), and 20-digit segments compare without overflow.
    for (const auto& c : std::vector<Case>{{"3.10", "3.9", 1},
                                           {"3.2", "3.2.0", -1},
                                           {"3.2.0.0", "3.2", 1},
                                           {"3.2.1", "3.2", 1},
                                           {"3.02", "3.2", 0},
                                           {"3.2.0", "3.2.0", 0},
                                           {"2.9.9", "3.0", -1},
                                           {"10.0", "9.99", 1},
                                           {"3.2.0b", "3.2.0a", 1},
                                           {"99999999999999999999.1", "99999999999999999998.9", 1}}) {
        EXPECT_EQ(QVMVersionCheckService::compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapping the arguments must negate the result.
        EXPECT_EQ(QVMVersionCheckService::compareVersions(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST_F(QVMVersionCheckServiceTest, OptionalUpdateIsAnnouncedOneSecondAfterLaunchOnly) {
    publish(file("3.10.0", false, "修复了一些问题")); // the bundle is 3.2.0: 10 > 2 by number
    EXPECT_TRUE(service_->answers(QVMLaunchService::Callback::DidFinishLaunching));
    EXPECT_TRUE(service_->answers(QVMLaunchService::Callback::WillEnterForeground));
    EXPECT_TRUE(service_->answers(QVMLaunchService::Callback::DidReceiveRemoteNotificationFetch));

    const double replied = check(true);
    // Nothing is posted at 0.99 seconds, and exactly one notification by 1.01 seconds.
    runFor(0.99);
    EXPECT_TRUE(posted_.empty());
    runFor(0.02);
    ASSERT_EQ(posted_.size(), 1u);
    EXPECT_EQ(posted_[0].name, "versionRise");
    EXPECT_EQ(posted_[0].description, "修复了一些问题");
    EXPECT_NEAR(posted_[0].at - replied, 1.0, 1e-6);
    posted_.clear();

    // A check on return with an optional update still fetches the file, bringing the request count
    // to 2, but posts nothing.
    check(false);
    EXPECT_TRUE(namesAfterASecond().empty());
    EXPECT_EQ(requests(QVMVersionFileRequest::kVersionPath), 2u);
}

TEST_F(QVMVersionCheckServiceTest, RequiredUpdateIsAnnouncedAtLaunchAndEveryReturn) {
    publish(file("3.2.1", true));
    EXPECT_TRUE(service_->didFinishLaunchingWithOptions(json::object()));
    // Launch starts the check itself; the test waits until the delayed post is scheduled as a main
    // run-loop timer.
    ASSERT_TRUE(waitFor([] { return fnd::RunLoop::main().timerCount() > 0; }));
    EXPECT_EQ(namesAfterASecond(), std::vector<std::string>{"mustVersionUpdate"});
    // A required update is posted again on every return, not only at launch.
    for (int i = 0; i < 2; ++i) {
        check(false);
        EXPECT_EQ(namesAfterASecond(), std::vector<std::string>{"mustVersionUpdate"});
    }
}

TEST_F(QVMVersionCheckServiceTest, NothingIsAnnouncedWithoutANewerValidFile) {
    const json cases[] = {
        file("3.2.0", true),                 // equal
        file("3.2", true),                   // shorter: older
        file("3.1.9", true),                 // older
        {{"retcode", 1}, {"resultMsg", "x"}, {"data", file("9.0", true)["data"]}},
        {{"retcode", 0}},                    // no data
        {{"retcode", 0}, {"data", {{"description", "x"}, {"mustUpdate", true}}}}, // no versionId
        {{"retcode", 0}, {"data", "9.0"}},   // data of the wrong kind
        json::array({1, 2}),                 // not an object
    };
    // Each case is checked both at launch and on return.
    for (const auto& c : cases) {
        publish(c);
        check(true);
        check(false);
        EXPECT_TRUE(namesAfterASecond().empty()) << c.dump();
    }
    // A failed request.
    service().state().forceHTTPStatus("/zoq" + std::string(QVMVersionFileRequest::kVersionPath), 500);
    check(true);
    EXPECT_TRUE(namesAfterASecond().empty());
}

TEST_F(QVMVersionCheckServiceTest, TheServedFileNamesTheBundleVersion) {
    // The default served file names the bundle's own version, so nothing is posted.
    check(true); // the stand-in's own file
    EXPECT_TRUE(namesAfterASecond().empty());
}
