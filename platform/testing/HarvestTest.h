#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/ProcessState.h"

namespace harness {

// Base fixture: a fresh sandbox folder, a virtual clock at a fixed date, an
// empty main run loop, a reset shared-instance registry and TZ=Asia/Shanghai.
class HarvestTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::string& sandbox() const { return sandbox_; }

    // Virtual time.
    void runFor(double seconds);
    size_t runUntilIdle();
    // Real time: runs the main loop until pred holds (network replies etc.).
    // The time-out is a safety net for a test that hangs, never its verdict:
    // a loaded machine can take many seconds to answer what an idle one does at once.
    bool waitFor(const std::function<bool()>& pred, double realTimeout = 120.0);

private:
    std::string sandbox_;
};

} // namespace harness
