#include "app/CommandInterpreter.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/ServiceHost.h"
#include "app/window/Finger.h"
#include "core/network/QVMNetworkClient.h"
#include "platform/device/CaptureDevice.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Screen.h"
#include "platform/net/HTTPClient.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/Reachability.h"
#include "platform/testing/PageSettle.h"
#include "platform/testing/ProcessState.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Application.h"
#include "platform/ui/Badge.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Touch.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/web/EnginePageView.h"
#include "shell/app/AppDelegate.h"

namespace app {

using harness::UIDriver;
using Result = CommandInterpreter::Result;

namespace {

Result ok(std::string message = {}) { return {Result::Ok, std::move(message)}; }
Result failed(std::string message) { return {Result::Failed, std::move(message)}; }
Result malformed(std::string message) { return {Result::Malformed, std::move(message)}; }

bool number(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end && *end == '\0';
}

// The view's frame on the screen (its window's coordinates, windows fill the screen).
ui::Rect screenRect(const ui::ViewPtr& v) {
    auto w = v->window();
    auto r = w ? v->convertRectToView(v->bounds(), w) : v->frame();
    if (w) r.origin = {r.origin.x + w->frame().x(), r.origin.y + w->frame().y()};
    return r;
}

std::vector<std::string> imageNames(const ui::ViewPtr& v) {
    std::vector<std::string> names;
    auto add = [&](const gfx::ImagePtr& img) {
        if (img && !img->name().empty()) names.push_back(img->name());
    };
    if (auto iv = std::dynamic_pointer_cast<ui::ImageView>(v)) {
        add(iv->currentImage());
        add(iv->image());
    }
    if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) {
        add(b->currentImage());
        add(b->currentBackgroundImage());
    }
    return names;
}

// Text fields and text views a finger reaches (as tap finds them), top of
// the screen first.
std::vector<ui::ViewPtr> visibleInputs() {
    std::vector<ui::ViewPtr> inputs;
    for (auto& v : UIDriver::visibleViews())
        if ((std::dynamic_pointer_cast<ui::TextField>(v) || std::dynamic_pointer_cast<ui::TextView>(v)) &&
            UIDriver::reachable(v))
            inputs.push_back(v);
    std::stable_sort(inputs.begin(), inputs.end(), [](const auto& a, const auto& b) {
        auto ra = screenRect(a), rb = screenRect(b);
        return ra.y() != rb.y() ? ra.y() < rb.y() : ra.x() < rb.x();
    });
    return inputs;
}

// "#N" counts from the top; else the field showing that text or
// placeholder, or the text view showing that text.
ui::ViewPtr inputNamed(const std::string& name) {
    auto inputs = visibleInputs();
    if (name.size() > 1 && name[0] == '#') {
        double n = 0;
        if (!number(name.substr(1), n) || n < 1 || n > static_cast<double>(inputs.size())) return nullptr;
        return inputs[static_cast<size_t>(n) - 1];
    }
    for (auto& v : inputs) {
        if (auto f = std::dynamic_pointer_cast<ui::TextField>(v); f && (f->text() == name || f->placeholder() == name))
            return v;
        if (auto t = std::dynamic_pointer_cast<ui::TextView>(v); t && t->text() == name) return v;
    }
    return nullptr;
}

bool typeInto(const ui::ViewPtr& input, const std::string& text) {
    if (auto f = std::dynamic_pointer_cast<ui::TextField>(input)) return UIDriver::type(f, text);
    return UIDriver::type(std::dynamic_pointer_cast<ui::TextView>(input), text);
}

// Empties the input as the user would (select all, delete).
void clearInput(const ui::ViewPtr& input) {
    if (auto f = std::dynamic_pointer_cast<ui::TextField>(input)) {
        f->becomeFirstResponder();
        f->clearText();
    } else if (auto t = std::dynamic_pointer_cast<ui::TextView>(input)) {
        t->replaceCharactersInRange({0, fnd::text::utf16Length(t->text())}, "");
    }
}

bool tapAt(ui::Point p) {
    auto w = Finger::windowAt(p);
    return w && ui::TouchSequence::tap(w, {p.x - w->frame().x(), p.y - w->frame().y()});
}

// Shown as a tap would find it: reachable at its place, not on a screen leaving.
bool anyTextContains(const std::string& text) {
    for (auto& shown : UIDriver::shownTexts())
        if (shown.text.find(text) != std::string::npos) return true;
    return false;
}

// A badge shown on a view showing the picture (or on the button whose picture it is).
Result expectBadge(const std::string& image, bool wanted) {
    bool shown = false, badged = false;
    for (auto& v : UIDriver::visibleViews()) {
        auto names = imageNames(v);
        if (std::find(names.begin(), names.end(), image) == names.end()) continue;
        shown = true;
        for (auto holder : {v, v->superview()}) {
            auto badge = holder ? ui::badgeOf(holder) : nullptr;
            if (badge && UIDriver::isVisible(badge)) badged = true;
        }
    }
    if (!shown) return failed("no visible view shows the image \"" + image + "\"");
    if (wanted && !badged) return failed("the view showing \"" + image + "\" has no badge");
    if (!wanted && badged) return failed("the view showing \"" + image + "\" has a badge");
    return ok();
}

std::string topClassChain() {
    auto top = UIDriver::topViewController();
    if (!top) return "(none)";
    return top->objectClass().name();
}

} // namespace

