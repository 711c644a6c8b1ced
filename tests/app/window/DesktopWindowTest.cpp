// harvest --window driven by the mouse and keyboard: logging in, a gesture.
#include <atomic>
#include <thread>

#include "shell/app/AppDelegate.h"
#include "tests/app/window/WindowedHarvest.h"

namespace {

using namespace window_test;

// The gesture lock asks after a second in the background, not after a
// minute: the client runs on the real clock.
class DesktopWindow : public WindowTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.setPreference(AppDelegate::kLockIdleSecondsKey, 1));
        WindowTest::SetUp();
    }
};

// Started as a user starts it (the desktop picks the scale): the window is
// ready at its first drawn frame, and the app launches in it at once.
class DesktopWindowStart : public WindowProgramTest {};

TEST_F(DesktopWindowStart, IsReadyByItsFirstFrameNotByTheBound) {
    ASSERT_TRUE(h.start({})) << h.tail();
    const std::string log = h.log();
    EXPECT_NE(log.find("window ready by its first frame"), std::string::npos) << log;
    EXPECT_EQ(log.find("window not drawn within"), std::string::npos) << log;
    ASSERT_EQ(h.await("guide_1"), "window: shown guide_1") << h.tail();
}

// What the display shows in a window of a size the moment it maps, read by a
// connection of the test's own (on a thread: the test meanwhile reads the client).
class MapWatch {
public:
    ~MapWatch() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (x_) XCloseDisplay(x_);
    }
    bool watch(const std::string& display, int width, int height) {
        x_ = XOpenDisplay(display.c_str());
        if (!x_) return false;
        XSelectInput(x_, DefaultRootWindow(x_), SubstructureNotifyMask);
        XSync(x_, False);
        thread_ = std::thread([this, width, height] { run(width, height); });
        return true;
    }
    // Once the window has mapped (the client said so): what it showed then.
    gfx::ImagePtr shown() {
        const auto bound = SteadyClock::now() + std::chrono::duration<double>(kStepSeconds);
        while (!done_ && SteadyClock::now() < bound) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return image_;
    }

private:
    void run(int width, int height) {
        while (!stop_) {
            if (!XPending(x_)) {
                pollfd p{ConnectionNumber(x_), POLLIN, 0};
                poll(&p, 1, 50);
                continue;
            }
            XEvent e;
            XNextEvent(x_, &e);
            if (e.type != MapNotify) continue;
            XWindowAttributes a{};
            if (!XGetWindowAttributes(x_, e.xmap.window, &a) || a.width != width || a.height != height) continue;
            XImage* image = XGetImage(x_, e.xmap.window, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
            // 32 bits a pixel on the test's display, in this machine's order.
            if (image && image->bits_per_pixel == 32) {
                std::vector<uint32_t> pixels;
                pixels.reserve(size_t(width) * size_t(height));
                for (int y = 0; y < height; ++y) {
                    const auto* row = reinterpret_cast<const uint32_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
                    for (int x = 0; x < width; ++x) pixels.push_back(0xff000000u | (row[x] & 0xffffff));
                }
                image_ = gfx::Image::fromPixels(width, height, std::move(pixels));
            }
            if (image) image->f.destroy_image(image);
            done_ = true;
            return;
        }
    }

    Display* x_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false}, done_{false};
    gfx::ImagePtr image_;
};

// The window maps showing the app's first screen (the guide of a first
// start), never a blank window before it: the first frame the display has
// of it is the program's own picture of that screen.
TEST_F(DesktopWindowStart, MapsShowingTheAppsFirstScreen) {
    MapWatch watch;
    ASSERT_TRUE(h.start({"--scale", "2", "--screen", "375x667"}, true,
                        [&](const std::string& display) { return watch.watch(display, 750, 1334); }))
        << h.tail();
    const auto atMap = watch.shown();
    ASSERT_TRUE(atMap) << "no window of the phone's size mapped";
    const std::string path = h.dir() + "/first.png";
    ASSERT_EQ(h.run("snapshot " + path), "") << h.tail();
    auto own = gfx::Image::fromFile(path);
    ASSERT_TRUE(own);
    ASSERT_EQ(own->pixelWidth(), 750);
    const auto [differ, ink] = compareRegion(*atMap, *own, {0, 0, 750, 1334});
    EXPECT_EQ(differ, 0) << "the window mapped showing something else than the app's first screen";
    EXPECT_GT(ink, 0);
    ASSERT_EQ(h.await("guide_1"), "window: shown guide_1") << h.tail();
}

