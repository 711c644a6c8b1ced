#include "app/ScriptRunner.h"

#include <fstream>
#include <iostream>
#include <string>

#include "app/CommandInterpreter.h"

namespace app {

namespace {
void snapshotAfter(const std::string& dir, int& counter) {
    if (dir.empty()) return;
    char name[32];
    std::snprintf(name, sizeof name, "/%04d.png", ++counter);
    CommandInterpreter::snapshotScreen(dir + name);
}
} // namespace

int runScript(CommandInterpreter& interpreter, const std::string& path, std::ostream& out,
              const std::string& snapshots) {
    std::ifstream in(path);
    if (!in) {
        out << "harvest: cannot read the script " << path << "\n";
        return 2;
    }
    std::string line;
    int number = 0, shots = 0;
    while (std::getline(in, line)) {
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
        snapshotAfter(snapshots, shots);
    }
    if (in.bad()) {
        out << "harvest: cannot read the script " << path << "\n";
        return 2;
    }
    return 0;
}

int runTerminal(CommandInterpreter& interpreter, std::istream& in, std::ostream& out, const std::string& snapshots,
                bool prompt) {
    std::string line;
    int shots = 0;
    out << "harvest: type 'help' for the commands, 'quit' to leave.\n";
    if (!interpreter.launched()) {
        auto launched = interpreter.run("launch");
        if (!launched.ok()) out << "failed: " << launched.message << "\n";
        out << CommandInterpreter::screenText() << std::flush;
    }
    for (;;) {
        if (prompt) out << "> " << std::flush;
        if (!std::getline(in, line)) break;
        auto first = line.find_first_not_of(" \t");
        if (first != std::string::npos && line.compare(first, 4, "quit") == 0) break;
        auto result = interpreter.run(line);
        if (!result.ok()) out << (result.status == CommandInterpreter::Result::Malformed ? "" : "failed: ")
                              << result.message << "\n";
        else if (!result.message.empty()) out << result.message;
        bool blank = first == std::string::npos || line[first] == '#';
        bool screenCmd = !blank && line.compare(first, 6, "screen") == 0;
        if (!blank && !screenCmd && interpreter.launched() && line.compare(first, 4, "help") != 0)
            out << CommandInterpreter::screenText();
        if (!blank) snapshotAfter(snapshots, shots);
        out << std::flush;
    }
    return 0;
}

} // namespace app
