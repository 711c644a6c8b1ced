// harvest --window on its own virtual display, driven by real input events
// (xdotool) and read back from the display's pixels (xwd). The client runs on
// the real clock: every step waits for the state it leads to, never for time.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/web/VirtualDisplay.h"
#include "tests/app/window/PipedProgram.h"
#include "tests/platform/web/PageProcesses.h"

#include <X11/Xlib.h>

namespace window_test {

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

// Generous: a sanitized client and its web engine on a shared machine.
inline constexpr double kStepSeconds = 120;
inline constexpr const char* kAwait = " 120";
// The client answers every line within its own bounds (a command's, then
// a wait's): silence longer than any of them is a hang, and a wait that
// fails in the client is read with its reason before this runs out.
inline constexpr double kSilenceSeconds = kStepSeconds + 60;

// Waits for a child's end; kills it when the time runs out. -1 unless it exited.
inline int reap(pid_t pid, double seconds) {
    if (const harness::ProcessWatch child(pid); !child.gone(seconds)) child.signal(SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A tool on the display, run to its end.
inline bool runTool(std::vector<std::string> args, const std::string& display) {
    auto env = environmentWith(display);
    auto argv = pointers(args);
    auto envp = pointers(env);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return false;
    return reap(pid, kStepSeconds) == 0;
}

// Puts characters the keyboard lacks into the display's keymap for good.
// xdotool would otherwise bind each to a spare key only while it types it, and
// a busy client that reads the key after the binding is undone gets nothing.
inline bool bindCharacters(const std::string& display, const std::vector<char32_t>& characters) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return false;
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(x, &first, &last);
    KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(first), last - first + 1, &perCode);
    size_t next = 0;
    for (int code = last; code >= first && next < characters.size(); --code) {
        bool unused = true;
        for (int i = 0; i < perCode; ++i) unused = unused && map[(code - first) * perCode + i] == NoSymbol;
        if (!unused) continue;
        KeySym sym = 0x01000000 + characters[next++];
        XChangeKeyboardMapping(x, code, 1, &sym, 1);
    }
    XFree(map);
    XSync(x, False);
    XCloseDisplay(x);
    return next == characters.size();
}

inline bool haveTool(const char* name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

// An X window dump (xwd's format, 32 bits a pixel) as an opaque image.
inline gfx::ImagePtr readWindowDump(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 100) return nullptr;
    auto card = [&](size_t at, bool msb) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
        return msb ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                   : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    auto header = [&](int field) { return card(size_t(field) * 4, true); };
    const uint32_t headerSize = header(0), width = header(4), height = header(5), byteOrder = header(7),
                   bitsPerPixel = header(11), bytesPerLine = header(12), red = header(14), green = header(15),
                   blue = header(16), colours = header(19);
    const size_t start = headerSize + size_t(colours) * 12;
    if (bitsPerPixel != 32 || width == 0 || height == 0 || bytes.size() < start + size_t(bytesPerLine) * height)
        return nullptr;
    auto channel = [](uint32_t px, uint32_t mask) {
        if (!mask) return 0u;
        while (!(mask & 1)) mask >>= 1, px >>= 1;
        return px & mask;
    };
    std::vector<uint32_t> pixels;
    pixels.reserve(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t px = card(start + size_t(y) * bytesPerLine + size_t(x) * 4, byteOrder == 1);
            pixels.push_back(0xff000000u | channel(px, red) << 16 | channel(px, green) << 8 | channel(px, blue));
        }
    return gfx::Image::fromPixels(int(width), int(height), std::move(pixels));
}

struct Region {
    int x = 0, y = 0, width = 0, height = 0;
};

// Pixels of the region that differ between the two images by more than a
// rounding step in a channel, and pixels of `a` unlike the region's corner.
inline std::pair<int, int> compareRegion(const gfx::Image& a, const gfx::Image& b, Region r) {
    auto channelsDiffer = [](uint32_t p, uint32_t q, int by) {
        for (int shift : {0, 8, 16})
            if (std::abs(int(p >> shift & 0xff) - int(q >> shift & 0xff)) > by) return true;
        return false;
    };
    const auto& pa = a.pixels();
    const auto& pb = b.pixels();
    const uint32_t corner = pa[size_t(r.y) * size_t(a.pixelWidth()) + size_t(r.x)];
    int differ = 0, ink = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const uint32_t p = pa[size_t(y) * size_t(a.pixelWidth()) + size_t(x)];
            const uint32_t q = pb[size_t(y) * size_t(b.pixelWidth()) + size_t(x)];
            if (channelsDiffer(p, q, 2)) ++differ;
            if (channelsDiffer(p, corner, 40)) ++ink;
        }
    return {differ, ink};
}

