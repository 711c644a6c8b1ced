/*
 * Checks that a reply to a request sent under one login, released only after that login ended,
 * leaves no trace of the first user. The fixture's service holds a path's reply until it is
 * released. runPastLogout logs in, starts a case's request and waits for it to be held. It then
 * logs out, optionally starts a second user's session, releases the reply and inspects the shared
 * account and user. Each case's start returns a poll that reports whether the caller's callback
 * ran and checks what it received.
 */
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMMyHandler.h"
#include "core/session/QVMUser.h"
#include "platform/device/Keychain.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"
#include "tests/core/network/ClientFixture.h"

namespace {

// Requests that write what the user is, answered after the session they were
// sent under has ended: nothing of that user is written.
class StaleSessionReplyTest : public ClientTest {
protected:
    struct Case {
        const char* name;
        const char* path;  // held past the logout
        // Starts the request; true once its caller heard back.
        std::function<std::function<bool()>()> start;
    };

    void TearDown() override {
        // An assertion that fails between hold and release returns early with the reply still
        // held; releasing it here keeps the path from staying parked into later tests.
        if (held_) service().state().releasePath(held_);
        ClientTest::TearDown();
    }

    // Logs the demo user out while the reply is held; then maybe another user in.
    void runPastLogout(const Case& c, bool anotherLogin) {
        SCOPED_TRACE(std::string(c.name) + (anotherLogin ? ", then another login" : ""));
        logIn();
        held_ = c.path;
        service().state().holdPath(c.path);
        auto answered = c.start();
        // Waiting for exactly one held request makes sure the request went out under the first
        // session before the logout.
        ASSERT_TRUE(waitFor([&] { return service().state().heldCount(c.path) == 1; }));
        QVMUser::sharedUser()->quitLogin();
        if (anotherLogin) {
            // The second user gets a fresh session and tokens from the service, so a reply
            // credited to the wrong session would show in the userId check below.
            svc::Session s = service().state().createSession("20160002");
            auto u = QVMUser::sharedUser();
            u->beginSession();
            u->setUserId(s.userId);
            u->setLoginToken(s.loginToken);
            u->setAccessToken(s.accessToken);
        }
        service().state().releasePath(c.path);
        // Cleared before the next assertion because the path is already released and TearDown must
        // not release it again.
        held_ = nullptr;
        ASSERT_TRUE(waitFor(answered));
        // Lets any work queued by the late reply run before the account is inspected.
        runUntilIdle();
        auto account = QVMAccountInfo::sharedAccount();
        EXPECT_FALSE(account->isCertificated());
        EXPECT_NE(account->realName().value_or(""), "张三");
        EXPECT_FALSE(account->idNumber());
        EXPECT_FALSE(QVMUser::sharedUser()->headPic());
        // With the second login the id must be the second user's; without it no id remains.
        EXPECT_EQ(QVMUser::sharedUser()->userId(), anotherLogin ? std::optional<std::string>("20160002") : std::nullopt);
    }

private:
    const char* held_ = nullptr;
};

TEST_F(StaleSessionReplyTest, NothingOfTheFirstUserIsWrittenAfterALogout) {
    const std::vector<Case> cases = {
        {"overview", QVMMyHandler::kOverviewPath,
         [] {
             // Shared so the flag and error outlive start() and are reached by both the request
             // callback and the returned poll.
             auto heard = std::make_shared<bool>(false);
             auto error = std::make_shared<std::optional<fnd::Error>>();
             QVMMyHandler::refreshAccountInfoWithBlock(
                 [heard, error](const nlohmann::json&, const std::optional<fnd::Error>& e) {
                     *heard = true;
                     *error = e;
                 });
             return std::function<bool()>([heard, error] {
                 if (*heard) {
                     // A reply that reaches its caller after the logout must come back with the
                     // cancelled code.
                     EXPECT_EQ(error->value_or(fnd::Error()).code, fnd::url_error::kCancelled);
                 }
                 return *heard;
             });
         }},
        {"avatar save", QVMMyHandler::kSaveHeadPicPath,
         [] {
             auto heard = std::make_shared<bool>(false);
             auto saved = std::make_shared<std::optional<std::string>>();
             QVMMyHandler::uploadAndSaveHeadImage(gfx::Image::withColor(gfx::Color::fromHex(0xF56B67), {4, 4}),
                                                  [heard, saved](const std::optional<std::string>& name) {
                                                      *heard = true;
                                                      *saved = name;
                                                  });
             return std::function<bool()>([heard, saved] {
                 if (*heard) {
                     // No file name is handed back for an upload whose session ended.
                     EXPECT_FALSE(*saved);
                 }
                 return *heard;
             });
         }},
    };
    // Each case runs once without and once with a second login, four runs in one test on the same
    // fixture.
    for (const auto& c : cases)
        for (bool anotherLogin : {false, true}) runPastLogout(c, anotherLogin);
}

} // namespace