TEST_F(DesktopWindow, LogsInWithTheMouseAndKeyboardAndShowsTheTotalWhereTheTreeSaysItIs) {
    ASSERT_TRUE(h.click("登录/注册"));
    ASSERT_EQ(h.await("用户名/手机号"), "window: shown 用户名/手机号") << h.tail();
    // Each click asks where the field is now.
    ASSERT_TRUE(h.click("#1"));
    // Chinese through the input method, taken back with Backspace. The keys
    // queue on the display in order and every character has its key for
    // good, so they go without a pause between them.
    ASSERT_TRUE(bindCharacters(h.display(), {U'禾', U'澜'}));
    ASSERT_TRUE(h.xdo({"type", "--delay", "0", "禾澜"}));
    ASSERT_EQ(h.await("禾澜"), "window: shown 禾澜") << h.tail();
    ASSERT_TRUE(h.xdo({"key", "BackSpace", "BackSpace"}));
    ASSERT_EQ(h.awaitGone("禾"), "window: gone 禾") << h.tail();
    ASSERT_TRUE(h.xdo({"type", "--delay", "0", "harvest"}));
    ASSERT_EQ(h.await("harvest"), "window: shown harvest") << h.tail();
    ASSERT_EQ(h.ask("window where \"harvest\"").rfind("window: ", 0), 0u) << "the field holds exactly the name";
    ASSERT_TRUE(h.click("#2"));
    ASSERT_TRUE(h.xdo({"type", "--delay", "0", "abc123456"}));
    ASSERT_TRUE(h.click("登录"));
    ASSERT_EQ(h.await("跳过"), "window: shown 跳过") << h.tail();
    ASSERT_TRUE(h.click("跳过"));
    ASSERT_EQ(h.awaitGone("跳过"), "window: gone 跳过") << h.tail();
    ASSERT_EQ(h.await("56,789.12"), "window: shown 56,789.12") << h.tail();

    // The display shows what harvest's own snapshot of the screen shows, and
    // the total is drawn where the screen tree puts it.
    auto total = h.where("56,789.12");
    ASSERT_TRUE(total);
    const auto [own, screen] = h.snapshotAndWindow("total");
    ASSERT_TRUE(screen && own) << h.tail();
    ASSERT_EQ(screen->pixelWidth(), 375 * h.scale());
    ASSERT_EQ(screen->pixelHeight(), 667 * h.scale());
    ASSERT_GT(total->width, 0);
    const auto [differ, ink] = compareRegion(*screen, *own, *total);
    EXPECT_EQ(differ, 0) << "pixels of the total that the window shows otherwise than the snapshot";
    EXPECT_GT(ink, total->width * total->height / 20) << "the total's place on the display is blank";
    // Elsewhere the screen shows other things: the check looks at the right place.
    const auto [_, inkAbove] = compareRegion(*screen, *own, Region{total->x, 0, total->width, 20 * h.scale()});
    EXPECT_LT(inkAbove, ink);
}

