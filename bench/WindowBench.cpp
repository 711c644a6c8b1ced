// harvest --window at scale 2 on a virtual display of its own, watched from
// outside as a person sees it: every drawing the display receives in the
// window is counted through the X damage extension, the mouse is moved by
// the display's test extension at 125 moves a second (a mouse's report rate:
// at the display's own 60 a second two moves would often share a frame and
// the next frame have none, whatever the client does), and the client's CPU
// is read from /proc. Reports, in one run:
//   drag_fps / fling_fps / stall_ms   frames shown a second while the finger
//       drags the list and while it decelerates after the release (each
//       over the time its frames span), and the longest time without a
//       frame from the move that takes the finger past the touch slop to
//       the fling's last pixel step (prefixed "wealth_" for the wealth tab's
//       list, "home_" for home's);
//       first_frame_ms: from the first move to the first frame (the way
//       past the slop, then a frame); tail_ms: the fling's last pixel step,
//       where the easing moves the list less than a pixel a frame;
//       moves: the mouse's moves a second during the drag (a drag shows at
//       most a frame a move);
//   guide_cpu / home_cpu   the client's CPU (% of one core) on a resting
//       guide page and on home with its carousel and ticker;
//   guide_fps / home_fps   frames the display received a second meanwhile;
//   countdown_fps / countdown_px   the same on the SMS code page while its
//       countdown runs, and the pixels each of those frames sent;
//   page_drag_fps / page_stall_ms   frames shown a second while the finger
//       drags an H5 page (the risk test, logged in) up and down, and the
//       longest gap from a drag's first move to the page's rest;
//       bare_drag_fps / bare_stall_ms: the same drags on the same page bytes
//       in the bare engine's window (bench/BarePage.c, on a display of its
//       own), in turns with the client's; page_ratio: the page's frame
//       interval over the bare engine's (medians of the drags);
//       page_own_stall_ms: the client's longest gap in the turns whose bare
//       drag had none over 50 ms (a gap only the client shows);
//       shared_stall_turns: turns where both sides had one.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <nlohmann/json.hpp>

#include "app/window/Finger.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Config.h"
#include "platform/net/HTTPClient.h"
#include "platform/web/VirtualDisplay.h"
#include "service/Service.h"
#include "service/ServiceState.h"
#include "tests/app/window/PipedProgram.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using window_test::environmentWith;
using window_test::pointers;
using window_test::spawnPiped;
using Steady = std::chrono::steady_clock;

double since(Steady::time_point t0) { return std::chrono::duration<double>(Steady::now() - t0).count(); }

std::string programNextToThis(const char* name) {
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return name;
    const std::string path(exe, size_t(n));
    return path.substr(0, path.rfind('/') + 1) + name;
}

// The client with its terminal on two pipes.
class Client {
public:
    Client(const std::string& display, const std::string& sandbox)
        : Client(display, {programNextToThis("harvest"), "--window", "--scale", "2", "--screen", "375x667",
                           "--sandbox", sandbox}) {}
    Client(const std::string& display, std::vector<std::string> args, const char* quit = "quit") : quit_(quit) {
        pid_ = spawnPiped(std::move(args), environmentWith(display), "/dev/null", in_, out_);
    }
    ~Client() {
        if (pid_ <= 0) return;
        if (*quit_) send(quit_);
        close(in_);
        for (int i = 0; i < 200 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i) poll(nullptr, 0, 50);
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        close(out_);
    }
    pid_t pid() const { return pid_; }

