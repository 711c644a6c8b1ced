#include "platform/testing/HarvestTest.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Sandbox.h"
#include "platform/web/WebEngine.h"

namespace harness {

void HarvestTest::SetUp() {
    // Any test may open a page in the real engine after others ran scripts.
    web::WebEngine::prepareNow();
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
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
