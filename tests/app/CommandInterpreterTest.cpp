#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <filesystem>
#include <thread>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/CommandInterpreter.h"
#include "app/LineSource.h"
#include "app/ScriptRunner.h"
#include "app/ServiceHost.h"
#include "app/TerminalSession.h"
#include "core/network/QVMConfig.h"
#include "core/session/QVMUser.h"
#include "core/network/QVMNetworkClient.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/ImageLoader.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"
#include "platform/web/EnginePageView.h"
#include "platform/web/EngineView.h"
#include "service/Service.h"
#include "service/endpoints/AdvertBoard.h"
#include "shell/advert/QVMShadeGuideView.h"
#include "tests/platform/web/PageProcesses.h"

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
    // A comment after a command, as README writes them; a quoted "#" is text.
    ASSERT_TRUE(CommandInterpreter::tokenize(R"(type "#1" "a # b"   # the name field)", w, error));
    EXPECT_EQ(w, (std::vector<std::string>{"type", "#1", "a # b"}));
    EXPECT_FALSE(CommandInterpreter::tokenize("tap \"open", w, error));
}

TEST_F(CommandInterpreterTest, DrivesTheTabsAndChecksWhatItSees) {
    EXPECT_EQ(run("tab 1"), Status::Failed); // not launched yet
    EXPECT_EQ(run("# a comment"), Status::Ok);
    EXPECT_EQ(run("launch"), Status::Ok);
    // Each check finds the next such request after the one the last check
    // found: a request asked for once is found once.
    EXPECT_EQ(run("expect-request /xinge/openApp.jspa"), Status::Ok) << last_;
    EXPECT_EQ(run("expect-request /xinge/openApp.jspa"), Status::Failed);
    EXPECT_EQ(run("wait 1"), Status::Ok);
    // The new-install pop-over covers the home tab and its coach mark: what
    // it covers neither shows nor takes a tap, and a failed tap touches
    // nothing (the coach mark is still there once the pop-over is closed).
    EXPECT_EQ(run("expect \"首页\""), Status::Failed);
    EXPECT_EQ(run("expect-not \"首页\""), Status::Ok);
    EXPECT_EQ(run("tab 1"), Status::Failed);
    EXPECT_EQ(run("tap-image \"ad_close\""), Status::Ok) << last_;
    // The command ends with the pop-over's closing: no wait needed.
    EXPECT_FALSE(harness::UIDriver::transitionRunning());
    EXPECT_EQ(run("tab 1"), Status::Failed);
    EXPECT_TRUE(harness::UIDriver::find<QVMShadeGuideView>());
    EXPECT_EQ(run("tap-at 187 300"), Status::Ok);
    EXPECT_EQ(run("expect \"首页\""), Status::Ok) << last_;
    EXPECT_EQ(run("tab 1"), Status::Ok) << last_;
    EXPECT_EQ(run("expect-screen QVMFinanceComponentViewController"), Status::Ok);
    EXPECT_EQ(run("expect-screen QVMBaseViewController"), Status::Ok); // a kind of
    EXPECT_EQ(run("expect-screen QVMMineViewController"), Status::Failed);
    EXPECT_EQ(run("open-url zoqios://home"), Status::Ok);
    EXPECT_EQ(last_, "handled\n");
    EXPECT_EQ(run("tap-image \"dh_my\""), Status::Ok);
    EXPECT_EQ(run("expect-screen QVMMineViewController"), Status::Ok);
    // A tab's first screen has no back item: its left item is not one.
    EXPECT_EQ(run("tap-at 187 300"), Status::Ok);  // the mine coach mark
    EXPECT_EQ(run("back"), Status::Failed);
    EXPECT_EQ(last_, "no back item is visible");
    EXPECT_EQ(run("expect-screen QVMMineViewController"), Status::Ok) << last_;
    EXPECT_EQ(run("service sms 654321"), Status::Ok);
    EXPECT_EQ(run("service fail /mapi/user/userInfoOverview -403 2"), Status::Ok);
    // A wrong form of a service hook is a usage, as any other command's.
    for (const char* wrong : {"service nonsense", "service fail", "service fail /mapi/x notanumber"}) {
        EXPECT_EQ(run(wrong), Status::Malformed) << wrong;
        EXPECT_EQ(last_.rfind("usage: service ", 0), 0u) << last_;
    }
    EXPECT_EQ(run("frobnicate"), Status::Malformed);
    EXPECT_EQ(run("tab 9"), Status::Malformed);
    EXPECT_EQ(run("push {\"aps\": {\"alert\": \"hi\"}}"), Status::Ok);
    EXPECT_EQ(run("screen"), Status::Ok);
    EXPECT_NE(last_.find("QVMMineViewController"), std::string::npos);
}

// Typing, clearing and swiping keep to what tap keeps to: under the pop-over
// advert and then the coach mark, the home's search field (an entry to the
// search screen) and its list take nothing; once both are gone they do.
TEST_F(CommandInterpreterTest, CommandsThatTouchReachOnlyWhatATapReaches) {
    ASSERT_EQ(run("launch"), Status::Ok) << last_;
    EXPECT_EQ(run("wait 1"), Status::Ok);
    auto refused = [&](const char* cover) {
        SCOPED_TRACE(cover);
        for (const char* line : {"type \"#1\" \"基金\"", "type \"搜索基金名称/代码\" \"基金\"", "clear \"#1\"",
                                 "swipe up"})
            EXPECT_EQ(run(line), Status::Failed) << line;
        EXPECT_EQ(run("expect-screen QVMZOQHomeViewController"), Status::Ok) << last_;
    };
    refused("the pop-over advert");
    ASSERT_EQ(run("tap-image \"ad_close\""), Status::Ok) << last_;
    ASSERT_TRUE(harness::UIDriver::find<QVMShadeGuideView>());
    refused("the coach mark");
    ASSERT_EQ(run("tap-at 187 300"), Status::Ok);
    EXPECT_EQ(run("swipe up"), Status::Ok) << last_;
    EXPECT_EQ(run("swipe down"), Status::Ok) << last_;
    EXPECT_EQ(run("type \"#1\" \"基金\""), Status::Ok) << last_;
    EXPECT_EQ(run("expect-screen QVMSearchFundViewController"), Status::Ok) << last_;
}

// The driver reads and works a page from the app's script world: the page's
// own world has none of it. Once the page's process is killed, the error
// state shows and nothing of the dead page is on the screen or expected.
TEST_F(CommandInterpreterTest, APageShowsTheDriverNothingOfItsOwnAndADeadPageNoText) {
    for (const char* line : {"launch", "wait 1", "tap-image \"ad_close\"", "tap-at 187 300", "tab 3", "tap-at 187 300",
                             "tap \"登录/注册\"", "wait 1", "tap \"快速注册\"", "wait 1",
                             "tap \"注册即表示同意《注册协议》\"", "wait 1", "expect \"一、账户\""})
        ASSERT_EQ(run(line), Status::Ok) << line << ": " << last_;
    web::EngineView* engine = nullptr;
    for (auto& page : web::EnginePageView::shownViews()) {
        const auto texts = page->textStrings();
        if (std::find(texts.begin(), texts.end(), "一、账户") != texts.end()) engine = page->engine();
    }
    ASSERT_TRUE(engine);
    EXPECT_EQ(engine->evaluateNow("[typeof window.__harvestScreen, typeof harvestNames, "
                                  "/\\[native code\\]/.test(String(XMLHttpRequest.prototype.send))].join()")
                  .text,
              "undefined,undefined,true");

    const auto processes = harness::pageProcesses();
    ASSERT_FALSE(processes.empty());
    for (pid_t pid : processes) ASSERT_EQ(kill(pid, SIGKILL), 0);
    // The bound only turns a hang into a failure.
    ASSERT_TRUE(waitFor([&] { return run("expect \"网络错误\"") == Status::Ok; })) << last_;
    EXPECT_EQ(run("expect \"一、账户\""), Status::Failed);
    EXPECT_EQ(run("screen"), Status::Ok);
    EXPECT_EQ(last_.find("一、账户"), std::string::npos) << last_;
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
    // A second start: the launch advert, then the returning user's pop-over,
    // and no coach mark (the home one was seen in the first run).
    EXPECT_EQ(run("expect \"我的\""), Status::Failed);
    EXPECT_EQ(run("tap \"跳过\""), Status::Ok) << last_;
    EXPECT_EQ(run("tap-image \"ad_close\""), Status::Ok) << last_;
    EXPECT_FALSE(harness::UIDriver::find<QVMShadeGuideView>());
    EXPECT_EQ(run("expect \"我的\""), Status::Ok) << last_;
}

// Leaving the program is the phone's way out, once: into the background,
// then terminated; both store the time the app left, which the next start
// counts its idle time from.
TEST_F(CommandInterpreterTest, LeavingStoresTheTimeTheAppLeft) {
    auto defaults = fnd::UserDefaults::standardUserDefaults();
    interpreter_->leave();
    EXPECT_EQ(defaults->stringForKey("enterBackGround"), "") << "nothing ran";
    EXPECT_EQ(run("launch"), Status::Ok);
    EXPECT_EQ(run("wait 3"), Status::Ok);
    interpreter_->leave();
    const std::string stored = defaults->stringForKey("enterBackGround");
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(std::atoll(stored.c_str()), static_cast<long long>(fnd::Clock::shared().now()));
    EXPECT_EQ(run("tab 0"), Status::Failed) << "the app is no longer running";
    EXPECT_EQ(run("launch"), Status::Ok) << "a second start";
}

TEST_F(CommandInterpreterTest, ScriptExitStatus) {
    std::string out;
    EXPECT_EQ(runScript("launch\nexpect-screen QVMZOQHomeViewController\n"), 0);
    EXPECT_EQ(runScript("expect \"没有这个\"\nlaunch\n", &out), 1);
    EXPECT_NE(out.find(":1: expect"), std::string::npos);
    EXPECT_EQ(runScript("wait forever\n", &out), 2);
    std::ostringstream os;
    EXPECT_EQ(app::runScript(*interpreter_, sandbox() + "/missing.txt", os), 2);

    // One snapshot per command: comments and blank lines take none.
    const std::string shots = sandbox() + "/shots";
    std::filesystem::create_directories(shots);
    EXPECT_EQ(app::runScript(*interpreter_, script("# the home tab\n\nwait 1\n  # done\nexpect-screen QVMZOQHomeViewController\n"), os, shots), 0);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(shots)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"0001.png", "0002.png"}));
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

