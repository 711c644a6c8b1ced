/*
 * Tests that an account action still takes effect when the user leaves its screen while the
 * service holds the reply. Each test holds a request path, taps submit, waits until the request is
 * held, goes back, and then releases it. It then checks both the local user or account and the
 * service's own record. Follow-on steps tied to the left screen, such as a success callback, are
 * checked separately.
 */
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/bankcard/QVMBankModel.h"
#include "account/bankcard/QVMCardInputModel.h"
#include "account/bankcard/QVMMyBankCardListViewController.h"
#include "account/bankcard/QVMParentOpenAccountHandler.h"
#include "account/bankcard/QVMParentVerifyPhoneViewController.h"
#include "account/login/QVMLoginHandler.h"
#include "account/phone/QVMPhoneAuthenViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "account/realname/QVMRealNameHandler.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "account/register/QVMRegisterStepTwoViewController.h"
#include "core/session/QVMAccountInfo.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shell/widgets/QVMButtonCell.h"
#include "shell/widgets/QVMVerificationCell.h"
#include "tests/account/password/AccountSafetyFixture.h"

namespace {

using harness::UIDriver;

// The user goes back while the service is still at work; the answer, when
// it comes, is applied all the same and its flow ends as it would have.
class FinishedActionTest : public AccountSafetyTest {
protected:
    // Lets the held reply through, then waits for the work it starts, so the checks after it see
    // its effects.
    void release() {
        releaseHeld();
        settle();
    }
};

TEST_F(FinishedActionTest, APhoneBoundAfterGoingBackClosesTheLoginFlow) {
    logInNewbie();
    const std::string number = "13912345678";
    auto binding = std::make_shared<QVMPhoneAuthenViewController>();
    auto flow = present(binding);
    auto step = std::make_shared<QVMRegisterStepTwoViewController>();
    step->fromVC = QVMVerifyPurposeBindPhone;
    step->phone = number;
    flow->pushViewController(step, false);
    runFor(1);
    settle();
    typeInto(step->validateLabel(), "123456");
    // Holding the bind path keeps the reply back until the step screen has been popped.
    hold(QVMLoginHandler::kMobileBindPath);
    ASSERT_TRUE(UIDriver::tap(step->okButton()));
    waitHeld();
    flow->popViewControllerAnimated(false);
    runFor(1);
    // Drops the test's own reference to the step screen, so the test does not keep the left screen
    // alive when the reply lands.
    step.reset();
    ASSERT_EQ(flow->topViewController(), binding);

    release();
    EXPECT_EQ(messages(flow), std::vector<std::string>{"补全手机号成功"});
    EXPECT_EQ(QVMUser::sharedUser()->phone(), number);
    EXPECT_EQ(newbieUser().phone, number);
    // The close a second later shuts the whole flow; the session stays.
    runFor(2);
    // Two seconds covers the delayed close. The presented flow is gone, but the login session is
    // kept.
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(QVMUser::sharedUser()->isLogin());

    // Back on the binding screen after all, going back no longer logs out.
    present(std::make_shared<QVMPhoneAuthenViewController>());
    // With the phone now bound, tapping back on a fresh binding screen only dismisses it and keeps
    // the session.
    ASSERT_TRUE(UIDriver::tapBarItem(true));
    runFor(1);
    EXPECT_TRUE(QVMUser::sharedUser()->isLogin());
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(FinishedActionTest, ACertificationAnsweredAfterGoingBackStillCertifies) {
    logInNewbie();
    int successes = 0;
    {
        auto form = show(std::make_shared<QVMRealNameAuthenticatingViewController>());
        form->certSuccessBlock = [&successes] { ++successes; };
        typeInto(cellAt<QVMRealNameInPutCell>(form->tableView, 1)->inputTextField(), "李四");
        typeInto(cellAt<QVMRealNameInPutCell>(form->tableView, 2)->inputTextField(), "11010519491231002X");
        hold(QVMRealNameHandler::kIdentityVerifyPath);
        ASSERT_TRUE(UIDriver::tap(formButton(form->tableView, 3)));
        waitHeld();
        ASSERT_TRUE(UIDriver::tapBarItem(true));
        runFor(1);
        ASSERT_EQ(top(), root);
    }
    // Nothing is certified before the release, so the later checks show the reply's effect.
    EXPECT_FALSE(QVMAccountInfo::sharedAccount()->isCertificated());
    release();
    EXPECT_EQ(shown(), std::vector<std::string>{"实名认证成功"});
    auto account = QVMAccountInfo::sharedAccount();
    EXPECT_TRUE(account->isCertificated());
    EXPECT_EQ(account->realName(), "李四");
    EXPECT_TRUE(newbieUser().isCertified());
    // The user left the form: what it would have led on to does not start.
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(top(), root);
}

TEST_F(FinishedActionTest, ACardBoundAfterGoingBackEndsOnTheListThatShowsIt) {
    logIn();
    loadOverview();
    auto list = show(std::make_shared<QVMMyBankCardListViewController>());
    settle();
    const size_t cards = list->bankList.size();
    {
        auto verify = showCardVerification();
        hold(QVMParentOpenAccountHandler::kAddBankPath);
        ASSERT_TRUE(UIDriver::tap(formButton(verify->tableView, 2)));
        waitHeld();
        stack->popViewControllerAnimated(false);
        runFor(1);
    }
    ASSERT_EQ(top(), list);
    // Letting earlier messages go first means shown() holds only the message that follows the
    // release.
    clearMessages();
    release();
    EXPECT_EQ(shown(), std::vector<std::string>{"绑定银行卡成功"});
    runFor(1);
    EXPECT_EQ(top(), list);
    // The service's record of the demo user gains exactly one card.
    EXPECT_EQ(demoUser().bankCards.size(), cards + 1);
    // The next list shown has the card.
    stack->popToRootViewControllerAnimated(false);
    runFor(1);
    auto next = show(std::make_shared<QVMMyBankCardListViewController>());
    settle();
    ASSERT_EQ(next->bankList.size(), cards + 1);
    EXPECT_EQ(next->bankList.back()->tailNo, "7890");
}

} // namespace