namespace {

using Steady = std::chrono::steady_clock;

// What a command waits at most, in real seconds (for replies, tasks and
// shown pages): 10, or HARVEST_PAGE_SECONDS where a loaded test machine
// starts page processes slowly.
Steady::duration pageWait() {
    double seconds = 10;
    if (const char* v = std::getenv("HARVEST_PAGE_SECONDS"); v && *v) {
        char* end = nullptr;
        const double given = std::strtod(v, &end);
        if (end && !*end && given > 0) seconds = given;
    }
    return std::chrono::duration_cast<Steady::duration>(std::chrono::duration<double>(seconds));
}
// The longest a command waits for screens and views still moving: the
// platform's transitions and the app's fades take under a second, a fade
// and what it leads to (the launch advert's, then the pop-over's) under
// two; what animates for good (a turning ring) is left running after it.
constexpr double kTransitionWait = 2.0;
// While a command runs: when its waits for shown pages end.
std::optional<Steady::time_point> commandDeadline;
// The app is on its way out: its requests are still waited for, its pages
// (a stopped one would hold the end for the whole bound) no longer.
bool leavingPages = false;

} // namespace

ui::ViewPtr CommandInterpreter::inputNamed(const std::string& name) { return app::inputNamed(name); }

CommandInterpreter::CommandInterpreter(ServiceHost* host, bool virtualClock)
    : host_(host), virtualClock_(virtualClock) {}

CommandInterpreter::~CommandInterpreter() = default;

bool CommandInterpreter::tokenize(const std::string& line, std::vector<std::string>& words, std::string& error) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n') {
            ++i;
            continue;
        }
        // A "#" where a word would start begins a comment to the end of the line.
        if (line[i] == '#') break;
        std::string word;
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '\\' && i < line.size()) word += line[i++];
                else if (c == '"') {
                    closed = true;
                    break;
                } else word += c;
            }
            if (!closed) {
                error = "a text is not closed with \"";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') word += line[i++];
        }
        words.push_back(word);
    }
    return true;
}

namespace {

// settle(), the shown pages waited for and fetched only `withPages`.
void settleWork(bool withPages) {
    auto busy = [] {
        // Tasks on the global queue may be about to start requests. Never
        // drained here: a long task would hold the loop past the bound.
        return !fnd::GlobalQueue::idle() || net::HTTPClient::shared()->undeliveredCount() > 0 ||
               QVMNetworkClient::sharedClient()->operationQueue()->undeliveredCount() > 0 ||
               net::ImageLoader::shared()->undeliveredCount() > 0;
    };
    auto& loop = fnd::RunLoop::main();
    // Replies, tasks and shown pages get the command's bound in all, however
    // busy the machine, so a command always answers; the app's clock stays.
    const auto deadline = commandDeadline ? *commandDeadline : Steady::now() + pageWait();
    auto left = [&] { return std::chrono::duration<double>(deadline - Steady::now()).count(); };
    for (int round = 0; round < 50; ++round) {
        loop.runUntilIdle();
        if (!busy()) {
            loop.runUntilIdle();
            if (!busy()) {
                // What a page did may have given the app work.
                if (!withPages || left() <= 0 || leavingPages || !harness::settleShownPages(left())) return;
                continue;
            }
        }
        if (left() <= 0) return;
        loop.runUntil([&] { return !busy(); }, left());
    }
}

} // namespace