    void send(const std::string& line) {
        const std::string text = line + "\n";
        if (write(in_, text.data(), text.size()) < 0) return;
    }
    std::optional<std::string> readUntil(const std::function<bool(const std::string&)>& match, double seconds = 120) {
        const auto t0 = Steady::now();
        for (;;) {
            for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                if (match(line)) return line;
            }
            const int left = int((seconds - since(t0)) * 1000);
            pollfd p{out_, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) <= 0) return std::nullopt;
            char chunk[8192];
            const ssize_t n = read(out_, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer_.append(chunk, size_t(n));
        }
    }
    // A terminal command, waited for through a "window sync" behind it.
    bool run(const std::string& line) {
        send(line);
        send("window sync");
        bool ok = true;
        auto done = readUntil([&](const std::string& l) {
            if (l.rfind("failed: ", 0) == 0 || l.rfind("usage: ", 0) == 0) ok = false;
            return l.rfind("window: frame ", 0) == 0;
        });
        return done && ok;
    }
    bool await(const std::string& what, bool gone = false) {
        send(std::string("window ") + (gone ? "await-gone" : "await") + " \"" + what + "\" 60");
        auto answer = readUntil([](const std::string& l) { return l.rfind("window: ", 0) == 0 || l.rfind("failed: ", 0) == 0; });
        return answer && answer->rfind("window: ", 0) == 0;
    }
    // The client's CPU time so far, in seconds (all its threads).
    double cpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string f;
        double ticks = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i)
            if (i >= 14) ticks += std::stod(f);
        return ticks / double(sysconf(_SC_CLK_TCK));
    }

private:
    const char* quit_ = "quit";
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string buffer_;
};

// What the display receives in the window: one frame per drawing request
// (its rectangles arrive as a run of damage events).
class Watcher {
public:
    struct Frame {
        double at = 0;   // seconds since the watcher started (as framesBetween gives them)
        long pixels = 0;
    };

    Watcher(const std::string& display, unsigned long window) {
        x_ = XOpenDisplay(display.c_str());
        if (!x_) return;
        int error = 0;
        if (!XDamageQueryExtension(x_, &event_, &error)) return;
        damage_ = XDamageCreate(x_, window, XDamageReportRawRectangles);
        Window child;
        XTranslateCoordinates(x_, window, DefaultRootWindow(x_), 0, 0, &originX_, &originY_, &child);
        XSync(x_, False);
        t0_ = Steady::now();
    }
    ~Watcher() {
        if (x_) XCloseDisplay(x_);
    }
    bool ok() const { return x_ && damage_; }

    // Takes what arrived until `seconds` from now.
    void pump(double seconds) {
        const auto end = Steady::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            while (XPending(x_)) {
                XEvent e;
                XNextEvent(x_, &e);
                if (e.type != event_ + XDamageNotify) continue;
                const auto& d = reinterpret_cast<XDamageNotifyEvent&>(e);
                // When the display drew it (its own clock, in ms), not when this
                // busy process got round to reading it: frames read together
                // are no gap. The clocks' offset is the quickest read's.
                const double at = double(d.timestamp) / 1000;
                offset_ = std::min(offset_, since(t0_) - at);
                // Rectangles of one request, or of requests within a few
                // milliseconds, are one frame.
                if (open_ && at - frames_.back().at < 0.004) frames_.back().pixels += long(d.area.width) * d.area.height;
                else frames_.push_back({at, long(d.area.width) * d.area.height});
                open_ = d.more;
                if (!d.more) open_ = at - frames_.back().at < 0.004;
            }
            const int left = int(std::chrono::duration<double>(end - Steady::now()).count() * 1000);
            if (left <= 0) return;
            pollfd p{ConnectionNumber(x_), POLLIN, 0};
            poll(&p, 1, std::min(left, 5));
        }
    }
    double now() const { return since(t0_); }
    std::vector<Frame> framesBetween(double from, double to) const {
        std::vector<Frame> out;
        for (auto f : frames_) {
            f.at += offset_;
            if (f.at >= from && f.at <= to) out.push_back(f);
        }
        return out;
    }
    // The mouse, in the window's pixels.
    void move(int x, int y) {
        XTestFakeMotionEvent(x_, -1, originX_ + x, originY_ + y, 0);
        XFlush(x_);
    }
    void button(bool down) {
        XTestFakeButtonEvent(x_, 1, down, 0);
        XFlush(x_);
    }

private:
    ::Display* x_ = nullptr;
    Damage damage_ = 0;
    int event_ = 0;
    int originX_ = 0, originY_ = 0;
    Steady::time_point t0_;
    std::vector<Frame> frames_;  // at: the display's time
    double offset_ = std::numeric_limits<double>::infinity();
    bool open_ = false;
};