// harvest --window in a fresh sandbox on a display of its own, its terminal
// on two pipes.
class WindowedHarvest {
public:
    WindowedHarvest() {
        std::string tmpl = (fs::temp_directory_path() / "harvest-window-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir_ = tmpl;
    }
    ~WindowedHarvest() {
        if (pid_ > 0) {
            send("quit");
            close(in_);
            reap(pid_, kStepSeconds);
        }
        if (out_ >= 0) close(out_);
        std::error_code ec;
        if (keep_) {
            std::ofstream all(dir_ + "/stdout.txt");
            for (const auto& line : lines_) all << line << "\n";
            std::cerr << "window test files kept in " << dir_ << "\n";
        } else if (!dir_.empty()) fs::remove_all(dir_, ec);
    }

    // Starts the client (with `options` after --window) and waits until its
    // window is on the display: one the client starts, or with `tall` one of
    // the test's own that fits the phone's screen at scale 2.
    // `beforeClient` runs on that display of the test's own before the
    // client starts.
    bool start(std::vector<std::string> options = {"--scale", "1", "--screen", "375x667"}, bool tall = false,
               const std::function<bool(const std::string& display)>& beforeClient = nullptr) {
        if (dir_.empty()) return false;
        if (tall) {
            ownDisplay_ = std::make_unique<web::VirtualDisplay>(kTallDisplay.first, kTallDisplay.second);
            if (!ownDisplay_->start()) return false;
            if (beforeClient && !beforeClient(ownDisplay_->name())) return false;
        }
        // Its commands answer within their bound, which is well within a step's.
        auto env = environmentWith(tall ? ownDisplay_->name() : "");
        std::erase_if(env, [](const std::string& e) { return e.rfind("HARVEST_PAGE_SECONDS=", 0) == 0; });
        env.push_back("HARVEST_PAGE_SECONDS=" + std::to_string(static_cast<int>(kStepSeconds / 2)));
        std::vector<std::string> args = {HARVEST_PROGRAM, "--window"};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), {"--sandbox", dir_ + "/sandbox"});
        pid_ = spawnPiped(args, env, dir_ + "/stderr.txt", in_, out_);
        if (pid_ < 0) return false;
        static const std::regex shown(R"(^harvest: window (0x[0-9a-f]+) on (:[0-9]+) scale ([12])$)");
        std::smatch m;
        const auto line = readUntil([&](const std::string& l) { return std::regex_match(l, m, shown); });
        if (!line) return false;
        std::regex_match(*line, m, shown);
        window_ = m[1];
        display_ = m[2];
        scale_ = std::stoi(m[3]);
        // The app launched before the window showed and takes lines once its
        // launch settled: a step of its own, not part of the first command's.
        if (sync().rfind("window: frame ", 0) != 0) return false;
        // No window manager on the display: the window takes the keyboard.
        return xdo({"windowfocus", "--sync", window_});
    }

    // Sets a preference in the sandbox, before the client starts (it reads
    // them once).
    bool setPreference(const std::string& key, const nlohmann::json& value) {
        if (pid_ > 0) return false;
        const fs::path folder = fs::path(dir_) / "sandbox/Library/Preferences";
        const fs::path file = folder / (fnd::Bundle::mainBundle()->bundleIdentifier() + ".json");
        std::error_code ec;
        fs::create_directories(folder, ec);
        auto all = nlohmann::json::object();
        if (std::ifstream in(file); in) all = nlohmann::json::parse(in, nullptr, false);
        if (!all.is_object()) return false;
        all[key] = value;
        std::ofstream out(file);
        return bool(out << all.dump());
    }

    const std::string& display() const { return display_; }
    const std::string& window() const { return window_; }

    // A terminal line whose answer is one line ("window: ..." or a failure).
    std::string ask(const std::string& line) {
        send(line);
        auto answer = readUntil([](const std::string& l) {
            return l.rfind("window: ", 0) == 0 || l.rfind("failed: ", 0) == 0 || l.rfind("usage: ", 0) == 0;
        });
        return answer ? *answer : "no answer to " + line;
    }
    // The screen drawn and shown ("window: frame N"); the step's bound is
    // the program's too, so a slow frame is waited for, not passed over.
    std::string sync() { return ask(std::string("window sync") + kAwait); }
    // A terminal command, then the window redrawn: "" when it went well.
    std::string run(const std::string& line) {
        send(line);
        send(std::string("window sync") + kAwait);
        std::string failure;
        auto done = readUntil([&](const std::string& l) {
            if (l.rfind("failed: ", 0) == 0 || l.rfind("usage: ", 0) == 0) failure = l;
            return l.rfind("window: frame ", 0) == 0 || l.rfind("failed: frame ", 0) == 0;
        });
        if (!done) return "no answer to " + line;
        return failure;
    }
    // Where a text (or "#N" for the Nth input from the top) shows, in pixels.
    std::optional<Region> where(const std::string& text) {
        std::istringstream is(ask("window where \"" + text + "\""));
        std::string word;
        double x, y, w, h;
        if (!(is >> word >> x >> y >> w >> h) || word != "window:") return std::nullopt;
        return Region{int(std::lround(x * scale_)), int(std::lround(y * scale_)), int(std::lround(w * scale_)),
                      int(std::lround(h * scale_))};
    }
    // The next line the client prints that starts with `prefix`.
    std::optional<std::string> line(const std::string& prefix) {
        return readUntil([&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }
    std::string await(const std::string& text) { return ask("window await \"" + text + "\"" + kAwait); }
    std::string awaitGone(const std::string& text) { return ask("window await-gone \"" + text + "\"" + kAwait); }

    // Where a text shows once it is reachable (what covered it may still be
    // fading out) and has stayed put for three frames (a panel has finished
    // sliding in, a page its glide).
    std::optional<Region> settledPlace(const std::string& text) {
        std::optional<Region> last;
        for (int frame = 0, still = 0; frame < 400; ++frame) {
            auto now = where(text);
            still = now && last && now->x == last->x && now->y == last->y ? still + 1 : 0;
            if (still == 3) return now;
            last = now;
            sync();
        }
        return std::nullopt;
    }

    bool xdo(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        return runTool(std::move(args), display_);
    }
    // A click in the middle of what shows the text.
    bool click(const std::string& text) {
        auto r = where(text);
        return r && xdo({"mousemove", "--sync", std::to_string(r->x + r->width / 2),
                         std::to_string(r->y + r->height / 2), "click", "1"});
    }
    // The mouse pressed on the first point, through the others in small
    // steps, released on the last.
    bool drag(const std::vector<std::pair<int, int>>& points) {
        std::vector<std::string> args = {"mousemove", "--sync", std::to_string(points[0].first),
                                         std::to_string(points[0].second), "mousedown", "1"};
        for (size_t i = 1; i < points.size(); ++i)
            for (int step = 1; step <= 8; ++step) {
                const auto [x0, y0] = points[i - 1];
                const auto [x1, y1] = points[i];
                args.insert(args.end(), {"mousemove", std::to_string(x0 + (x1 - x0) * step / 8),
                                         std::to_string(y0 + (y1 - y0) * step / 8)});
            }
        args.insert(args.end(), {"mouseup", "1"});
        return xdo(args);
    }
    // The nine nodes of the gesture pad on the screen, in pixels.
    std::vector<std::pair<int, int>> nodes() {
        std::istringstream is(ask("window nodes"));
        std::string word;
        is >> word;
        std::vector<std::pair<int, int>> out;
        for (double x, y; is >> x >> y;)
            out.emplace_back(int(std::lround(x * scale_)), int(std::lround(y * scale_)));
        return out;
    }
    // What the display shows in the window now.
    gfx::ImagePtr grab(const std::string& name) {
        const std::string path = dir_ + "/" + name + ".xwd";
        if (!runTool({"xwd", "-silent", "-id", window_, "-out", path}, display_)) return nullptr;
        return readWindowDump(path);
    }

    // The program's own snapshot (`name`.png) and then what the display
    // shows in the window; nulls when either is missing or their sizes differ.
    std::pair<gfx::ImagePtr, gfx::ImagePtr> snapshotAndWindow(const std::string& name) {
        const std::string path = dir_ + "/" + name + ".png";
        if (!run("snapshot " + path).empty()) return {};
        auto own = gfx::Image::fromFile(path);
        auto screen = grab(name);
        if (!own || !screen || own->pixelWidth() != screen->pixelWidth() || own->pixelHeight() != screen->pixelHeight())
            return {};
        return {own, screen};
    }

    const std::string& dir() const { return dir_; }
    // The client's system log so far.
    std::string log() const {
        std::ifstream in(dir_ + "/sandbox/Logs/harvest.log");
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    int scale() const { return scale_; }
    void keepFiles() { keep_ = true; }

    // Shown when a step fails: the client's last words.
    std::string tail() const {
        std::string text;
        for (size_t i = lines_.size() > 40 ? lines_.size() - 40 : 0; i < lines_.size(); ++i) text += lines_[i] + "\n";
        return text;
    }

private:
    void send(const std::string& line) {
        const std::string text = line + "\n";
        if (in_ >= 0 && write(in_, text.data(), text.size()) < 0) close(in_), in_ = -1;
    }

    // Lines up to the one that matches. Each line the client prints shows it
    // at work on the lines sent (a command's screen, then the next answer):
    // only silence longer than the client's own bounds ends the wait.
    std::optional<std::string> readUntil(const std::function<bool(const std::string&)>& match) {
        // A screen that changes for ever keeps the client talking: a cap on the whole.
        const auto cap = SteadyClock::now() + std::chrono::duration<double>(3 * kSilenceSeconds);
        auto deadline = SteadyClock::now() + std::chrono::duration<double>(kSilenceSeconds);
        for (;;) {
            while (next_ < lines_.size())
                if (match(lines_[next_++])) return lines_[next_ - 1];
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
            if (left.count() <= 0 || out_ < 0) return hung();
            pollfd p{out_, POLLIN, 0};
            const int r = poll(&p, 1, int(left.count()));
            if (r < 0 && errno == EINTR) continue;
            if (r == 0) return hung();
            if (r < 0) return std::nullopt;
            char chunk[8192];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, size_t(n));
            for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
                lines_.push_back(buffer_.substr(0, nl));
                buffer_.erase(0, nl + 1);
                deadline = std::min(cap, SteadyClock::now() + std::chrono::duration<double>(kSilenceSeconds));
            }
        }
    }

    // The client says nothing: where its threads are goes with the kept files.
    std::nullopt_t hung() {
        keep_ = true;
        if (pid_ > 0 && haveTool("gdb")) {
            std::vector<std::string> args = {"gdb", "-batch", "-p", std::to_string(pid_), "-ex", "thread apply all bt"};
            auto argv = pointers(args);
            auto env = environmentWith("");
            auto envp = pointers(env);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            const std::string stacks = dir_ + "/stacks.txt";
            posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stacks.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
            pid_t gdb = -1;
            if (posix_spawnp(&gdb, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) reap(gdb, kStepSeconds);
            posix_spawn_file_actions_destroy(&actions);
        }
        return std::nullopt;
    }

    std::unique_ptr<web::VirtualDisplay> ownDisplay_;  // outlives the client
    std::string dir_;
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
    std::vector<std::string> lines_;
    size_t next_ = 0;
    std::string window_, display_;
    int scale_ = 1;
    bool keep_ = false;
};

// Through the guide, the new-install advert and the home coach mark to the
// mine tab, whose coach mark goes at the first touch.
inline void toTheMineTab(WindowedHarvest& h) {
    for (const char* line : {"swipe left", "swipe left", "swipe left", "tap-image \"guide_4\""})
        ASSERT_EQ(h.run(line), "") << h.tail();
    ASSERT_EQ(h.await("ad_close"), "window: shown ad_close") << h.tail();
    ASSERT_EQ(h.run("tap-image \"ad_close\""), "") << h.tail();
    // The advert takes touches until it has faded out.
    ASSERT_EQ(h.awaitGone("ZOQAirAdView"), "window: gone ZOQAirAdView") << h.tail();
    ASSERT_EQ(h.await("HomeShadeIcon1"), "window: shown HomeShadeIcon1") << h.tail();
    // A coach mark covers the tabs and takes the first click, wherever it lands.
    const auto onTheMark = [&h] {
        return h.xdo({"mousemove", "--sync", std::to_string(187 * h.scale()), std::to_string(300 * h.scale()),
                      "click", "1"});
    };
    ASSERT_TRUE(onTheMark());
    ASSERT_EQ(h.awaitGone("HomeShadeIcon1"), "window: gone HomeShadeIcon1") << h.tail();
    ASSERT_TRUE(h.click("我的"));
    ASSERT_EQ(h.await("MineShadeIcon"), "window: shown MineShadeIcon") << h.tail();
    ASSERT_TRUE(onTheMark());
    ASSERT_EQ(h.awaitGone("MineShadeIcon"), "window: gone MineShadeIcon") << h.tail();
    ASSERT_EQ(h.await("登录/注册"), "window: shown 登录/注册") << h.tail();
}

// Just logged in: past the gesture offer to the personal page (the
// invitation's row).
inline void skipTheGestureToPersonal(WindowedHarvest& h) {
    ASSERT_EQ(h.await("跳过"), "window: shown 跳过") << h.tail();
    ASSERT_EQ(h.run("tap \"跳过\""), "") << h.tail();
    ASSERT_EQ(h.awaitGone("跳过"), "window: gone 跳过") << h.tail();
    ASSERT_EQ(h.run("tap-image \"Mine_Personal_Icon\""), "") << h.tail();
    ASSERT_EQ(h.await("邀请好友"), "window: shown 邀请好友") << h.tail();
}

// A client not started yet; its files stay when a test fails.
class WindowProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveTool("xdotool") || !haveTool("xwd") || !haveTool("Xvfb"))
            FAIL() << "the window tests need xdotool, xwd (x11-apps) and Xvfb: run scripts/bootstrap";
    }
    void TearDown() override {
        if (HasFailure()) h.keepFiles();
    }
    WindowedHarvest h;
};

// A client on the mine tab, logged out.
class WindowTest : public WindowProgramTest {
protected:
    void SetUp() override {
        WindowProgramTest::SetUp();
        if (HasFailure()) return;
        ASSERT_TRUE(h.start()) << h.tail();
        toTheMineTab(h);
    }
};

} // namespace window_test
