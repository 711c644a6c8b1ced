/*
 * Drives the app from a terminal. A LineSource reads lines from the descriptor and hands each to
 * handle(), which tries the optional command hook and then the interpreter, prints the answer, and
 * prints and snapshots the screen. begin() launches or settles the app, prints the first screen,
 * and starts the input and, unless on demand, a repeating screen watch; run() then spins the main
 * run loop until finish() stops it. watchScreen() reprints only when ScreenDamage reports a seen
 * change and the screen text differs from shown_, and busy_ keeps it quiet while a command runs.
 */
#include "app/TerminalSession.h"

#include <algorithm>
#include <ostream>

#include "app/CommandInterpreter.h"
#include "app/ExitSignals.h"
#include "app/LineSource.h"
#include "app/ScriptRunner.h"
#include "app/window/ScreenDamage.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/web/EnginePageView.h"

namespace app {

namespace {
// Prefix test at `at` for the length of `word`: for "  quit" with at 2, compare(2, 4, "quit") is
// 0, and "quitting" matches as well.
bool startsWith(const std::string& line, size_t at, const char* word) {
    return line.compare(at, std::char_traits<char>::length(word), word) == 0;
}
} // namespace

TerminalSession::TerminalSession(CommandInterpreter& interpreter, int fd, std::ostream& out, std::string snapshots,
                                 bool prompt)
    : interpreter_(interpreter),
      out_(out),
      snapshots_(std::move(snapshots)),
      prompt_(prompt),
      seen_(std::make_unique<ScreenDamage>()) {
    // The end-of-input callback ends the session only when quitsAtEnd_ is set, so a window stays
    // open after the terminal closes.
    input_ = std::make_unique<LineSource>(
        fd, [this](const std::string& line) { handle(line); },
        [this] {
            if (quitsAtEnd_) finish();
        });
}

TerminalSession::~TerminalSession() {
    // The timer's callback captures this, so invalidating it keeps it from firing after the
    // session is gone.
    if (watch_) watch_->invalidate();
}

void TerminalSession::begin() {
    out_ << "harvest: type 'help' for the commands, 'quit' to leave.\n";
    // While busy_ is set, watchScreen() prints nothing, so the launch's own screen is printed only
    // once, below.
    busy_ = true;
    if (!interpreter_.launched()) {
        auto launched = interpreter_.run("launch");
        if (!launched.ok()) out_ << "failed: " << launched.message << "\n";
    } else {
        // Launched by the window, which showed its first picture at once:
        // the first screen printed is the settled one, as after "launch".
        CommandInterpreter::settleCommand();
    }
    busy_ = false;
    if (interpreter_.launched()) {
        printScreen();
        snapshot();
    }
    if (prompt_) out_ << "> ";
    out_ << std::flush;
    input_->start();
    if (onDemand_) return;
    // On demand, no repeating timer is made; screenMayHaveChanged() schedules each look instead.
    watch_ = fnd::Timer::create(kScreenWatchInterval, true, [this](fnd::Timer&) { watchScreen(); });
    fnd::RunLoop::main().addTimer(watch_, fnd::RunLoopMode::Common);
}

void TerminalSession::screenMayHaveChanged() {
    // Only one pending one-shot look at a time: a still-valid watch_ means a look is already due.
    if (!onDemand_ || finished_ || (watch_ && watch_->isValid())) return;
    const double now = fnd::Clock::shared().now();
    // Looks stay at least an interval apart: watched_ 10.0 and now 10.4 give a wait of 0.6, now 12
    // gives 0, and the first look waits 0.
    const double wait = watched_ < 0 ? 0 : std::max(0.0, watched_ + kScreenWatchInterval - now);
    watch_ = fnd::Timer::create(wait, false, [this](fnd::Timer&) {
        watched_ = fnd::Clock::shared().now();
        watchScreen();
    });
    fnd::RunLoop::main().addTimer(watch_, fnd::RunLoopMode::Common);
}

int TerminalSession::run() {
    // A signal to end the program ends the session as "quit" does.
    ExitSignals::Handler onSignal([this] {
        CommandInterpreter::interrupt();
        finish();
    });
    begin();
    // When begin() already ended the session, the loop is not entered at all.
    if (!finished_) fnd::RunLoop::main().run();
    return 0;
}

void TerminalSession::finish() {
    if (finished_) return;
    finished_ = true;
    input_->stop();
    if (watch_) watch_->invalidate();
    fnd::RunLoop::main().stop();
}

void TerminalSession::printScreen() {
    shown_ = CommandInterpreter::screenText();
    // take() clears the collected damage, so the next watch only counts changes after this print.
    seen_->take();
    out_ << shown_;
}

void TerminalSession::snapshot() { snapshotNumbered(snapshots_, shots_); }

void TerminalSession::handle(const std::string& line) {
    if (finished_) return;
    const auto first = line.find_first_not_of(" \t");
    // "quit" ends the session before anything runs, with no screen and no prompt.
    if (first != std::string::npos && startsWith(line, first, "quit")) {
        finish();
        return;
    }
    busy_ = true;
    std::optional<CommandInterpreter::Result> own;
    std::vector<std::string> words;
    std::string error;
    // When tokenizing fails, the hook is skipped and the interpreter gets the raw line.
    if (commands_ && CommandInterpreter::tokenize(line, words, error)) own = commands_(words);
    auto result = own ? *own : interpreter_.run(line);
    busy_ = false;
    if (!result.ok())
        out_ << (result.status == CommandInterpreter::Result::Malformed ? "" : "failed: ") << result.message << "\n";
    else if (!result.message.empty())
        out_ << result.message;
    // Blank and '#' lines print no screen and write no snapshot.
    const bool blank = first == std::string::npos || line[first] == '#';
    if (!blank) {
        if (startsWith(line, first, "screen")) {
            // "screen" records the current screen as printed without printing it a second time.
            shown_ = CommandInterpreter::screenText();
            seen_->take();
        } else if (!own && !startsWith(line, first, "help") && interpreter_.launched()) printScreen();
        snapshot();
    }
    if (prompt_) out_ << "> ";
    out_ << std::flush;
}

void TerminalSession::watchScreen() {
    // A command prints the screen itself when it ends.
    if (busy_ || finished_ || !interpreter_.launched()) return;
    // What shown pages changed by themselves, without waiting for them.
    web::EnginePageView::updateShown();
    // What moves under a view in front that stays as it was (home's carousel
    // under the guide pages) shows nobody anything: not printed.
    if (seen_->take().empty() || CommandInterpreter::screenText() == shown_) return;
    // Starts a fresh line, since the prompt may still be waiting on the current one.
    out_ << "\n";
    printScreen();
    snapshot();
    if (prompt_) out_ << "> ";
    out_ << std::flush;
}

int runTerminal(CommandInterpreter& interpreter, int fd, std::ostream& out, const std::string& snapshots,
                bool prompt) {
    TerminalSession session(interpreter, fd, out, snapshots, prompt);
    return session.run();
}

} // namespace app
