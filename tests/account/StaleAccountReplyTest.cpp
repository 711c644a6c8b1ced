/*
 * Tests that a reply held until after a logout leaves no trace of the first user, including when
 * another user logs in meanwhile. That means no session, no certification and no cards on the
 * screen. logOutThenRelease does the logout, the optional login and the release in that order, so
 * each reply arrives to a changed session.
 */
#include <memory>
#include <string>
#include <vector>

#include "account/bankcard/QVMMyBankCardListViewController.h"
#include "account/bankcard/QVMParentOpenAccountHandler.h"
#include "account/login/QVMLoginHandler.h"
#include "account/login/QVMLoginViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "account/realname/QVMRealNameHandler.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "core/session/QVMAccountInfo.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shell/widgets/QVMButtonCell.h"
#include "tests/account/password/AccountSafetyFixture.h"

namespace {

using harness::UIDriver;

// Account screens whose reply comes after a logout (and maybe another
// user's login): nothing of the first user is written or shown.
class StaleAccountReplyTest : public AccountSafetyTest {
protected:
    // The logout, maybe a new user, then the held reply.
    void logOutThenRelease(bool anotherLogin) {
        // The logout comes before the release. The optional login between them makes the reply
        // land on another user's session.
        QVMUser::sharedUser()->quitLogin();
        if (anotherLogin) logInNewbie();
        releaseHeld();
        settle();
        // The extra second lets any message or screen the reply would start appear before the
        // checks run.
        runFor(1);
    }
};

TEST_F(StaleAccountReplyTest, ALoginAnsweredAfterALogoutLogsNobodyIn) {
    auto login = std::make_shared<QVMLoginViewController>();
    int successes = 0;
    login->loginSuccessBlock = [&successes] { ++successes; };
    auto flow = present(login);
    typeInto(login->userNameField(), "harvest");
    typeInto(login->passwordField(), "abc123456");
    hold(QVMLoginHandler::kAppLoginPath);
    ASSERT_TRUE(UIDriver::tap(login->loginButton()));
    waitHeld();
    logOutThenRelease(false);
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
    EXPECT_FALSE(QVMUser::sharedUser()->loginToken());
    // No overview request means the login reply did not go on to fetch the user's data.
    EXPECT_TRUE(requests(QVMMyHandler::kOverviewPath).empty());
    EXPECT_EQ(successes, 0);
    for (const auto& m : messages(flow)) EXPECT_NE(m, "登录成功");
}

TEST_F(StaleAccountReplyTest, AnIdentityCheckAnsweredAfterALogoutCertifiesNobody) {
    // Both variants run in one test. Each pass ends by popping to the root and logging out, so the
    // next pass starts clean.
    for (bool anotherLogin : {false, true}) {
        SCOPED_TRACE(anotherLogin ? "then another login" : "logout");
        logIn();
        auto form = show(std::make_shared<QVMRealNameAuthenticatingViewController>());
        typeInto(cellAt<QVMRealNameInPutCell>(form->tableView, 1)->inputTextField(), "李四");
        typeInto(cellAt<QVMRealNameInPutCell>(form->tableView, 2)->inputTextField(), "11010519491231002X");
        hold(QVMRealNameHandler::kIdentityVerifyPath);
        ASSERT_TRUE(UIDriver::tap(cellAt<QVMButtonCell>(form->tableView, 3)->authenButton()));
        waitHeld();
        logOutThenRelease(anotherLogin);
        auto account = QVMAccountInfo::sharedAccount();
        EXPECT_FALSE(account->isCertificated());
        // An empty realName() shows that no name from the first user's form was stored.
        EXPECT_FALSE(account->realName());
        EXPECT_TRUE(shown().empty());
        stack->popToRootViewControllerAnimated(false);
        runFor(1);
        QVMUser::sharedUser()->quitLogin();
    }
}

TEST_F(StaleAccountReplyTest, ACardListAnsweredAfterALogoutShowsNoCard) {
    for (bool anotherLogin : {false, true}) {
        SCOPED_TRACE(anotherLogin ? "then another login" : "logout");
        logIn();
        // The hold is set before the list is shown, so the request held is the list's own load.
        hold(QVMParentOpenAccountHandler::kMyBankListPath);
        auto list = show(std::make_shared<QVMMyBankCardListViewController>());
        waitHeld();
        logOutThenRelease(anotherLogin);
        EXPECT_TRUE(list->bankList.empty());
        stack->popToRootViewControllerAnimated(false);
        runFor(1);
        QVMUser::sharedUser()->quitLogin();
    }
}

} // namespace
