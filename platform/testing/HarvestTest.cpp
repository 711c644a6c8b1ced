#include "platform/testing/HarvestTest.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"

namespace harness {

namespace {

void useTestTimeZone() {
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
}

// Every test of the program, with or without HarvestTest as its fixture,
// starts from the same process state and leaves none behind, so tests pass in
// any order and in one process.
class FreshProcessPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { fresh(); }
    void OnTestEnd(const ::testing::TestInfo&) override { fresh(); }
    static void fresh() {
        resetProcessState();
        fnd::Clock::shared().useReal();
        useTestTimeZone();
    }
};

const bool kListening = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessPerTest);
    return true;
}();

} // namespace

void HarvestTest::SetUp() {
    (void)kListening;
    useTestTimeZone();
    std::string tmpl = (std::filesystem::temp_directory_path() / "harvest-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) FAIL() << "cannot make a sandbox";
    sandbox_ = tmpl;
    resetProcessState();
    fnd::Sandbox::setHome(sandbox_);
    fnd::Clock::shared().useVirtual(fnd::Clock::kVirtualEpoch);
}

void HarvestTest::TearDown() {
    resetProcessState();
    std::error_code ec;
    if (!sandbox_.empty()) std::filesystem::remove_all(sandbox_, ec);
}

void HarvestTest::runFor(double seconds) { fnd::RunLoop::main().runFor(seconds); }

size_t HarvestTest::runUntilIdle() { return fnd::RunLoop::main().runUntilIdle(); }

bool HarvestTest::waitFor(const std::function<bool()>& pred, double realTimeout) {
    return fnd::RunLoop::main().runUntil(pred, realTimeout);
}

} // namespace harness