TEST_F(CommandInterpreterTest, SettlingWaitsForTasksOnTheGlobalQueueAndTheRequestsTheyStart) {
    ASSERT_TRUE(host_.admin({"delay", "/mapi/fjq/fund/hotProduct", "100"}).empty());
    std::atomic<bool> answered = false;
    fnd::GlobalQueue::async([&answered] {
        // A task that starts its request a little later.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        QVMResponseBlock block = [&answered](const nlohmann::json&, const std::optional<fnd::Error>&) {
            answered = true;
        };
        QVMNetworkClient::sharedClient()->POST(QVMConfig::apiURL("/mapi/fjq/fund/hotProduct"), nlohmann::json(),
                                               block);
    });
    EXPECT_EQ(run("wait 0"), Status::Ok);
    EXPECT_TRUE(answered);
}

TEST_F(CommandInterpreterTest, ACommandAnswersWithinItsBoundWhateverItsWorkHolds) {
    // The bound is small for this test only.
    const char* given = std::getenv("HARVEST_PAGE_SECONDS");
    const std::string before = given ? given : "";
    setenv("HARVEST_PAGE_SECONDS", "1", 1);
    static constexpr int kHeld = 120;
    // A task on the global queue held until the test lets go (a safety net
    // ends it, so a command that waits for it fails rather than hangs), and a
    // reply that comes only when the stand-in stops. Both hold far longer
    // than a busy machine can make the command's own work take.
    struct Hold {
        std::mutex mutex;
        std::condition_variable released;
        bool release = false;
    };
    auto hold = std::make_shared<Hold>();
    fnd::GlobalQueue::async([hold] {
        std::unique_lock lock(hold->mutex);
        hold->released.wait_for(lock, std::chrono::seconds(kHeld), [&] { return hold->release; });
    });
    ASSERT_TRUE(host_.admin({"delay", "/mapi/fjq/fund/hotProduct", std::to_string(kHeld * 1000)}).empty());
    QVMNetworkClient::sharedClient()->POST(QVMConfig::apiURL("/mapi/fjq/fund/hotProduct"), nlohmann::json(),
                                           [](const nlohmann::json&, const std::optional<fnd::Error>&) {});

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run("wait 0"), Status::Ok);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), kHeld / 2);

    {
        std::lock_guard lock(hold->mutex);
        hold->release = true;
    }
    hold->released.notify_all();
    fnd::GlobalQueue::drain();
    if (given) setenv("HARVEST_PAGE_SECONDS", before.c_str(), 1);
    else unsetenv("HARVEST_PAGE_SECONDS");
}