struct Drag {
    double dragFps = 0, flingFps = 0, stallMs = 0, moveRate = 0;
    // From the first move to the first frame: the finger's way past the
    // touch slop (nothing follows it before) and the frame that shows it.
    double firstFrameMs = 0;
    // The fling's last pixel step, where the easing moves the list less than
    // a pixel a frame (frames come only as it crosses one).
    double tailMs = 0;
    // Frames of the display's 60 a second that did not come while the
    // finger moved (from the drag's first frame), and every gap over one and
    // a half frames from the first move to the rest: "at+gap" ms.
    int missed = 0;
    std::string gaps;
};

// Frames a second over the time they span (first to last): a display that
// shows every frame of its 60 reads 60, wherever the span starts or ends.
double rate(const std::vector<Watcher::Frame>& frames) {
    if (frames.size() < 2 || frames.back().at <= frames.front().at) return 0;
    return double(frames.size() - 1) / (frames.back().at - frames.front().at);
}

// A finger drag up the list at 125 moves a second on a steady clock, released
// at speed, and the frames until the list rests. `slop` (window pixels): the
// way a native list lets the finger go before it follows; its longest gap
// counts from the move past it, and to the fling's last pixel step (in
// `tailMs` on its own). With none, from the first move to the rest.
Drag dragUp(Watcher& w, int x, int fromY, int toY, double slop = 0) {
    constexpr double kMove = 1.0 / 125;
    constexpr int kMoves = 75;
    w.move(x, fromY);
    w.pump(0.3);
    w.button(true);
    w.pump(0.1);
    const double start = w.now();
    for (int i = 1; i <= kMoves; ++i) {
        w.move(x, fromY + (toY - fromY) * i / kMoves);
        w.pump(start + i * kMove - w.now());
    }
    const double released = w.now();
    w.button(false);
    // The fling ends when no frame came for half a second (the frame at
    // `last` itself is no newer one).
    double last = released;
    for (double waited = 0; waited < 6; waited += 0.05) {
        w.pump(0.05);
        auto fs = w.framesBetween(last, w.now());
        if (!fs.empty() && fs.back().at > last) last = fs.back().at;
        else if (w.now() - last > 0.5) break;
    }
    Drag d;
    const auto dragging = w.framesBetween(start, released);
    const auto flinging = w.framesBetween(released, last);
    const auto all = w.framesBetween(start, last);
    d.dragFps = rate(dragging);
    d.flingFps = rate(flinging);
    // A drag shows at most a frame a move: the moves the bench made a second.
    d.moveRate = kMoves / (released - start);
    if (!all.empty()) d.firstFrameMs = (all.front().at - start) * 1000;
    // Move i goes out at start + (i - 1) moves.
    int past = 1;
    while (slop > 0 && past < kMoves && std::abs(toY - fromY) * past / kMoves <= slop) ++past;
    const double follows = start + (past - 1) * kMove;
    // The fling eases out over whole pixels: its last pixel step lasts the
    // fling's time over the root of its pixels (45 ms for 500 pixels in a
    // second), a frame no list owes; it is reported beside the gap.
    double end = last;
    if (slop > 0 && flinging.size() >= 2) {
        end = flinging[flinging.size() - 2].at;
        d.tailMs = (flinging.back().at - end) * 1000;
    }
    constexpr double kFrame = 1.0 / 60;
    double previous = start;
    for (auto& f : all) {
        const double gap = f.at - previous;
        if (f.at > follows && f.at <= end) d.stallMs = std::max(d.stallMs, (f.at - std::max(previous, follows)) * 1000);
        if (gap > 1.5 * kFrame)
            d.gaps += (d.gaps.empty() ? "" : " ") + std::to_string(std::lround((previous - start) * 1000)) + "+" +
                      std::to_string(std::lround(gap * 1000));
        if (!dragging.empty() && previous >= dragging.front().at && f.at <= released)
            d.missed += std::max(0, int(std::lround(gap / kFrame)) - 1);
        previous = f.at;
    }
    return d;
}

