#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/UIDriver.h"
#include "tests/account/AccountFixture.h"

// Mine pages against the stand-in, on the account screens' window and stack.
class MineScreenTest : public AccountScreenTest {
protected:
    template <class Screen>
    std::shared_ptr<Screen> push() {
        return AccountScreenTest::push(std::make_shared<Screen>());
    }
    using AccountScreenTest::push;

    // A user's tap on the view, then the transitions it starts.
    void tapView(const ui::ViewPtr& view) {
        EXPECT_TRUE(harness::UIDriver::tap(view));
        runFor(1);
    }

    // The transient messages on the window's stack, oldest first.
    std::vector<std::string> messages() const { return AccountScreenTest::messages(stack); }
};