void CommandInterpreter::settle() { settleWork(true); }

void CommandInterpreter::settleTransitions() {
    auto& loop = fnd::RunLoop::main();
    auto& clock = fnd::Clock::shared();
    if (!clock.isVirtual()) {
        // A move that ends in a request moves on when its reply comes.
        const auto end = Steady::now() + std::chrono::duration<double>(kTransitionWait);
        while (UIDriver::transitionRunning() && Steady::now() < end) {
            loop.runUntil([] { return !UIDriver::transitionRunning(); },
                          std::chrono::duration<double>(end - Steady::now()).count());
            settle();
        }
        return;
    }
    // Timer by timer, as a wait does, until nothing moves. Shown pages run
    // on real time, not on the app's clock: they are waited for once the
    // screens stopped moving, not at each step.
    const double end = clock.now() + kTransitionWait;
    bool pagesLeft = false;
    for (int step = 0; step < 10000 && UIDriver::transitionRunning(); ++step) {
        const double next = loop.nextFireDate();
        if (next < 0 || next > end) break;
        loop.runFor(std::max(0.0, next - clock.now()));
        pagesLeft = UIDriver::transitionRunning();
        settleWork(!pagesLeft);
    }
    if (pagesLeft) settle();
}

void CommandInterpreter::settleCommand() {
    settle();
    settleTransitions();
}

void CommandInterpreter::advanceSettling(double seconds) {
    // Timer by timer, delivering the replies each step started before the
    // clock moves on: a reply lands at the time its request went out, and
    // what it starts (a header closing, a page turning) ends within the wait.
    auto& loop = fnd::RunLoop::main();
    auto& clock = fnd::Clock::shared();
    const double end = clock.now() + seconds;
    for (int step = 0; step < 100000; ++step) {
        const double next = loop.nextFireDate();
        if (next < 0 || next > end) break;
        loop.runFor(std::max(0.0, next - clock.now()));
        settle();
    }
    if (end > clock.now()) loop.runFor(end - clock.now());
}

std::string CommandInterpreter::screenText() { return UIDriver::dumpScreen(); }

bool CommandInterpreter::snapshotScreen(const std::string& path) {
    // Pages as they show now: a finger on the window may have moved one
    // since it was last read.
    harness::fetchShownPages();
    auto screen = gfx::Screen::main();
    gfx::Canvas canvas(screen->size(), screen->scale(), true);
    for (auto& w : ui::Window::windows()) {
        if (w->isHidden()) continue;
        canvas.save();
        canvas.translate(w->frame().x(), w->frame().y());
        ui::renderView(w, canvas);
        canvas.restore();
    }
    return canvas.writePNG(path);
}

const char* CommandInterpreter::help() {
    return "commands (texts in double quotes):\n"
           "  launch | screen | tap \"TEXT\" | tap-at X Y | tap-image \"NAME\"\n"
           "  type \"FIELD\" \"TEXT\" | clear \"FIELD\"   (FIELD: placeholder, text, or #N from the top;\n"
           "                                      text views count as fields; on an H5 page: its\n"
           "                                      input's placeholder or label)\n"
           "  back | tab N | swipe up|down|left|right | pattern D D D ... | alert \"BUTTON\"\n"
           "  wait SECONDS | expect \"TEXT\" | expect-not \"TEXT\" | expect-screen CLASS | expect-request PATH\n"
           "  expect-badge \"IMAGE\" | expect-no-badge \"IMAGE\"   (the badge of the view showing that picture)\n"
           "  background | foreground | terminate | open-url URL | push JSON | snapshot FILE\n"
           "  camera FILE   (the camera sees this PNG or JPEG picture)\n"
           "  service sms CODE | service fail PATH CODE [TIMES] | service delay PATH MS\n"
           "  service robo-switch JSON|none   (the robo-advisor switch file's \"data\"; none leaves it out)\n"
           "  help | quit\n";
}

