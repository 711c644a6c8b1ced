/*
 * Runs a script file line by line through the interpreter and turns the outcome into an exit
 * status. A signal Handler in scope for the whole run asks the interpreter to stop, which ends the
 * loop before the next line. Numbered snapshots and the layout-fit check follow commands, and
 * distinct fit faults are gathered so the result becomes 1 at the end.
 */
#include "app/ScriptRunner.h"

#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "app/CommandInterpreter.h"
#include "app/ExitSignals.h"
#include "platform/testing/LayoutFit.h"

namespace app {

void snapshotNumbered(const std::string& dir, int& counter) {
    if (dir.empty()) return;
    char name[32];
    // The counter goes up before use, so the first file is 0001.png.
    std::snprintf(name, sizeof name, "/%04d.png", ++counter);
    CommandInterpreter::snapshotScreen(dir + name);
}

int runScript(CommandInterpreter& interpreter, const std::string& path, std::ostream& out,
              const std::string& snapshots, bool checkFit) {
    std::ifstream in(path);
    if (!in) {
        out << "harvest: cannot read the script " << path << "\n";
        return 2;
    }
    std::string line;
    int number = 0, shots = 0;
    std::set<std::string> faults;
    auto checkScreen = [&] {
        if (!checkFit) return;
        CommandInterpreter::settle();
        for (const auto& f : harness::LayoutFit::checkScreen()) {
            const std::string text = f.where + ": " + f.what;
            // The set keeps each fault text once, so a fault seen on several screens is printed
            // only the first time.
            if (faults.insert(text).second) out << path << ":" << number << ": does not fit: " << text << "\n";
        }
    };
    // A signal to end the program ends the script after the line it is on.
    ExitSignals::Handler onSignal([] { CommandInterpreter::interrupt(); });
    while (!CommandInterpreter::interrupted() && std::getline(in, line)) {
        ++number;
        auto result = interpreter.run(line);
        if (result.status == CommandInterpreter::Result::Malformed) {
            out << path << ":" << number << ": " << line << "\n" << result.message << "\n";
            return 2;
        }
        if (!result.ok()) {
            out << path << ":" << number << ": " << line << "\nfailed: " << result.message << "\n"
                << CommandInterpreter::screenText();
            return 1;
        }
        if (!result.message.empty()) out << result.message;
        if (CommandInterpreter::isCommand(line)) snapshotNumbered(snapshots, shots);
        // Leading spaces and tabs are skipped before matching, and the trailing space in each
        // prefix means a bare "snapshot" does not trigger a check.
        const auto start = line.find_first_not_of(" \t");
        if (start != std::string::npos &&
            (line.compare(start, 9, "snapshot ") == 0 || line.compare(start, 14, "expect-screen ") == 0))
            checkScreen();
    }
    // getline also stops at the end of the file; only bad() tells a read error apart from that.
    if (in.bad()) {
        out << "harvest: cannot read the script " << path << "\n";
        return 2;
    }
    checkScreen();
    return faults.empty() ? 0 : 1;
}

} // namespace app