struct Idle {
    double cpu = 0, fps = 0, pixelsPerFrame = 0;
};

// `settle`: seconds for what the last step started (the launch's requests
// and pictures) to end before the measure.
Idle rest(Client& c, Watcher& w, double settle, double seconds) {
    w.pump(settle);
    const double cpu0 = c.cpuSeconds(), t0 = w.now();
    w.pump(seconds);
    const double t1 = w.now();
    Idle idle;
    idle.cpu = (c.cpuSeconds() - cpu0) / (t1 - t0) * 100;
    const auto frames = w.framesBetween(t0, t1);
    idle.fps = double(frames.size()) / (t1 - t0);
    long pixels = 0;
    for (auto& f : frames) pixels += f.pixels;
    idle.pixelsPerFrame = frames.empty() ? 0 : double(pixels) / double(frames.size());
    return idle;
}

// The risk test's page as the stand-in serves it to the fixture's user,
// logged in, written to `file`; its address in `url`.
bool riskTestPage(const std::string& file, std::string& url) {
    fnd::Clock::shared().useReal();
    svc::Service service;
    if (!service.start()) return false;
    net::Config config;
    config.trustedCAPEM = service.caCertificatePEM();
    net::Config::set(config);
    auto fetch = [](net::HTTPRequest request) {
        std::optional<net::HTTPResponse> out;
        auto task = net::HTTPClient::shared()->send(
            std::move(request), [&](const net::HTTPResponse& r, const std::optional<fnd::Error>& e) {
                out = e ? net::HTTPResponse() : r;
            });
        fnd::RunLoop::main().runUntil([&] { return out.has_value(); }, 20);
        return out.value_or(net::HTTPResponse());
    };
    net::HTTPRequest login;
    login.method = "POST";
    login.url = service.baseURL() + "/app/appLogin";
    login.body = net::formURLEncode({{"loginID", "harvest"}, {"password", svc::ServiceState::md5Hex("abc123456")}});
    login.headers.set("Content-Type", "application/x-www-form-urlencoded; charset=UTF-8");
    const auto data = nlohmann::json::parse(fetch(login).body, nullptr, false).value("data", nlohmann::json::object());
    net::HTTPRequest page;
    page.url = url = service.baseURL() + "/m/risktest/risktest_range.do";
    page.headers.set("accessToken", data.value("accessToken", std::string()));
    page.headers.set("passportId", data.value("passportId", std::string()));
    page.headers.set("purse", data.value("PURSE", std::string()));
    const net::HTTPResponse shown = fetch(page);
    net::Config::set({});
    if (shown.statusCode != 200 || shown.body.find("您当前的风险承受能力") == std::string::npos) return false;
    std::ofstream(file, std::ios::binary) << shown.body;
    return fs::file_size(file) == shown.body.size();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return (v[(v.size() - 1) / 2] + v[v.size() / 2]) / 2;
}