TEST_F(DesktopWindow, DrawsAGesturePatternWithTheMouseAndUnlocksWithItAfterTheBackground) {
    for (const char* line : {"tap \"登录/注册\"", "type \"#1\" \"harvest\"", "type \"#2\" \"abc123456\"", "tap \"登录\""})
        ASSERT_EQ(h.run(line), "") << h.tail();

    ASSERT_EQ(h.await("绘制手势密码"), "window: shown 绘制手势密码") << h.tail();
    auto nodes = h.nodes();
    ASSERT_EQ(nodes.size(), 9u) << h.tail();
    // The letter L: 0 3 6 7 8, drawn twice at the offer.
    const std::vector<std::pair<int, int>> pattern = {nodes[0], nodes[3], nodes[6], nodes[7], nodes[8]};
    ASSERT_TRUE(h.drag(pattern));
    ASSERT_EQ(h.await("再次绘制手势密码"), "window: shown 再次绘制手势密码") << h.tail();
    ASSERT_TRUE(h.drag(pattern));
    ASSERT_EQ(h.await("56,789.12"), "window: shown 56,789.12") << h.tail();

    // Away for longer than the lock's time (Ctrl+B in the window, both
    // ways): the pattern is asked for and unlocks.
    ASSERT_TRUE(h.xdo({"key", "ctrl+b"}));
    ASSERT_EQ(h.ask("window await-app background"), "window: app background") << h.tail();
    ASSERT_EQ(h.run("wait 2"), "") << h.tail();
    ASSERT_TRUE(h.xdo({"key", "ctrl+b"}));
    ASSERT_EQ(h.ask("window await-app active"), "window: app active") << h.tail();
    ASSERT_EQ(h.await("校验手势密码"), "window: shown 校验手势密码") << h.tail();
    nodes = h.nodes();
    ASSERT_EQ(nodes.size(), 9u) << h.tail();
    ASSERT_TRUE(h.drag({nodes[0], nodes[3], nodes[6], nodes[7], nodes[8]}));
    ASSERT_EQ(h.awaitGone("校验手势密码"), "window: gone 校验手势密码") << h.tail();
    ASSERT_EQ(h.await("56,789.12"), "window: shown 56,789.12") << h.tail();
    ASSERT_EQ(h.run("expect-screen QVMMineViewController"), "") << h.tail();
}

// The window's size on the display, in pixels.
std::pair<int, int> windowSize(const std::string& display, const std::string& window) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return {0, 0};
    XWindowAttributes a{};
    XGetWindowAttributes(x, static_cast<Window>(std::stoul(window, nullptr, 16)), &a);
    XCloseDisplay(x);
    return {a.width, a.height};
}

TEST_F(DesktopWindow, KeepsItsSizeWithoutAWindowManagerAndShowsWhatTheSnapshotShowsAfterAScroll) {
    const std::pair<int, int> size{375 * h.scale(), 667 * h.scale()};
    // Resized from outside, smaller and larger: no window manager keeps to
    // the window's hints, so the window itself goes back to its size.
    for (const char* to : {"300x500", "600x900"}) {
        const std::string spec = to;
        const std::string w = spec.substr(0, spec.find('x')), ht = spec.substr(spec.find('x') + 1);
        ASSERT_TRUE(h.xdo({"windowsize", h.window(), w, ht}));
        const auto deadline = SteadyClock::now() + std::chrono::duration<double>(kStepSeconds);
        while (windowSize(h.display(), h.window()) != size && SteadyClock::now() < deadline)
            ASSERT_EQ(h.sync().rfind("window: frame ", 0), 0u) << h.tail();
        EXPECT_EQ(windowSize(h.display(), h.window()), size) << "resized to " << to;
    }

    // The wheel scrolls the mine tab: the places each frame redrew add up to
    // what the program's own snapshot shows, everywhere on the screen.
    auto where = h.where("登录/注册");
    ASSERT_TRUE(where);
    ASSERT_TRUE(h.xdo({"mousemove", "--sync", std::to_string(where->x), std::to_string(where->y + 200 * h.scale()),
                       "click", "--repeat", "3", "5"}));
    ASSERT_EQ(h.sync().rfind("window: frame ", 0), 0u) << h.tail();
    const auto [own, screen] = h.snapshotAndWindow("scrolled");
    ASSERT_TRUE(screen && own) << h.tail();
    ASSERT_EQ(std::make_pair(screen->pixelWidth(), screen->pixelHeight()), size);
    const auto [differ, ink] = compareRegion(*screen, *own, Region{0, 0, size.first, size.second});
    EXPECT_EQ(differ, 0) << "pixels the window shows otherwise than the snapshot";
    EXPECT_GT(ink, 0);
}

} // namespace
