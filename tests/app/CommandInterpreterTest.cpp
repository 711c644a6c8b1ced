#include <fstream>
#include <sstream>

#include "app/CommandInterpreter.h"
#include "app/ScriptRunner.h"
#include "app/ServiceHost.h"
#include "core/network/QVMConfig.h"
#include "core/session/QVMUser.h"
#include "platform/net/ImageLoader.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "shell/advert/QVMShadeGuideView.h"

using app::CommandInterpreter;
using Status = CommandInterpreter::Result::Status;

class CommandInterpreterTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        harness::HarvestTest::SetUp();
        std::string error;
        ASSERT_TRUE(host_.start("", error)) << error;
        interpreter_ = std::make_unique<CommandInterpreter>(&host_, true);
        // Past the guide pages (the tabs script goes through them).
        fnd::UserDefaults::standardUserDefaults()->setString("V3", "GuidPageVersions");
    }
    void TearDown() override {
        interpreter_.reset();
        harness::HarvestTest::TearDown();
    }

    Status run(const std::string& line) {
        auto r = interpreter_->run(line);
        last_ = r.message;
        return r.status;
    }
    std::string script(const std::string& text) {
        std::string path = sandbox() + "/script.txt";
        std::ofstream(path) << text;
        return path;
    }
    int runScript(const std::string& text, std::string* out = nullptr) {
        std::ostringstream os;
        int rc = app::runScript(*interpreter_, script(text), os);
        if (out) *out = os.str();
        return rc;
    }

    app::ServiceHost host_;
    std::unique_ptr<CommandInterpreter> interpreter_;
    std::string last_;
};

TEST(CommandWords, QuotedTextsAndEscapes) {
    std::vector<std::string> w;
    std::string error;
    ASSERT_TRUE(CommandInterpreter::tokenize(R"(type "登录名" "a \"b\" c\\d"  )", w, error));
    EXPECT_EQ(w, (std::vector<std::string>{"type", "登录名", "a \"b\" c\\d"}));
    ASSERT_TRUE(CommandInterpreter::tokenize("tap \"\"", w, error));
    EXPECT_EQ(w, (std::vector<std::string>{"tap", ""}));
    EXPECT_FALSE(CommandInterpreter::tokenize("tap \"open", w, error));
}

TEST_F(CommandInterpreterTest, DrivesTheTabsAndChecksWhatItSees) {
    EXPECT_EQ(run("tab 1"), Status::Failed); // not launched yet
    EXPECT_EQ(run("# a comment"), Status::Ok);
    EXPECT_EQ(run("launch"), Status::Ok);
    EXPECT_EQ(run("expect \"首页\""), Status::Ok);
    EXPECT_EQ(run("expect-not \"首页\""), Status::Failed);
    EXPECT_EQ(run("expect-request /app/collect"), Status::Ok);
    EXPECT_EQ(run("expect-request /app/collect"), Status::Failed); // the mark moved
    // The new-install pop-over is on top; its close button, then the coach
    // mark take the first taps; then the tabs answer.
    EXPECT_EQ(run("tab 1"), Status::Failed);
    EXPECT_EQ(run("wait 1"), Status::Ok);
    EXPECT_EQ(run("tap-image \"ad_close\""), Status::Ok) << last_;
    EXPECT_EQ(run("wait 1"), Status::Ok);
    EXPECT_EQ(run("tab 1"), Status::Failed);
    EXPECT_EQ(run("wait 1"), Status::Ok);
    EXPECT_EQ(run("tab 1"), Status::Ok) << last_;
    EXPECT_EQ(run("expect-screen QVMFinanceComponentViewController"), Status::Ok);
    EXPECT_EQ(run("expect-screen QVMBaseViewController"), Status::Ok); // a kind of
    EXPECT_EQ(run("expect-screen QVMMineViewController"), Status::Failed);
    EXPECT_EQ(run("open-url zoqios://home"), Status::Ok);
    EXPECT_EQ(last_, "handled\n");
    EXPECT_EQ(run("tap-image \"dh_my\""), Status::Ok);
    EXPECT_EQ(run("expect-screen QVMMineViewController"), Status::Ok);
    EXPECT_EQ(run("service sms 654321"), Status::Ok);
    EXPECT_EQ(run("service fail /mapi/user/userInfoOverview -403 2"), Status::Ok);
    EXPECT_EQ(run("service nonsense"), Status::Failed);
    EXPECT_EQ(run("frobnicate"), Status::Malformed);
    EXPECT_EQ(run("tab 9"), Status::Malformed);
    EXPECT_EQ(run("push {\"aps\": {\"alert\": \"hi\"}}"), Status::Ok);
    EXPECT_EQ(run("screen"), Status::Ok);
    EXPECT_NE(last_.find("QVMMineViewController"), std::string::npos);
}

TEST_F(CommandInterpreterTest, TerminateAndLaunchKeepTheSandbox) {
    EXPECT_EQ(run("launch"), Status::Ok);
    EXPECT_TRUE(harness::UIDriver::find<QVMShadeGuideView>());
    EXPECT_EQ(run("wait 1"), Status::Ok);
    EXPECT_EQ(run("tap-image \"ad_close\""), Status::Ok) << last_;
    EXPECT_EQ(run("wait 1"), Status::Ok);
    EXPECT_EQ(run("tap-at 100 100"), Status::Ok);
    EXPECT_EQ(run("wait 1"), Status::Ok);
    EXPECT_EQ(run("terminate"), Status::Ok);
    EXPECT_EQ(run("tab 0"), Status::Failed);
    EXPECT_EQ(run("launch"), Status::Ok);
    // The home coach mark was seen in the first run.
    EXPECT_FALSE(harness::UIDriver::find<QVMShadeGuideView>());
    EXPECT_EQ(run("expect \"我的\""), Status::Ok);
}

TEST_F(CommandInterpreterTest, ScriptExitStatus) {
    std::string out;
    EXPECT_EQ(runScript("launch\nexpect \"理财\"\n"), 0);
    EXPECT_EQ(runScript("expect \"没有这个\"\nlaunch\n", &out), 1);
    EXPECT_NE(out.find(":1: expect"), std::string::npos);
    EXPECT_EQ(runScript("wait forever\n", &out), 2);
    std::ostringstream os;
    EXPECT_EQ(app::runScript(*interpreter_, sandbox() + "/missing.txt", os), 2);
}

TEST_F(CommandInterpreterTest, SettlingWaitsForImagesStillLoading) {
    ASSERT_TRUE(host_.admin({"delay", "/register/service/create", "300"}).empty());
    bool loaded = false;
    net::ImageLoader::shared()->load(QVMConfig::captchaBase() + "/register/service/create?v=1", {},
                                     [&loaded](const std::string& data, const std::optional<fnd::Error>& error, bool) {
                                         loaded = !error && !data.empty();
                                     });
    EXPECT_EQ(run("wait 0"), Status::Ok);
    EXPECT_TRUE(loaded);
}
