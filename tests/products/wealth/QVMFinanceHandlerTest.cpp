/*
 * Checks that QVMFinanceHandler's four wealth requests put exactly the expected form fields on the
 * wire, and that failures reach the callback as errors. The fixture's sent helper runs one request
 * with a collecting callback and waits for it. It then reads the single logged request for the
 * path, clears the request log and returns the parameters as a map, so whole forms compare with
 * ==. A case table drives the first test. The second forces envelope codes on the fixed-term list
 * path to check refusals, spent token refreshes and a call with no callback.
 */
#include <functional>
#include <map>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "products/wealth/QVMFinanceHandler.h"
#include "tests/core/network/ClientFixture.h"

namespace {

using nlohmann::json;
using Form = std::map<std::string, std::string>;

// The four wealth requests as the stand-in receives them.
class FinanceHandlerTest : public ClientTest {
protected:
    // Sends one request and answers its form fields.
    Form sent(const std::string& path, const std::function<void(QVMResponseBlock)>& send) {
        auto out = std::make_shared<Result>();
        send(collect(out));
        // The path is streamed into the failure message so a timeout names the request that hung.
        EXPECT_TRUE(waitAll({out})) << path;
        auto log = requests(path);
        // Exactly one logged request is expected, so a duplicate send fails here as well as a
        // missing one.
        EXPECT_EQ(log.size(), 1u) << path;
        // Returning early keeps log.back() from running on an empty vector; the failed expectation
        // above already reports the problem.
        if (log.empty()) return {};
        // requests(path) reads the whole log, so without this clear the next case on the same path
        // would see two entries and fail the size check.
        service().state().clearRequestLog();
        // A std::map orders by key, so the comparison ignores the order in which the client wrote
        // the parameters.
        return Form(log.back().params.begin(), log.back().params.end());
    }
};

// The cases show which values leave their key out. Types -1 and -2 are dropped while 0 is sent,
// and nullopt text is dropped. Negative page and size are dropped too, leaving only canbuy, which
// each fund-list form in the table carries.
TEST_F(FinanceHandlerTest, EachRequestSendsOnlyTheParametersItHas) {
    using H = QVMFinanceHandler;
    const std::nullopt_t none = std::nullopt;
    struct Case {
        const char* what;
        const char* path;
        std::function<void(QVMResponseBlock)> send;
        Form form;
    } cases[] = {
        {"fund list, nothing optional", H::kFundListPath,
         [&](QVMResponseBlock b) { H::financeFundListWithFundType(-1, none, none, none, 1, 20, none, none, b); },
         {{"page", "1"}, {"pagesize", "20"}, {"canbuy", "1"}}},
        {"fund list, type 0 and every text", H::kFundListPath,
         [&](QVMResponseBlock b) {
             // The non-ASCII keyword must come back byte for byte after form encoding.
             H::financeFundListWithFundType(0, "yearrate1", "2", "000001", 3, 20, "稳健", "1", b);
         },
         {{"fundtype", "0"}, {"sortfield", "yearrate1"}, {"risktype", "2"}, {"fundCode", "000001"}, {"page", "3"},
          {"pagesize", "20"}, {"keyword", "稳健"}, {"producttype", "1"}, {"canbuy", "1"}}},
        {"fund list, negative page and size", H::kFundListPath,
         [&](QVMResponseBlock b) { H::financeFundListWithFundType(-2, none, none, none, -1, -1, none, none, b); },
         {{"canbuy", "1"}}},
        {"fixed-term list, no codes", H::kTPKQueryListPath,
         [&](QVMResponseBlock b) { H::financeTPKQueryListCplx(none, none, none, 1, 10, b); },
         {{"pageNum", "1"}, {"defaultSize", "10"}}},
        {"fixed-term list, three codes", H::kTPKQueryListPath,
         [&](QVMResponseBlock b) { H::financeTPKQueryListCplx("yhbxl", "second", "three", 2, 10, b); },
         {{"pageNum", "2"}, {"defaultSize", "10"}, {"cplx", "yhbxl"}, {"tzqx", "second"}, {"nhsy", "three"}}},
        {"hot search", H::kHotSearchPath, [&](QVMResponseBlock b) { H::searchDefaultHotSearchWithblock(b); }, {}},
        {"code search", H::kCodeSearchPath, [&](QVMResponseBlock b) { H::searchFundWithKey("0001 & 稳", b); },
         {{"key", "0001 & 稳"}}},
    };
    // c.what labels each failure, so a mismatch names its case rather than only its path.
    for (const auto& c : cases) EXPECT_EQ(sent(c.path, c.send), c.form) << c.what;
}

TEST_F(FinanceHandlerTest, FailuresArriveAsErrorsAndNoCallbackIsNeeded) {
    // Empty optionals for the last two codes, so only cplx is sent beside the paging fields.
    auto list = [](QVMResponseBlock b) { QVMFinanceHandler::financeTPKQueryListCplx("jryzqy", {}, {}, 1, 10, b); };

    // A refusal: the reply and an error with its code and text, nothing added.
    service().state().forceEnvelopeCode(QVMFinanceHandler::kTPKQueryListPath, 1234, 1, "暂不可用");
    auto out = std::make_shared<Result>();
    list(collect(out));
    ASSERT_TRUE(waitAll({out}));
    EXPECT_EQ(out->calls, 1);
    EXPECT_EQ(out->reply["retcode"], 1234);
    ASSERT_TRUE(out->error);
    EXPECT_EQ(out->error->code, 1234);

    // Token refreshes spent: the client ends with neither reply nor error, which must not read as success.
    logIn();
    // Logging in first lets the client attempt token refreshes on -402; forcing it ten times uses
    // them up.
    service().state().forceEnvelopeCode(QVMFinanceHandler::kTPKQueryListPath, -402, 10);
    out = std::make_shared<Result>();
    list(collect(out));
    ASSERT_TRUE(waitAll({out}));
    EXPECT_EQ(out->calls, 1);
    // A null reply together with a set error is what keeps this outcome from reading as success.
    EXPECT_TRUE(out->reply.is_null());
    EXPECT_TRUE(out->error);
    // Without the reset the forced codes would still apply to the callback-less request below.
    service().state().reset();

    // Without a callback the request still goes out and nothing is called.
    list(nullptr);
    // The request must still be logged even though no callback was given.
    EXPECT_TRUE(waitFor([&] { return requests(QVMFinanceHandler::kTPKQueryListPath).size() == 1; }));
    // An empty operation queue shows the request finished and left nothing pending without a
    // callback to call.
    EXPECT_TRUE(waitFor([] { return QVMNetworkClient::sharedClient()->operationQueue()->operationCount() == 0; }));
}

} // namespace
