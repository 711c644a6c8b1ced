#pragma once

#include <memory>
#include <string>
#include <vector>

namespace ui {
class View;
}

namespace app {

class ServiceHost;

// Runs the driver commands of harvest, one line at a time, on the app of
// this process (see help()). Tests call it as the program does.
class CommandInterpreter {
public:
    struct Result {
        enum Status { Ok, Failed, Malformed };
        Status status = Ok;
        // What the command answers (the screen for "screen"), or why it failed.
        std::string message;
        bool ok() const { return status == Ok; }
    };

    // `host` may be null (no admin hooks, no request checks). On the virtual
    // clock "wait" advances it; on the real clock it runs the loop in real time.
    CommandInterpreter(ServiceHost* host, bool virtualClock);
    ~CommandInterpreter();

    // Blank lines and "#" comments are Ok and do nothing.
    Result run(const std::string& line);
    // Whether a line is a command (not blank, not a "#" comment).
    static bool isCommand(const std::string& line);

    // Words of a line; double-quoted texts (with \" and \\) are one word, and
    // an unquoted "#" ends the line (a comment after the command).
    static bool tokenize(const std::string& line, std::vector<std::string>& words, std::string& error);
    // Runs the main loop until no request is in flight and nothing is due.
    static void settle();
    // Runs the app until no screen comes or goes and no view animates (at
    // most a second; on the virtual clock timer by timer, settling each step).
    static void settleTransitions();
    // What a command ends with: settled on requests, then on transitions.
    static void settleCommand();
    // Advances the virtual clock, settling after each timer that falls due.
    static void advanceSettling(double seconds);
    // The visible screen as text.
    static std::string screenText();
    // The visible text field or text view a command names: "#N" counts from
    // the top, else the one showing that text or placeholder; null for none.
    static std::shared_ptr<ui::View> inputNamed(const std::string& name);
    // Every shown window drawn into one PNG of the screen's size, each shown
    // page as it shows now.
    static bool snapshotScreen(const std::string& path);
    static const char* help();

    bool launched() const { return launched_; }
    // Launches the app as "launch" does, without waiting for what the launch
    // started: its first screen is there to draw at once.
    Result start();

    // The phone's way out of the running app, as the program ends (by
    // "quit", the end of the input, a closed window or a signal): into the
    // background, then terminated. Nothing when the app is not running.
    void leave();
    // The program is ending: a "wait" under way stops now. Main thread only.
    static void interrupt();
    static bool interrupted();

private:
    Result dispatch(const std::vector<std::string>& w);
    Result launch();
    // Terminated, after the background when `background`.
    void end(bool background);

    ServiceHost* host_;
    bool virtualClock_;
    bool launched_ = false;
    bool terminated_ = false;
};

} // namespace app
