#pragma once

#include <iosfwd>
#include <string>

namespace app {

class CommandInterpreter;

// harvest --script: every line through the interpreter. 0 when all held,
// 1 at the first command that failed (line and screen printed), 2 when the
// file cannot be read or a line cannot be understood.
int runScript(CommandInterpreter& interpreter, const std::string& path, std::ostream& out,
              const std::string& snapshots = {});

// The terminal loop: reads commands from `in`, prints the screen after each.
int runTerminal(CommandInterpreter& interpreter, std::istream& in, std::ostream& out,
                const std::string& snapshots = {}, bool prompt = true);

} // namespace app
