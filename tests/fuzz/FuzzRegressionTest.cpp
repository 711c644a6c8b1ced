/*
 * Runs each registered fuzz target's entry over every stored input, both corpus seeds and saved
 * crash inputs, as ordinary parameterized tests. It also checks that the input folders and the
 * target list agree. A target's optional setUp and tearDown bracket the whole run, and a check
 * handler turns each reported check into a test failure naming the input file.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fuzz/FuzzTarget.h"
#include "platform/testing/HarvestTest.h"

namespace {

namespace fs = std::filesystem;

// Root holding corpus and crashes, each with one subfolder per target name.
const fs::path kFuzzDir = HARVEST_FUZZ_DIR;

std::vector<fs::path> filesIn(const fs::path& dir) {
    std::vector<fs::path> files;
    // With the error_code overload, a missing folder yields no files instead of throwing.
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (e.is_regular_file()) files.push_back(e.path());
    // Sorted so inputs always run in the same order.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> targetNames() {
    std::vector<std::string> names;
    for (const auto& t : fuzz::targets()) names.push_back(t.name);
    return names;
}

// The fuzz targets' own entries, without libFuzzer: every seed of the corpus
// and every input that once crashed goes through them under the sanitizers.
class FuzzRegressionTest : public harness::HarvestTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(FuzzRegressionTest, SeedsAndCrashInputsRunClean) {
    const fuzz::Target* target = fuzz::find(GetParam());
    ASSERT_NE(target, nullptr);
    std::string current;
    // current is captured by reference, so a failure names whichever file is running at that
    // moment.
    fuzz::setCheckHandler([&](const char* what) { ADD_FAILURE() << what << " for " << current; });
    if (target->setUp) target->setUp();
    size_t count = 0;
    for (const char* folder : {"corpus", "crashes"}) {
        for (const auto& file : filesIn(kFuzzDir / folder / GetParam())) {
            std::ifstream in(file, std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            current = file.string();
            target->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++count;
        }
    }
    if (target->tearDown) target->tearDown();
    fuzz::setCheckHandler(nullptr);
    // A target whose two folders are both empty or missing fails here.
    EXPECT_GT(count, 0u) << "every target has seeds in fuzz/corpus/" << GetParam();
}

// Each target's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegressionTest, ::testing::ValuesIn(targetNames()),
                         [](const auto& info) { return info.param; });

// A folder of inputs belongs to a target; a target's fuzz program is made
// from its corpus folder.
TEST(FuzzTargetsTest, InputFoldersNameTargets) {
    std::set<std::string> names;
    for (const auto& n : targetNames()) {
        // Names must be unique, since folders are matched to targets by name.
        EXPECT_TRUE(names.insert(n).second) << n << " twice";
    }
    for (const char* folder : {"corpus", "crashes"}) {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(kFuzzDir / folder, ec)) {
            if (!e.is_directory()) continue;
            EXPECT_TRUE(names.count(e.path().filename().string())) << e.path();
        }
    }
    for (const auto& n : names) {
        EXPECT_TRUE(fs::is_directory(kFuzzDir / "corpus" / n)) << n;
    }
}

} // namespace