TEST_F(CommandInterpreterTest, WaitEndsWithWhatARequestStartedWithinItDone) {
    // A timer half-way sends a request; its reply starts a short animation.
    // The wait delivers the reply at the timer's time, so the animation is over
    // when the wait ends, however late the reply comes in real time.
    ASSERT_TRUE(host_.admin({"delay", "/mapi/fjq/fund/hotProduct", "100"}).empty());
    std::vector<std::string> steps;
    auto timer = fnd::MainQueue::after(0.5, [&steps] {
        steps.push_back("sent");
        QVMNetworkClient::sharedClient()->POST(QVMConfig::apiURL("/mapi/fjq/fund/hotProduct"), nlohmann::json(),
                                               [&steps](const nlohmann::json&, const std::optional<fnd::Error>&) {
                                                   steps.push_back("answered");
                                                   fnd::MainQueue::after(0.3, [&steps] { steps.push_back("closed"); });
                                               });
    });
    const double start = fnd::Clock::shared().now();
    EXPECT_EQ(run("wait 2"), Status::Ok);
    EXPECT_EQ(steps, (std::vector<std::string>{"sent", "answered", "closed"}));
    EXPECT_DOUBLE_EQ(fnd::Clock::shared().now(), start + 2);
}

TEST_F(CommandInterpreterTest, HomeCommandsSwipeByDirectionTapOverPicturesAndCheckBadges) {
    EXPECT_EQ(run("launch"), Status::Ok);
    EXPECT_EQ(run("wait 1"), Status::Ok);
    EXPECT_EQ(run("tap-image \"ad_close\""), Status::Ok) << last_;
    EXPECT_EQ(run("wait 1"), Status::Ok);
    EXPECT_EQ(run("tap-at 100 100"), Status::Ok);  // the coach mark
    EXPECT_EQ(run("wait 1"), Status::Ok);
    auto table = harness::UIDriver::find<ui::TableView>();
    ASSERT_TRUE(table);
    // Sideways moves the banner or the fund strip, never the table; up and down the table.
    EXPECT_EQ(run("swipe left"), Status::Ok) << last_;
    EXPECT_EQ(table->contentOffset().y, 0);
    EXPECT_EQ(run("swipe up"), Status::Ok);
    EXPECT_GT(table->contentOffset().y, 100);
    EXPECT_EQ(run("swipe sideways"), Status::Malformed);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(run("swipe down"), Status::Ok);
    EXPECT_EQ(run("wait 1"), Status::Ok);
    EXPECT_EQ(table->contentOffset().y, 0);

    // The unread badge; the message picture lies under a larger button.
    EXPECT_EQ(run("expect-badge \"messagefn\""), Status::Ok) << last_;
    EXPECT_EQ(run("expect-no-badge \"messagefn\""), Status::Failed);
    EXPECT_EQ(run("expect-badge \"guide_1\""), Status::Failed);  // nothing shows it
    EXPECT_EQ(run("tap-image \"messagefn\""), Status::Ok) << last_;
    EXPECT_EQ(run("wait 1"), Status::Ok);
    EXPECT_EQ(run("expect-screen QVMMessageViewController"), Status::Ok);
    EXPECT_EQ(run("tap \"全部已读\""), Status::Ok);
    EXPECT_EQ(run("back"), Status::Ok);
    EXPECT_EQ(run("wait 1"), Status::Ok);
    EXPECT_EQ(run("expect-no-badge \"messagefn\""), Status::Ok) << last_;
}

