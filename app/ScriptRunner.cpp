#include "app/ScriptRunner.h"

#include <fstream>
#include <iostream>
#include <string>

#include "app/CommandInterpreter.h"

namespace app {

void snapshotNumbered(const std::string& dir, int& counter) {
    if (dir.empty()) return;
    char name[32];
    std::snprintf(name, sizeof name, "/%04d.png", ++counter);
    CommandInterpreter::snapshotScreen(dir + name);
}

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
        if (CommandInterpreter::isCommand(line)) snapshotNumbered(snapshots, shots);
    }
    if (in.bad()) {
        out << "harvest: cannot read the script " << path << "\n";
        return 2;
    }
    return 0;
}

} // namespace app