bool CommandInterpreter::isCommand(const std::string& line) {
    auto start = line.find_first_not_of(" \t\r\n");
    return start != std::string::npos && line[start] != '#';
}

Result CommandInterpreter::run(const std::string& line) {
    if (!isCommand(line)) return ok();
    auto start = line.find_first_not_of(" \t\r\n");
    std::vector<std::string> words;
    std::string error;
    if (!tokenize(line, words, error)) return malformed(error);
    if (words.empty()) return ok();
    // A push payload is the rest of the line as written (quotes and all),
    // unless it was given as one quoted text.
    if (words[0] == "push" && words.size() > 1 && line.find('"', start) > line.find('{', start)) {
        auto rest = line.substr(line.find("push", start) + 4);
        words = {"push", rest};
    }
    commandDeadline = Steady::now() + pageWait();
    // Pages answer within the command's bound, however busy the machine.
    harness::PageDeadline pagesAnswer(*commandDeadline);
    Result result = dispatch(words);
    commandDeadline.reset();
    return result;
}

Result CommandInterpreter::launch() {
    auto started = start();
    if (started.ok()) settleCommand();
    return started;
}

Result CommandInterpreter::start() {
    if (launched_ && !terminated_) return failed("the app is already running");
    if (terminated_) {
        // A new process on the same sandbox.
        auto size = gfx::Screen::main()->size();
        auto scale = gfx::Screen::main()->scale();
        const bool shown = gfx::Screen::main()->isShown();
        harness::resetProcessState();
        gfx::Screen::main()->setSize(size, scale);
        gfx::Screen::main()->setShown(shown);
        if (host_) host_->applySettings();
    }
    // The embedded stand-in answers on loopback, which reachability does not
    // count: pinned, so screens that ask first still talk to it on any machine.
    if (host_ && host_->embedded()) net::Reachability::shared()->pinStatus(net::ReachabilityStatus::ViaWiFi);
    auto app = ui::Application::sharedApplication();
    app->setDelegate(std::make_shared<AppDelegate>());
    app->launch(nlohmann::json::object());
    launched_ = true;
    terminated_ = false;
    return ok();
}

void CommandInterpreter::end(bool background) {
    auto app = ui::Application::sharedApplication();
    if (background) app->enterBackground();
    app->terminate();
    settleCommand();
    terminated_ = true;
}

void CommandInterpreter::leave() {
    if (!launched_ || terminated_) return;
    leavingPages = true;
    end(true);
    leavingPages = false;
}

namespace {
bool interruptedFlag = false;
}

void CommandInterpreter::interrupt() { interruptedFlag = true; }

bool CommandInterpreter::interrupted() { return interruptedFlag; }