namespace {

// The two ends of a pipe standing in for the terminal.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        closeWriter();
        if (fds[0] >= 0) close(fds[0]);
    }
    int reader() const { return fds[0]; }
    void write(const std::string& text) { ASSERT_EQ(::write(fds[1], text.data(), text.size()), ssize_t(text.size())); }
    void closeWriter() {
        if (fds[1] >= 0) close(fds[1]);
        fds[1] = -1;
    }
};

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

} // namespace

class TerminalInputTest : public harness::HarvestTest {};

TEST_F(TerminalInputTest, LinesComeFromThePipeWhileTheLoopRuns) {
    Pipe pipe;
    std::vector<std::string> lines;
    int ends = 0, depth = 0, deepest = 0;
    std::unique_ptr<app::LineSource> source;
    source = std::make_unique<app::LineSource>(
        pipe.reader(),
        [&](const std::string& line) {
            lines.push_back(line);
            deepest = std::max(deepest, ++depth);
            // A command turns the loop itself; no line is handed on inside it.
            source->poll();
            runFor(0.2);
            if (line == "stop") source->stop();
            --depth;
        },
        [&] { ++ends; });
    source->start();

    // Nothing typed: the loop keeps running, timers fire on time.
    int fired = 0;
    fnd::MainQueue::after(0.5, [&] { ++fired; });
    runFor(1);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(lines.empty());

    pipe.write("one\ntw");
    runFor(0.1);
    EXPECT_EQ(lines, (std::vector<std::string>{"one"}));
    pipe.write("o\r\nthree\n");
    runFor(0.1);
    EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(deepest, 1);

    // The end of the input hands on an unfinished last line, then ends once.
    pipe.write("last");
    pipe.closeWriter();
    runFor(0.1);
    runFor(0.1);
    EXPECT_EQ(lines.back(), "last");
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(source->ended());

    // Stopped from a line: what follows is not handed on.
    Pipe second;
    lines.clear();
    source = std::make_unique<app::LineSource>(
        second.reader(),
        [&](const std::string& line) {
            lines.push_back(line);
            if (line == "stop") source->stop();
        },
        [&] { ++ends; });
    source->start();
    second.write("a\nstop\nb\n");
    runFor(0.2);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "stop"}));
}

