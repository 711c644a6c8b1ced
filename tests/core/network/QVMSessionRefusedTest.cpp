/*
 * Checks that an envelope code of -401 ends the login and reaches the caller as kSessionRefused,
 * while any other failure code keeps the login. The fixture counts kLogOutNotification posts
 * through an observer added in SetUp, and observer_ holds the token that addObserver returns.
 */
#include "platform/foundation/NotificationCenter.h"
#include "tests/core/network/ClientFixture.h"

namespace {


class QVMSessionRefusedTest : public ClientTest {
protected:
    void SetUp() override {
        ClientTest::SetUp();
        observer_ = fnd::NotificationCenter::defaultCenter()->addObserver(
            QVMUser::kLogOutNotification, [this](const fnd::Notification&) { ++loggedOut; });
    }
    int loggedOut = 0;

private:
    fnd::ObserverToken observer_;
};

TEST_F(QVMSessionRefusedTest, ARefusedSessionOnAnOrdinaryRequestEndsTheLoginBeforeTheCallerHears) {
    logIn();
    service().state().forceEnvelopeCode(kReplyPath, -401, 1, "请先登录");
    auto out = std::make_shared<Result>();
    // Set inside the callback, so it records whether the logout had already happened when the
    // caller was answered.
    bool loggedInWhenAnswered = true;
    client()->POST(QVMConfig::apiURL(kReplyPath), nullptr,
                   [&, out](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
                       loggedInWhenAnswered = QVMUser::sharedUser()->isLogin();
                       collect(out)(reply, error);
                   });
    ASSERT_TRUE(waitAll({out}));
    ASSERT_TRUE(out->error.has_value());
    EXPECT_EQ(out->error->code, QVMNetworkClient::kSessionRefused);
    EXPECT_EQ(out->reply.value("msg", ""), "请先登录");
    EXPECT_FALSE(loggedInWhenAnswered);
    EXPECT_EQ(loggedOut, 1);
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());

    // Logged out, a further refusal logs out nobody.
    service().state().forceEnvelopeCode(kReplyPath, -401, 1);
    // The second refusal still reports kSessionRefused, but with nobody logged in the logout count
    // stays at one.
    EXPECT_EQ(post(kReplyPath).error->code, QVMNetworkClient::kSessionRefused);
    EXPECT_EQ(loggedOut, 1);
}

TEST_F(QVMSessionRefusedTest, AnotherFailureKeepsTheLogin) {
    logIn();
    // Code 1005 passes through unchanged as the error code.
    service().state().forceEnvelopeCode(kReplyPath, 1005, 1, "系统繁忙");
    EXPECT_EQ(post(kReplyPath).error->code, 1005);
    EXPECT_TRUE(QVMUser::sharedUser()->isLogin());
    EXPECT_EQ(loggedOut, 0);
}

} // namespace
