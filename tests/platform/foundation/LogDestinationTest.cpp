/*
 * Checks that Log writes redacted lines to a file chosen with setDestination, moves that file to a
 * ".1" sibling once it would pass Log::kFileLimit, and lets a sink set with setSink take lines
 * ahead of the file. When the file cannot be opened, lines go to stderr instead. The fixture's
 * TearDown clears the destination after each test.
 */
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/foundation/Log.h"
#include "platform/testing/HarvestTest.h"

using namespace fnd;

namespace {

// Reads the whole file into a string; a path that cannot be opened gives an empty string.
std::string contents(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

class LogDestinationTest : public harness::HarvestTest {
protected:
    void TearDown() override {
        std::string error;
        // An empty path clears the file destination before the base teardown runs; the error text
        // is not checked here.
        Log::setDestination({}, true, error);
        HarvestTest::TearDown();
    }
};

TEST_F(LogDestinationTest, LinesGoToTheFileRedactedAndTheFileStaysBounded) {
    const std::string path = sandbox() + "/Logs/harvest.log";
    std::string error;
    ASSERT_TRUE(Log::setDestination(path, false, error)) << error;
    Log::write("POST /app/login password=abc123&loginID=harvest");
    EXPECT_EQ(contents(path), "POST /app/login password=***&loginID=***\n");

    // A full file moves aside whole; the lines after it start a new one.
    const std::string line(1000, 'x');
    // Each padding line is 1001 bytes, the 1000 x's plus a newline. The count overshoots the limit
    // by ten lines, which forces a roll-over.
    const size_t lines = Log::kFileLimit / 1001 + 10;
    for (size_t i = 0; i < lines; ++i) Log::write(line);
    const auto current = std::filesystem::file_size(path), older = std::filesystem::file_size(path + ".1");
    EXPECT_LE(older, Log::kFileLimit);
    EXPECT_LE(current, Log::kFileLimit);
    // The 41 bytes of the redacted login line (40 characters plus newline) and every padding line
    // must all be found in these two files, so nothing was dropped or moved past ".1".
    EXPECT_EQ(older + current, 41 + lines * 1001);
    // The older file still starts with the login line, which shows a roll moves the file aside
    // whole rather than trimming its head.
    EXPECT_EQ(contents(path + ".1").rfind("POST /app/login", 0), 0u);

    // A test's sink still takes the lines first.
    std::string heard;
    Log::setSink([&](const std::string& l) { heard = l; });
    Log::write("sink");
    Log::setSink(nullptr);
    EXPECT_EQ(heard, "sink");
    // A line taken by the sink does not also reach the file.
    EXPECT_EQ(contents(path).find("sink"), std::string::npos);
}

TEST_F(LogDestinationTest, AFileThatCannotBeOpenedLeavesTheLinesOnStderr) {
    // A regular file named blocker sits where the log's parent folder would be, so opening the log
    // there fails.
    std::ofstream(sandbox() + "/blocker") << "a file where a folder should be";
    std::string error;
    EXPECT_FALSE(Log::setDestination(sandbox() + "/blocker/harvest.log", false, error));
    EXPECT_NE(error.find("blocker"), std::string::npos) << error;
    testing::internal::CaptureStderr();
    Log::write("still heard");
    // After the failed setDestination, a write goes to stderr with a newline appended.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "still heard\n");
}

} // namespace
