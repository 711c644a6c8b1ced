/*
 * Tests how the robo-advisor handler reads its on/off switch from a JSON file served at
 * kSwitchPath and stores it in shouldOpen. read runs one getRoboAdvisorSwicth call, requires its
 * completion to run exactly once, and returns the stored value; publish replaces the served file.
 */
#include "core/services/QVMRoboAdvisorHandler.h"
#include "tests/core/services/StaticFileFixture.h"

using nlohmann::json;

class QVMRoboAdvisorHandlerTest : public StaticFileTest {
protected:
    std::shared_ptr<QVMRoboAdvisorHandler> handler() { return QVMRoboAdvisorHandler::shareInstance(); }
    // One read; the completion must run exactly once.
    bool read() {
        int calls = 0;
        handler()->getRoboAdvisorSwicth([&calls] { ++calls; });
        EXPECT_TRUE(waitFor([&calls] { return calls > 0; }));
        // Running until idle after the first completion lets a second, duplicate completion show
        // up in calls.
        runUntilIdle();
        EXPECT_EQ(calls, 1);
        return handler()->shouldOpen();
    }
    void publish(const json& file) { serve(QVMRoboAdvisorHandler::kSwitchPath, file); }
};

TEST_F(QVMRoboAdvisorHandlerTest, DataReadsAsABoolean) {
    EXPECT_FALSE(handler()->shouldOpen());
    EXPECT_EQ(handler(), QVMRoboAdvisorHandler::shareInstance());
    struct Case {
        json data;
        bool open;
    };
    // Booleans, non-zero numbers, "1" and "YES" open the switch; false, 0, "0", null and an object
    // do not.
    for (const auto& c : std::vector<Case>{{true, true},
                                           {false, false},
                                           {1, true},
                                           {0, false},
                                           {2.5, true},
                                           {"1", true},
                                           {"YES", true},
                                           {"0", false},
                                           {nullptr, false},
                                           {json::object(), false}}) {
        // Presetting the opposite value proves that each read actually wrote its result.
        handler()->setShouldOpen(!c.open);
        publish({{"retcode", 0}, {"data", c.data}});
        EXPECT_EQ(read(), c.open) << c.data.dump();
    }
    handler()->setShouldOpen(true);
    publish({{"retcode", 0}}); // missing
    EXPECT_FALSE(read());
}

TEST_F(QVMRoboAdvisorHandlerTest, TheStandInsFileOpensIt) { EXPECT_TRUE(read()); }

TEST_F(QVMRoboAdvisorHandlerTest, FailedReadsKeepTheLastValueAndStillComplete) {
    publish({{"retcode", 0}, {"data", true}});
    ASSERT_TRUE(read());

    const std::string path = "/zoq" + std::string(QVMRoboAdvisorHandler::kSwitchPath);
    publish({{"retcode", 7}, {"resultMsg", "关闭"}, {"data", false}}); // refused by the envelope
    // A non-zero retcode is refused, so the false in data is ignored and the earlier true stays.
    EXPECT_TRUE(read());
    publish(json::array({false})); // not an object
    EXPECT_TRUE(read());
    service().state().forceHTTPStatus(path, 503); // transport failure
    EXPECT_TRUE(read());
    // Refresh budget spent: the request ends with neither reply nor error.
    logIn();
    // Ten forced -402 codes use up the refresh budget; the raw GET below shows that such a request
    // ends with a null reply and no error, and the switch keeps true.
    service().state().forceEnvelopeCode(path, -402, 10);
    auto spent = std::make_shared<Result>();
    client()->GET(QVMConfig::staticURL(QVMRoboAdvisorHandler::kSwitchPath), nullptr, collect(spent));
    ASSERT_TRUE(waitAll({spent}));
    ASSERT_TRUE(spent->reply.is_null() && !spent->error); // what the switch then sees
    service().state().forceEnvelopeCode(path, -402, 10);
    EXPECT_TRUE(read());

    // After the reset no code or status is forced any more, so a served false reads as false
    // again.
    service().state().reset(); // hooks off
    publish({{"retcode", 0}, {"data", false}});
    EXPECT_FALSE(read());
}
