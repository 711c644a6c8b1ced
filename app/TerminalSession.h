#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandInterpreter.h"

namespace fnd {
class Timer;
}

namespace app {

class LineSource;
class ScreenDamage;

// harvest at a terminal: commands typed on a file descriptor, the app on the
// main run loop in between. The loop keeps running while the terminal is
// idle, so timers, animations and replies happen as on a phone; the screen is
// printed after each command and again, at most once a second, when what a
// person sees of it changes by itself (a change under an opaque view in front
// shows nothing). With a snapshots folder each print writes a PNG.
class TerminalSession {
public:
    static constexpr double kScreenWatchInterval = 1.0;

    TerminalSession(CommandInterpreter& interpreter, int fd, std::ostream& out, std::string snapshots = {},
                    bool prompt = true);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    // Launches the app when it is not running, prints the screen and starts
    // reading the terminal and watching the screen.
    void begin();
    // begin(), then the main run loop on the real clock until "quit" or the
    // end of the input. Returns the exit status.
    int run();
    bool finished() const { return finished_; }
    // Ends the session as "quit" does.
    void quit() { finish(); }

    // Commands of another part of the program (the window's): the words of a
    // line go there first; nullopt passes the line on. Their answers print
    // no screen.
    using Commands = std::function<std::optional<CommandInterpreter::Result>(const std::vector<std::string>&)>;
    void setCommands(Commands commands) { commands_ = std::move(commands); }
    // Whether the end of the input ends the session (true by default; a
    // window stays open without a terminal).
    void setQuitsAtEndOfInput(bool quits) { quitsAtEnd_ = quits; }

    // One typed line, as the terminal would give it.
    void handle(const std::string& line);
    // Prints the screen when it differs from the one printed last and
    // something shown changed since.
    void watchScreen();
    // The screen is looked at only after screenMayHaveChanged() (a window
    // that sent changed pixels calls it), at most once a second, instead of
    // once a second whatever happened: a still screen wakes nothing. Before
    // begin().
    void watchOnDemand() { onDemand_ = true; }
    void screenMayHaveChanged();

private:
    void printScreen();
    void snapshot();
    void finish();

    CommandInterpreter& interpreter_;
    std::ostream& out_;
    std::string snapshots_;
    bool prompt_;
    std::unique_ptr<LineSource> input_;
    Commands commands_;
    bool quitsAtEnd_ = true;
    std::shared_ptr<fnd::Timer> watch_;
    std::string shown_;   // the screen as printed last
    std::unique_ptr<ScreenDamage> seen_;  // what shows, as looked at last
    int shots_ = 0;
    bool busy_ = false;   // a command is running
    bool finished_ = false;
    bool onDemand_ = false;
    double watched_ = -1;  // when the screen was last looked at, on the loop's clock
};

// The terminal loop of harvest: a TerminalSession on `fd` until "quit" or the end of the input.
int runTerminal(CommandInterpreter& interpreter, int fd, std::ostream& out, const std::string& snapshots = {},
                bool prompt = true);

} // namespace app