// An H5 page dragged in the client's window against the same bytes dragged
// in the bare engine's, in turns: up, then down, twice each.
void pageDrags(benchmark::State& state) {
    web::VirtualDisplay display(window_test::kTallDisplay.first, window_test::kTallDisplay.second),
        bareDisplay(window_test::kTallDisplay.first, window_test::kTallDisplay.second);
    if (!display.start() || !bareDisplay.start()) return state.SkipWithError("no display for the page drags");
    const fs::path sandbox = fs::temp_directory_path() / ("harvest-window-page-bench-" + std::to_string(getpid()));
    fs::remove_all(sandbox);
    fs::create_directories(sandbox);
    Client client(display.name(), (sandbox / "client").string());
    static const std::regex shown(R"(^harvest: window (0x[0-9a-f]+) on (:[0-9]+) scale ([12])$)");
    std::smatch m;
    auto line = client.readUntil([&](const std::string& l) { return std::regex_match(l, m, shown); });
    if (!line) return state.SkipWithError("the window did not open for the page drags");
    std::regex_match(*line, m, shown);
    Watcher w(display.name(), std::stoul(m[1], nullptr, 16));
    auto step = [&](bool ok, const std::string& what) {
        if (!ok) state.SkipWithError(("page drags: " + what).c_str());
        return ok;
    };
    for (const char* l : {"swipe left", "swipe left", "swipe left", "tap-image \"guide_4\""})
        if (!step(client.run(l), l)) return;
    if (!step(client.await("ad_close"), "no advert") || !step(client.run("tap-image \"ad_close\""), "advert") ||
        !step(client.await("ZOQAirAdView", true), "advert stays") || !step(client.run("tap-at 187 300"), "coach"))
        return;
    for (const char* l : {"tab 3", "tap-at 187 300", "tap \"登录/注册\"", "type \"#1\" \"harvest\"",
                          "type \"#2\" \"abc123456\"", "tap \"登录\""})
        if (!step(client.run(l), l)) return;
    if (!step(client.await("跳过"), "no gesture offer") || !step(client.run("tap \"跳过\""), "skip") ||
        !step(client.await("Mine_Personal_Icon"), "no mine tab") ||
        !step(client.run("tap-image \"Mine_Personal_Icon\""), "personal") ||
        !step(client.await("风险承受能力"), "no personal page") || !step(client.run("tap \"风险承受能力\""), "risk") ||
        !step(client.await("您当前的风险承受能力："), "no risk test page"))
        return;
    const std::string file = (sandbox / "risk-test.html").string();
    std::string url;
    if (!step(riskTestPage(file, url), "the page's bytes")) return;
    Client bare(bareDisplay.name(), {programNextToThis("harvest-bare-page"), file, url, "--window"}, "");
    static const std::regex bareShown(R"(^window (0x[0-9a-f]+)$)");
    line = bare.readUntil([&](const std::string& l) { return std::regex_match(l, m, bareShown); });
    if (!step(line.has_value(), "the bare engine's window did not open")) return;
    std::regex_match(*line, m, bareShown);
    Watcher bw(bareDisplay.name(), std::stoul(m[1], nullptr, 16));
    w.pump(1.0);
    bw.pump(0.5);
    // The page starts under the bar (64 points); the bare window is the page alone.
    constexpr int kBar = 64 * 2, kLow = 1150, kHigh = 450;
    // The longest a frame may take during a drag.
    constexpr double kGapMs = 50;
    std::vector<double> pageFps, bareFps;
    double pageStall = 0, bareStall = 0, ownStall = 0;
    int sharedTurns = 0;
    for (int turn = 0; turn < 4; ++turn) {
        const bool up = turn % 2 == 0;
        const Drag page = dragUp(w, 375, up ? kLow : kHigh, up ? kHigh : kLow);
        const Drag other = dragUp(bw, 375, (up ? kLow : kHigh) - kBar, (up ? kHigh : kLow) - kBar);
        pageFps.push_back(page.dragFps);
        bareFps.push_back(other.dragFps);
        pageStall = std::max(pageStall, page.stallMs);
        bareStall = std::max(bareStall, other.stallMs);
        // A gap the bare engine's drag of the same turn shows too is the
        // engine's or the machine's; one it does not show is the client's.
        if (other.stallMs > kGapMs) sharedTurns += page.stallMs > kGapMs;
        else ownStall = std::max(ownStall, page.stallMs);
    }
    state.counters["page_drag_fps"] = median(pageFps);
    state.counters["page_stall_ms"] = pageStall;
    state.counters["page_own_stall_ms"] = ownStall;
    state.counters["shared_stall_turns"] = sharedTurns;
    state.counters["bare_drag_fps"] = median(bareFps);
    state.counters["bare_stall_ms"] = bareStall;
    state.counters["page_ratio"] = median(pageFps) > 0 ? median(bareFps) / median(pageFps) : 0;
    fs::remove_all(sandbox);
}

// The touch slop of the window's finger, in the pixels of scale 2.
constexpr double kListSlop = app::Finger::kSlop * 2;