// On the real clock a watcher thread hands the loop its reads. The end of the
// input can be read with the line before it or come while a line is handled
// (a command turning the loop, the watcher's turn among what it runs): either
// way the source ends once the line is done, and stops its watcher.
TEST_F(TerminalInputTest, TheEndOfTheInputWhileALineRunsEndsTheSourceOnTheRealClock) {
    fnd::Clock::shared().useReal();
    for (const bool endsWithTheLine : {true, false}) {
        SCOPED_TRACE(endsWithTheLine ? "read with the line" : "while the line runs");
        Pipe pipe;
        std::vector<std::string> lines;
        int ends = 0;
        std::unique_ptr<app::LineSource> source;
        source = std::make_unique<app::LineSource>(
            pipe.reader(),
            [&](const std::string& line) {
                lines.push_back(line);
                if (line != "wait") return;
                if (!endsWithTheLine) pipe.closeWriter();
                source->poll();
                fnd::RunLoop::main().runUntilIdle();
            },
            [&] { ++ends; });
        pipe.write("wait\n");
        if (endsWithTheLine) pipe.closeWriter();
        source->start();
        // The bound only turns a hang into a failure.
        EXPECT_TRUE(waitFor([&] { return ends > 0; })) << "the source never ended";
        EXPECT_EQ(lines, std::vector<std::string>{"wait"});
        EXPECT_EQ(ends, 1);
        EXPECT_TRUE(source->ended());
    }
}

// A still home page: one banner and one ticker notice turn nothing.
void stillHome(svc::Service& service) {
    svc::AdvertBoard::of(service)->setAdverts("yxgl_advertinfo_tpk_app_banner",
                                              nlohmann::json::array({{{"picurl", "/zoq/static/advert/banner_1.jpg"}}}));
    svc::ServiceRequest notices;
    notices.method = "POST";
    notices.path = "/__admin/notices";
    notices.params = {{"kind", "carousel"}, {"list", R"([{"id": 1, "title": "一条"}])"}};
    service.handle(notices);
}

TEST_F(CommandInterpreterTest, TerminalPrintsTheScreenAfterCommandsAndWhenItChangesByItself) {
    stillHome(*host_.embedded());
    Pipe pipe;
    std::ostringstream out;
    app::TerminalSession session(*interpreter_, pipe.reader(), out, {}, true);
    session.begin();
    EXPECT_TRUE(interpreter_->launched());
    EXPECT_NE(out.str().find("QVMTabBarController"), std::string::npos);
    // Let the launch's own changes (pop-over advert, coach mark) come and be printed.
    for (int i = 0; i < 3; ++i) {
        CommandInterpreter::settle();
        runFor(2);
    }

    // A typed command: its screen follows it.
    size_t mark = out.str().size();
    pipe.write("expect \"首页\"\n");
    runFor(0.2);
    EXPECT_EQ(count(out.str().substr(mark), "Window level"), 1u) << out.str().substr(mark);

    // An idle, unchanged screen is not printed again.
    mark = out.str().size();
    runFor(3);
    EXPECT_EQ(out.str().size(), mark);

    // A change by itself shows within a second, once.
    auto label = ui::Label::create(ui::Rect(10, 300, 200, 20));
    fnd::MainQueue::after(0.3, [&] {
        label->setText("自己变了");
        ui::Window::keyWindow()->addSubview(label);
    });
    runFor(1.5);
    EXPECT_EQ(count(out.str().substr(mark), "自己变了"), 1u);

    // Changes every tenth of a second are printed at most once a second.
    mark = out.str().size();
    int tick = 0;
    auto ticker = fnd::Timer::scheduled(0.1, true, [&](fnd::Timer&) { label->setText("变 " + std::to_string(++tick)); });
    runFor(3);
    ticker->invalidate();
    const size_t prints = count(out.str().substr(mark), "变 ");
    EXPECT_GE(prints, 2u);
    EXPECT_LE(prints, 3u);

    pipe.write("quit\n");
    runFor(0.2);
    EXPECT_TRUE(session.finished());
    mark = out.str().size();
    label->setText("after the end");
    runFor(2);
    EXPECT_EQ(out.str().size(), mark);
}