Result CommandInterpreter::dispatch(const std::vector<std::string>& w) {
    const std::string& cmd = w[0];
    const size_t n = w.size();
    auto needs = [&](size_t count) { return n == count; };
    auto usage = [&](const char* form) { return malformed(std::string("usage: ") + form); };

    if (cmd == "help") return ok(help());
    if (cmd == "launch") return needs(1) ? launch() : usage("launch");
    if (cmd == "screen") return needs(1) ? ok(screenText()) : usage("screen");
    if (cmd == "wait") {
        double s = 0;
        if (!needs(2) || !number(w[1], s) || s < 0) return usage("wait SECONDS");
        settle();
        if (s > 0) {
            if (virtualClock_) advanceSettling(s);
            else fnd::RunLoop::main().runUntil([] { return interrupted(); }, s);
            settleCommand();
        }
        return ok();
    }
    if (cmd == "service") {
        if (!host_) return failed("no service host");
        auto err = host_->admin(std::vector<std::string>(w.begin() + 1, w.end()));
        if (err.rfind("usage: ", 0) == 0) return malformed(err);
        return err.empty() ? ok() : failed(err);
    }
    if (cmd == "snapshot") {
        if (!needs(2)) return usage("snapshot FILE");
        settleCommand();
        return snapshotScreen(w[1]) ? ok() : failed("cannot write " + w[1]);
    }
    if (cmd == "expect-request") {
        if (!needs(2)) return usage("expect-request PATH");
        if (!host_) return failed("no service host");
        settleCommand();
        std::string err;
        if (host_->receivedSinceLastCheck(w[1], err)) return ok();
        return failed(err.empty() ? "the service received no " + w[1] : err);
    }

    // The rest act on the running app.
    if (!launched_ || terminated_) return failed("the app is not running: launch it first");
    auto app = ui::Application::sharedApplication();
    Result r = ok();
    if (cmd == "tap") {
        if (!needs(2)) return usage("tap \"TEXT\"");
        if (!UIDriver::tapText(w[1])) r = failed("nothing visible to tap shows \"" + w[1] + "\"");
    } else if (cmd == "tap-at") {
        double x = 0, y = 0;
        if (!needs(3) || !number(w[1], x) || !number(w[2], y)) return usage("tap-at X Y");
        if (!tapAt({x, y})) r = failed("nothing takes a touch there");
    } else if (cmd == "tap-image") {
        if (!needs(2)) return usage("tap-image \"NAME\"");
        ui::ViewPtr target;
        for (auto& v : UIDriver::visibleViews()) {
            auto names = imageNames(v);
            if (std::find(names.begin(), names.end(), w[1]) != names.end()) {
                target = v;
                break;
            }
        }
        if (!target) r = failed("no visible view shows the image \"" + w[1] + "\"");
        else if (!UIDriver::tapOrCoveringButton(target))
            r = failed("the view showing \"" + w[1] + "\" takes no touch");
    } else if (cmd == "type") {
        if (!needs(3)) return usage("type \"FIELD\" \"TEXT\"");
        auto input = inputNamed(w[1]);
        if (input) {
            if (!typeInto(input, w[2])) r = failed("the field \"" + w[1] + "\" refused the text");
        } else if (!UIDriver::typeIntoPage(w[1], w[2])) {
            r = failed("no visible text field \"" + w[1] + "\"");
        }
    } else if (cmd == "clear") {
        if (!needs(2)) return usage("clear \"FIELD\"");
        auto input = inputNamed(w[1]);
        if (input) clearInput(input);
        else if (!UIDriver::typeIntoPage(w[1], "", true)) r = failed("no visible text field \"" + w[1] + "\"");
    } else if (cmd == "back") {
        if (!needs(1)) return usage("back");
        if (!UIDriver::tapBackItem()) r = failed("no back item is visible");
    } else if (cmd == "tab") {
        double i = -1;
        if (!needs(2) || !number(w[1], i) || i < 0 || i > 3) return usage("tab 0|1|2|3");
        auto bar = UIDriver::find<ui::TabBar>();
        if (!bar || bar->buttons().size() <= static_cast<size_t>(i)) r = failed("no tab bar is visible");
        else if (!UIDriver::tap(bar->buttons()[static_cast<size_t>(i)])) r = failed("the tab takes no touch");
    } else if (cmd == "swipe") {
        if (!needs(2)) return usage("swipe up|down|left|right");
        if (w[1] != "up" && w[1] != "down" && w[1] != "left" && w[1] != "right")
            return usage("swipe up|down|left|right");
        const bool vertical = w[1] == "up" || w[1] == "down";
        if (auto page = vertical ? UIDriver::pageToScroll() : nullptr) {
            // The finger's way, as on a scroll view: up shows what is further down.
            const double way = page->bounds().height() * 0.6;
            if (!page->scrollPage(w[1] == "up" ? way : -way)) r = failed("the page does not scroll that way");
            settleCommand();
            return r;
        }
        auto scroll = UIDriver::scrollViewFor(vertical);
        if (!scroll) return failed(vertical ? "no scroll view that scrolls up and down is visible"
                                            : "no scroll view that scrolls sideways is visible");
        const auto b = scroll->bounds();
        ui::Point d, v;
        // The finger's way; the release velocity is in the offset's direction.
        if (w[1] == "up") d = {0, -b.height() * 0.6}, v = {0, 800};
        else if (w[1] == "down") d = {0, b.height() * 0.4}, v = {0, 0};
        else if (w[1] == "left") d = {-b.width() * 0.6, 0}, v = {800, 0};
        else if (w[1] == "right") d = {b.width() * 0.6, 0}, v = {-800, 0};
        else return usage("swipe up|down|left|right");
        UIDriver::drag(scroll, d, v);
    } else if (cmd == "pattern") {
        if (n < 2) return usage("pattern D D D ...");
        std::vector<int> digits;
        for (size_t i = 1; i < n; ++i) {
            if (w[i].size() != 1 || w[i][0] < '0' || w[i][0] > '8') return usage("pattern D D D ... (digits 0 to 8)");
            digits.push_back(w[i][0] - '0');
        }
        if (UIDriver::gesturePadNodes().size() != 9) return failed("no gesture pad is visible");
        if (!UIDriver::drawPattern(digits)) return failed("the pad takes no touch");
    } else if (cmd == "alert") {
        if (!needs(2)) return usage("alert \"BUTTON\"");
        if (!UIDriver::tapAlertAction(w[1])) r = failed("no visible alert has a button \"" + w[1] + "\"");
    } else if (cmd == "expect" || cmd == "expect-not") {
        if (!needs(2)) return usage("expect \"TEXT\"");
        settleCommand();
        bool shown = anyTextContains(w[1]);
        if (cmd == "expect" && !shown) return failed("expected \"" + w[1] + "\" on the screen");
        if (cmd == "expect-not" && shown) return failed("did not expect \"" + w[1] + "\" on the screen");
        return ok();
    } else if (cmd == "expect-badge" || cmd == "expect-no-badge") {
        if (!needs(2)) return usage("expect-badge \"IMAGE\"");
        settleCommand();
        return expectBadge(w[1], cmd == "expect-badge");
    } else if (cmd == "expect-screen") {
        if (!needs(2)) return usage("expect-screen CLASS");
        settleCommand();
        auto top = UIDriver::topViewController();
        for (auto c = top ? &top->objectClass() : nullptr; c; c = c->superclass())
            if (c->name() == w[1]) return ok();
        return failed("the top screen is " + topClassChain() + ", not " + w[1]);
    } else if (cmd == "background") {
        if (!needs(1)) return usage("background");
        app->enterBackground();
    } else if (cmd == "foreground") {
        if (!needs(1)) return usage("foreground");
        app->enterForeground();
    } else if (cmd == "terminate") {
        if (!needs(1)) return usage("terminate");
        end(false);
        return ok();
    } else if (cmd == "open-url") {
        if (!needs(2)) return usage("open-url URL");
        bool handled = app->deliverOpenURL(w[1], nlohmann::json::object());
        r = ok(handled ? "handled\n" : "not handled\n");
    } else if (cmd == "camera") {
        if (!needs(2)) return usage("camera FILE");
        auto camera = dev::CaptureDevice::defaultDeviceWithMediaType();
        if (!camera) r = failed("the phone has no camera");
        else if (!camera->captureImageFile(w[1])) r = failed("cannot read the picture " + w[1]);
    } else if (cmd == "push") {
        if (n < 2) return usage("push JSON");
        std::string text;
        for (size_t i = 1; i < n; ++i) text += (i > 1 ? " " : "") + w[i];
        auto payload = nlohmann::json::parse(text, nullptr, false);
        if (payload.is_discarded() || !payload.is_object()) return malformed("push wants a JSON object");
        app->didReceiveRemoteNotification(payload, [](dev::FetchResult) {});
    } else {
        return malformed("unknown command: " + cmd + " (try help)");
    }
    settleCommand();
    return r;
}

} // namespace app
