#pragma once

#include <iosfwd>
#include <string>

namespace app {

class CommandInterpreter;

// harvest --script: every line through the interpreter. 0 when all held,
// 1 at the first command that failed (line and screen printed), 2 when the
// file cannot be read or a line cannot be understood. With `checkFit` each
// screen a snapshot or expect-screen shows, and the last one, must fit
// (harness::LayoutFit); the faults are printed once each and give 1.
int runScript(CommandInterpreter& interpreter, const std::string& path, std::ostream& out,
              const std::string& snapshots = {}, bool checkFit = false);

// The screen as the next numbered PNG (0001.png, 0002.png, ...) in `dir`; nothing when `dir` is empty.
void snapshotNumbered(const std::string& dir, int& counter);

} // namespace app