TEST_F(CommandInterpreterTest, AnIdleTerminalOnTheGuidePrintsAndWritesNothingUntilSomethingShownChanges) {
    // A first start: the guide pages cover home, whose carousel turns under them.
    fnd::UserDefaults::standardUserDefaults()->removeObjectForKey("GuidPageVersions");
    const std::string shots = sandbox() + "/shots";
    std::filesystem::create_directories(shots);
    const auto pictures = [&] {
        return size_t(std::distance(std::filesystem::directory_iterator(shots), std::filesystem::directory_iterator()));
    };
    Pipe pipe;
    std::ostringstream out;
    app::TerminalSession session(*interpreter_, pipe.reader(), out, shots, false);
    session.begin();
    ASSERT_NE(out.str().find("\n  ScrollView (0,0,375,667)\n"), std::string::npos) << out.str();
    const std::string tree = CommandInterpreter::screenText();
    EXPECT_EQ(count(out.str(), "Window level"), 1u);
    EXPECT_EQ(pictures(), 1u);

    // A minute untouched: what is under the guide moved, nothing a person sees did.
    bool movedUnder = false;
    for (int second = 0; second < 60; ++second) {
        runFor(1);
        movedUnder = movedUnder || CommandInterpreter::screenText() != tree;
    }
    EXPECT_TRUE(movedUnder) << "nothing moved under the guide";
    EXPECT_EQ(count(out.str(), "Window level"), 1u) << out.str();
    EXPECT_EQ(pictures(), 1u);

    // Something shown changes: printed once, with its picture.
    auto label = ui::Label::create(ui::Rect(10, 300, 200, 20));
    label->setText("自己变了");
    ui::Window::keyWindow()->addSubview(label);
    runFor(1.5);
    EXPECT_EQ(count(out.str(), "Window level"), 2u);
    EXPECT_EQ(count(out.str(), "自己变了"), 1u);
    EXPECT_EQ(pictures(), 2u);
    runFor(10);
    EXPECT_EQ(count(out.str(), "Window level"), 2u);
    EXPECT_EQ(pictures(), 2u);
    session.quit();
}

TEST_F(CommandInterpreterTest, AWindowedTerminalLooksAtTheScreenOnlyWhenTheWindowDrewIt) {
    stillHome(*host_.embedded());
    Pipe pipe;
    std::ostringstream out;
    app::TerminalSession session(*interpreter_, pipe.reader(), out, {}, false);
    session.watchOnDemand();
    session.begin();
    for (int i = 0; i < 3; ++i) {
        CommandInterpreter::settle();
        runFor(2);
    }

    // A change no frame showed is not looked for.
    size_t mark = out.str().size();
    auto label = ui::Label::create(ui::Rect(10, 300, 200, 20));
    label->setText("自己变了");
    ui::Window::keyWindow()->addSubview(label);
    runFor(3);
    EXPECT_EQ(out.str().size(), mark);
    // Drawn: printed at once.
    session.screenMayHaveChanged();
    runFor(0.1);
    EXPECT_EQ(count(out.str().substr(mark), "自己变了"), 1u);

    // Frames every tenth of a second: at most once a second.
    mark = out.str().size();
    int tick = 0;
    auto ticker = fnd::Timer::scheduled(0.1, true, [&](fnd::Timer&) {
        label->setText("变 " + std::to_string(++tick));
        session.screenMayHaveChanged();
    });
    runFor(3);
    ticker->invalidate();
    const size_t prints = count(out.str().substr(mark), "变 ");
    EXPECT_GE(prints, 2u);
    EXPECT_LE(prints, 3u);
    session.quit();
}