void BM_WindowDrawing(benchmark::State& state) {
    for (auto _ : state) {
        web::VirtualDisplay display(window_test::kTallDisplay.first, window_test::kTallDisplay.second);
        display.start();
        const fs::path sandbox = fs::temp_directory_path() / ("harvest-window-bench-" + std::to_string(getpid()));
        fs::remove_all(sandbox);
        Client client(display.name(), sandbox.string());
        static const std::regex shown(R"(^harvest: window (0x[0-9a-f]+) on (:[0-9]+) scale ([12])$)");
        std::smatch m;
        auto line = client.readUntil([&](const std::string& l) { return std::regex_match(l, m, shown); });
        if (display.name().empty() || !line) {
            state.SkipWithError("the window did not open (Xvfb and the release harvest are needed)");
            break;
        }
        std::regex_match(*line, m, shown);
        Watcher w(display.name(), std::stoul(m[1], nullptr, 16));
        if (!w.ok()) {
            state.SkipWithError("no damage extension on the display");
            break;
        }
        auto step = [&](bool ok, const char* what) {
            if (!ok) state.SkipWithError(what);
            return ok;
        };
        // A guide page at rest.
        const Idle guide = rest(client, w, 8, 5);
        state.counters["guide_cpu"] = guide.cpu;
        state.counters["guide_fps"] = guide.fps;

        // Home, past the guide, the advert and the coach mark.
        for (const char* l : {"swipe left", "swipe left", "swipe left", "tap-image \"guide_4\""})
            if (!step(client.run(l), l)) break;
        if (!step(client.await("ad_close"), "no advert") || !step(client.run("tap-image \"ad_close\""), "advert") ||
            !step(client.await("ZOQAirAdView", true), "advert stays") || !step(client.run("tap-at 187 300"), "coach"))
            break;
        const Idle home = rest(client, w, 3, 8);
        state.counters["home_cpu"] = home.cpu;
        state.counters["home_fps"] = home.fps;

        const Drag homeDrag = dragUp(w, 375, 1100, 500, kListSlop);
        state.counters["home_drag_fps"] = homeDrag.dragFps;
        state.counters["home_fling_fps"] = homeDrag.flingFps;
        state.counters["home_stall_ms"] = homeDrag.stallMs;
        state.counters["home_first_frame_ms"] = homeDrag.firstFrameMs;
        state.counters["home_tail_ms"] = homeDrag.tailMs;
        state.counters["home_moves"] = homeDrag.moveRate;
        state.counters["home_missed"] = homeDrag.missed;
        std::fprintf(stderr, "home drag gaps (ms from the first move + ms): %s\n", homeDrag.gaps.c_str());

        if (!step(client.run("tab 1"), "tab 1")) break;
        w.pump(1.0);
        const Drag wealth = dragUp(w, 375, 1150, 450, kListSlop);
        state.counters["wealth_drag_fps"] = wealth.dragFps;
        state.counters["wealth_fling_fps"] = wealth.flingFps;
        state.counters["wealth_stall_ms"] = wealth.stallMs;
        state.counters["wealth_first_frame_ms"] = wealth.firstFrameMs;
        state.counters["wealth_tail_ms"] = wealth.tailMs;
        state.counters["wealth_moves"] = wealth.moveRate;
        state.counters["wealth_missed"] = wealth.missed;
        std::fprintf(stderr, "wealth drag gaps (ms from the first move + ms): %s\n", wealth.gaps.c_str());

        // The SMS code page of a new number, its countdown running.
        for (const char* l : {"tab 3", "tap-at 187 300", "tap \"登录/注册\"", "tap \"快速注册\"",
                              "type \"#1\" \"13912345678\"", "tap \"下一步\""})
            if (!step(client.run(l), l)) break;
        if (!step(client.await("请输入短信验证码"), "no SMS code page")) break;
        const Idle countdown = rest(client, w, 1, 5);
        state.counters["countdown_fps"] = countdown.fps;
        state.counters["countdown_px"] = countdown.pixelsPerFrame;
        fs::remove_all(sandbox);
    }
    if (!state.error_occurred()) pageDrags(state);
}
BENCHMARK(BM_WindowDrawing)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
