/*
 * Checks that a reply arriving after its session has ended reaches the caller as a cancellation.
 * It also checks that a request keeps the QVMRequestCause it was started under until it, and the
 * requests its answer started, are done. Replies on a path are held until released, so a test can
 * change the login while a request is in flight. TearDown releases both held paths before the base
 * teardown runs.
 */
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "core/network/QVMRequestCause.h"
#include "core/session/QVMUser.h"
#include "tests/core/network/ClientFixture.h"

using nlohmann::json;

namespace {

const json kData = {{"body", R"({"retcode":0,"data":"secret of the first user"})"}};

// Replies are held by the stand-in until the test lets them go.
class SessionGenerationTest : public ClientTest {
protected:
    void TearDown() override {
        service().state().releasePath(kReplyPath);
        service().state().releasePath(QVMNetworkClient::kLoginPath);
        ClientTest::TearDown();
    }
    // Polls until exactly n requests on path are held. The session must not change before this
    // point, or the request could miss the session it was meant to outlive.
    void waitHeld(const char* path, size_t n) {
        ASSERT_TRUE(waitFor([&] { return service().state().heldCount(path) == n; })) << path;
    }
    // A cancellation means one callback, a null reply and fnd::url_error::kCancelled.
    static void expectCancelled(const Result& r) {
        EXPECT_EQ(r.calls, 1);
        EXPECT_TRUE(r.reply.is_null());
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->code, fnd::url_error::kCancelled);
    }
};

// Each case logs in, starts a POST, waits until it is held, ends the session one way, then
// releases the reply. beginSession on its own also ends the old session.
TEST_F(SessionGenerationTest, AReplyOfAnEndedSessionReachesItsCallerAsACancellation) {
    struct Case {
        const char* name;
        void (*change)();
    } cases[] = {
        {"logout", [] { QVMUser::sharedUser()->quitLogin(); }},
        {"logout and another login", [] {
             QVMUser::sharedUser()->quitLogin();
             QVMUser::sharedUser()->beginSession();
         }},
        {"a login over the session", [] { QVMUser::sharedUser()->beginSession(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        logIn();
        service().state().holdPath(kReplyPath);
        auto out = startPost(kReplyPath, kData);
        waitHeld(kReplyPath, 1);
        c.change();
        service().state().releasePath(kReplyPath);
        ASSERT_TRUE(waitAll({out}));
        expectCancelled(*out);
    }
    // A static file and the analytics upload carry nothing of the user: they
    // answer across a logout.
    logIn();
    service().state().holdPath(kReplyPath);
    auto file = std::make_shared<Result>();
    auto upload = std::make_shared<Result>();
    client()->GET(QVMConfig::apiURL(kReplyPath), kData, collect(file));
    client()->uploadDot(QVMConfig::apiURL(kReplyPath), "line", collect(upload));
    waitHeld(kReplyPath, 2);
    QVMUser::sharedUser()->quitLogin();
    service().state().releasePath(kReplyPath);
    ASSERT_TRUE(waitAll({file, upload}));
    EXPECT_EQ(file->reply.value("data", ""), "secret of the first user");
    // For the upload, only a cancellation is ruled out; its reply is not checked.
    EXPECT_FALSE(upload->error && upload->error->code == fnd::url_error::kCancelled);
    // A request of the session now in force gets its data.
    Result r = post(kReplyPath, kData);
    EXPECT_FALSE(r.error);
    EXPECT_EQ(r.reply.value("data", ""), "secret of the first user");
}

// The expired-token code makes the client refresh through kLoginPath, which is held, so the logout
// lands while the refresh waits. The refresh answer must then store no token, and the first POST
// must not be sent again.
TEST_F(SessionGenerationTest, ARefreshLandingAfterALogoutStoresNothing) {
    logIn();
    service().state().forceEnvelopeCode(kReplyPath, QVMNetworkClient::kAccessTokenExpired, 1);
    service().state().holdPath(QVMNetworkClient::kLoginPath);
    auto out = startPost(kReplyPath, kData);
    waitHeld(QVMNetworkClient::kLoginPath, 1);
    QVMUser::sharedUser()->quitLogin();
    service().state().releasePath(QVMNetworkClient::kLoginPath);
    ASSERT_TRUE(waitAll({out}));
    expectCancelled(*out);
    // Lets any work queued by the refresh answer run before the stored state is checked.
    runUntilIdle();
    EXPECT_FALSE(QVMUser::sharedUser()->accessToken());
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
    // Nothing was sent again for the ended session.
    EXPECT_EQ(requests(kReplyPath).size(), 1u);
    EXPECT_EQ(client()->waitingForRefresh(QVMNetworkClient::RefreshKind::AccessToken), 0u);
}

TEST_F(SessionGenerationTest, ARequestHoldsItsCauseUntilItAndTheRequestsOfItsAnswerEnd) {
    logIn();
    service().state().holdPath(kReplyPath);
    // Observes the cause without owning it, so expired() shows when the last owner let go.
    std::weak_ptr<void> weak;
    auto second = std::make_shared<Result>();
    auto first = std::make_shared<Result>();
    {
        auto cause = QVMRequestCause::make();
        weak = cause;
        QVMRequestCause::Scope scope(std::move(cause));
        client()->POST(QVMConfig::apiURL(kReplyPath), kData,
                       [first, second](const json& reply, const std::optional<fnd::Error>& error) {
                           collect(first)(reply, error);
                           // Started from the answer: it keeps the cause.
                           QVMNetworkClient::sharedClient()->POST(QVMConfig::apiURL(kReplyPath), kData,
                                                                  collect(second));
                       });
    }
    waitHeld(kReplyPath, 1);
    // The local and the scope are gone, so the held request is what keeps the cause alive.
    EXPECT_FALSE(weak.expired());
    service().state().releasePath(kReplyPath);
    ASSERT_TRUE(waitAll({first, second}));
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(QVMRequestCause::current());

    // The analytics upload belongs to no user action.
    auto cause = QVMRequestCause::make();
    weak = cause;
    service().state().holdPath(kReplyPath);
    auto upload = std::make_shared<Result>();
    {
        QVMRequestCause::Scope scope(std::move(cause));
        client()->uploadDot(QVMConfig::apiURL(kReplyPath), "line", collect(upload));
    }
    // uploadDot takes no reference: the cause ends with the scope even though the upload is still
    // held.
    EXPECT_TRUE(weak.expired());
    service().state().releasePath(kReplyPath);
    ASSERT_TRUE(waitAll({upload}));
}

} // namespace
