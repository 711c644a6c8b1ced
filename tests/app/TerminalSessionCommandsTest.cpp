/*
 * Checks that a TerminalSession first offers each line, split into words, to the commands given by
 * setCommands. A returned Result is printed: Ok as its text, Failed as "failed: " and its text. A
 * nullopt passes the line on to the CommandInterpreter. A line that cannot be split never reaches
 * those commands.
 */
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandInterpreter.h"
#include "app/TerminalSession.h"
#include "platform/testing/HarvestTest.h"

namespace {

using app::CommandInterpreter;
using Result = CommandInterpreter::Result;

class TerminalSessionCommandsTest : public harness::HarvestTest {};

TEST_F(TerminalSessionCommandsTest, AnotherPartsCommandsAnswerFirstAndPrintNoScreen) {
    CommandInterpreter interpreter(nullptr, true);
    std::ostringstream out;
    app::TerminalSession session(interpreter, -1, out, {}, false);
    std::vector<std::vector<std::string>> heard;
    session.setCommands([&](const std::vector<std::string>& words) -> std::optional<Result> {
        heard.push_back(words);
        if (words.empty() || words[0] != "window") return std::nullopt;
        if (words.size() > 1 && words[1] == "where") return Result{Result::Failed, "nothing shows that"};
        return Result{Result::Ok, "window: here\n"};
    });

    // The quotes make "a b" one word, as the heard list checked below shows.
    session.handle("window \"a b\"");
    EXPECT_EQ(out.str(), "window: here\n");
    session.handle("window where x");
    // The Failed text gets a "failed: " prefix and a trailing newline.
    EXPECT_EQ(out.str(), "window: here\nfailed: nothing shows that\n");
    // Other lines go on to the interpreter.
    out.str("");
    session.handle("help");
    EXPECT_EQ(out.str(), CommandInterpreter::help());
    EXPECT_EQ(heard, (std::vector<std::vector<std::string>>{{"window", "a b"}, {"window", "where", "x"}, {"help"}}));
    // A line that does not split into words goes to the interpreter, which says why.
    out.str("");
    session.handle("window \"open");
    // With its quote left open, the line never reached the commands, so heard still holds three
    // entries.
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_NE(out.str().find("not closed"), std::string::npos) << out.str();

    session.quit();
    EXPECT_TRUE(session.finished());
}

} // namespace
