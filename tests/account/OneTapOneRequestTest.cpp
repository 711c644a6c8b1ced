/*
 * Checks that each account submit sends one request and moves on once, even when tapped twice
 * while its request is held. Each Case gives a held path, an arrange step that shows a filled form
 * and returns the control, and a check of what one request leads to. run drives the double tap,
 * counts requests on the held path and runs the check, then dismisses, pops and logs out. All
 * cases run in order in one test and share the service state and the fields below, so a case's
 * data must not clash with an earlier one's.
 */
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "account/bankcard/QVMBankModel.h"
#include "account/bankcard/QVMCardInputModel.h"
#include "account/bankcard/QVMMyBankCardListViewController.h"
#include "account/bankcard/QVMParentVerifyPhoneViewController.h"
#include "account/gesture/QVMGestureComponentViewController.h"
#include "account/login/QVMLoginHandler.h"
#include "account/login/QVMLoginViewController.h"
#include "account/password/QVMAccountSafeHandler.h"
#include "account/password/QVMFindPasswordViewController.h"
#include "account/password/QVMModifyLoginPasswordViewController.h"
#include "account/password/QVMPasswordInputCell.h"
#include "account/password/QVMResetTradePasswordViewController.h"
#include "account/phone/QVMPhoneAuthenHandler.h"
#include "account/phone/QVMPhoneAuthenViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "account/realname/QVMRealNameHandler.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "account/register/QVMRegisterStepThreeViewController.h"
#include "account/register/QVMRegisterStepTwoViewController.h"
#include "account/bankcard/QVMParentOpenAccountHandler.h"
#include "core/session/QVMAccountInfo.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "shell/widgets/QVMButtonCell.h"
#include "shell/widgets/QVMVerificationCell.h"
#include "tests/account/password/AccountSafetyFixture.h"

namespace {

using harness::UIDriver;

// Every submit of the account screens, tapped twice while the stand-in holds
// the request the first tap led to: one request, one next screen.
class OneTapOneRequestTest : public AccountSafetyTest {
protected:
    // One submit to exercise; name labels any failure through SCOPED_TRACE.
    struct Case {
        const char* name;
        const char* path;  // held until both taps are in
        // Shows the screen with its form filled; gives the control to tap.
        std::function<ui::ViewPtr()> arrange;
        // What one request leads to.
        std::function<void()> check;
    };

    // Presents the screen in a flow of its own.
    template <class Screen>
    std::shared_ptr<Screen> inFlow(std::shared_ptr<Screen> screen) {
        // Stores the presented navigation controller in flow, which the checks count screens on
        // and run resets.
        flow = present(screen);
        settle();
        return screen;
    }
    // Counts screens of that class on a navigation stack, with a null stack counting 0. A count of
    // 2 would mean the second tap pushed the screen again.
    template <class Screen>
    static size_t count(const std::shared_ptr<ui::NavigationController>& nav) {
        size_t n = 0;
        if (nav)
            for (const auto& s : nav->viewControllers()) n += std::dynamic_pointer_cast<Screen>(s) ? 1 : 0;
        return n;
    }
    // Builds the SMS-code step for a purpose and phone in its own flow. It clears the code field
    // before typing the code, so every case starts from one known value.
    std::shared_ptr<QVMRegisterStepTwoViewController> smsStep(QVMVerifyPurpose purpose, const std::string& phone) {
        auto step = std::make_shared<QVMRegisterStepTwoViewController>();
        step->fromVC = purpose;
        step->phone = phone;
        inFlow(step);
        step->validateLabel()->setText("");
        EXPECT_TRUE(UIDriver::type(step->validateLabel(), "123456"));
        return step;
    }

    void run(const Case& c) {
        SCOPED_TRACE(c.name);
        const ui::ViewPtr control = c.arrange();
        ASSERT_TRUE(control);
        // The baseline is taken before the hold, so earlier requests on the same path are not
        // counted. The two SMS steps share one path, for example.
        const size_t before = requests(c.path).size();
        hold(c.path);
        ASSERT_TRUE(UIDriver::tap(control));
        // Returns once the first tap's request has reached the service, so the second tap lands
        // while that request is still open.
        waitHeld();
        runUntilIdle();
        UIDriver::tap(control);  // a mask may take it; the rule holds either way
        runUntilIdle();
        releaseHeld();
        settle();
        // Exactly one more request than the baseline means the second tap sent nothing.
        EXPECT_EQ(requests(c.path).size(), before + 1);
        c.check();
        // Back to a bare window and no session for the next case.
        root->dismissViewControllerAnimated(false);
        stack->popToRootViewControllerAnimated(false);
        runFor(2);
        settle();
        QVMUser::sharedUser()->quitLogin();
        flow.reset();
    }

    // Shared by the case lambdas. flow is set by inFlow, cardList lets the card case's check
    // compare the top screen, successes counts success callbacks, and codesSent is the baseline
    // for SMS sends.
    std::shared_ptr<ui::NavigationController> flow;
    std::shared_ptr<QVMMyBankCardListViewController> cardList;
    int successes = 0;
    size_t codesSent = 0;
};

TEST_F(OneTapOneRequestTest, EachSubmitSendsOnceAndGoesOnOnce) {
    std::vector<std::string> shownInFlow;
    const std::vector<Case> cases = {
        {"login while the overview is out", "/mapi/user/userInfoOverview",
         [&] {
             // The held path here is the overview fetched after login. The login request itself
             // completes, so the check counts it on its own path: one login and one gesture
             // screen.
             auto login = inFlow(std::make_shared<QVMLoginViewController>());
             typeInto(login->userNameField(), "harvest");
             typeInto(login->passwordField(), "abc123456");
             return ui::ViewPtr(login->loginButton());
         },
         [&] {
             runFor(1);
             EXPECT_EQ(requests(QVMLoginHandler::kAppLoginPath).size(), 1u);
             EXPECT_EQ(count<QVMGestureComponentViewController>(flow), 1u);
         }},
        {"SMS step, registration", QVMLoginHandler::kVerifyValidCodePath,
         [&] { return ui::ViewPtr(smsStep(QVMVerifyPurposeRegister, "13912345678")->okButton()); },
         [&] {
             runFor(1);
             EXPECT_EQ(count<QVMRegisterStepThreeViewController>(flow), 1u);
         }},
        {"SMS step, forgotten password", QVMLoginHandler::kVerifyValidCodePath,
         [&] { return ui::ViewPtr(smsStep(QVMVerifyPurposeFindLoginPassword, "13800138000")->okButton()); },
         [&] {
             runFor(1);
             EXPECT_EQ(count<QVMRegisterStepThreeViewController>(flow), 1u);
         }},
        {"SMS step, phone binding", QVMLoginHandler::kMobileBindPath,
         [&] {
             logInNewbie();
             return ui::ViewPtr(smsStep(QVMVerifyPurposeBindPhone, "13912345678")->okButton());
         },
         [&] {
             EXPECT_EQ(messages(flow), std::vector<std::string>{"补全手机号成功"});
             EXPECT_EQ(QVMUser::sharedUser()->phone(), "13912345678");
             runFor(2);
             EXPECT_FALSE(root->presentedViewController());
         }},
        {"registration, set password", QVMLoginHandler::kRegisterPath,
         [&] {
             const std::string phone = "13912340001";
             auto sent = std::make_shared<bool>(false);
             // Asks the service for a code first and waits for its answer, so the set-password
             // step has a code issued for this phone.
             QVMLoginHandler::getVerifyCode(phone, QVMVerifyPurposeRegister,
                                            [sent](const nlohmann::json&, const std::optional<fnd::Error>&) {
                                                *sent = true;
                                            });
             EXPECT_TRUE(waitFor([sent] { return *sent; }));
             auto step = std::make_shared<QVMRegisterStepThreeViewController>();
             step->phone = phone;
             step->verifyCode = "123456";
             step->fromVC = QVMVerifyPurposeRegister;
             inFlow(step);
             typeInto(step->passwordField(), "abc123456");
             return ui::ViewPtr(step->okButton());
         },
         [&] {
             const auto shownNow = messages(flow);
             EXPECT_EQ(std::count(shownNow.begin(), shownNow.end(), "注册成功"), 1);
             EXPECT_TRUE(QVMUser::sharedUser()->isLogin());
         }},
        {"forgotten password, next", QVMPhoneAuthenHandler::kMobileExistPath,
         [&] {
             auto find = std::make_shared<QVMFindPasswordViewController>();
             find->fromVC = QVMVerifyPurposeFindLoginPassword;
             inFlow(find);
             // Baseline of code sends taken before the tap, so the check can expect exactly one
             // more after the held phone lookup.
             codesSent = requests(QVMLoginHandler::kSendValidCodePath).size();
             typeInto(find->phoneField(), "13800138000");
             return find->nextButtonView();
         },
         [&] {
             runFor(1);
             settle();
             EXPECT_EQ(count<QVMRegisterStepTwoViewController>(flow), 1u);
             EXPECT_EQ(requests(QVMLoginHandler::kSendValidCodePath).size(), codesSent + 1);
         }},
        {"phone binding, submit", QVMPhoneAuthenHandler::kMobileExistPath,
         [&] {
             logInNewbie();
             auto binding = show(std::make_shared<QVMPhoneAuthenViewController>());
             // A number no earlier case has bound.
             typeInto(cellAt<QVMRealNameInPutCell>(binding->tableView, 1)->inputTextField(), "13912340000");
             return formButton(binding->tableView, 2);
         },
         [&] {
             runFor(1);
             // This screen was shown on the window stack rather than in a flow, so the count looks
             // there.
             EXPECT_EQ(count<QVMRegisterStepTwoViewController>(stack), 1u);
         }},
        {"login password change", QVMAccountSafeHandler::kResetLoginPwdPath,
         [&] {
             logIn();
             auto modify = show(std::make_shared<QVMModifyLoginPasswordViewController>());
             typeInto(cellAt<QVMPasswordInputCell>(modify->tableView, 0)->inputTextField(), "abc123456");
             typeInto(cellAt<QVMPasswordInputCell>(modify->tableView, 1)->inputTextField(), "Harvest2026");
             return formButton(modify->tableView, 2);
         },
         [&] {
             EXPECT_EQ(shown(), std::vector<std::string>{"修改登录密码成功"});
             runFor(1);
             EXPECT_EQ(top(), root);
         }},
        {"first trade password", QVMAccountSafeHandler::kSetTradePasswordPath,
         [&] {
             logIn();
             // Clearing the demo user's stored trade password makes this a first-time set, which
             // is the case under test.
             demoUser().tradePasswordMD5.clear();
             auto screen = show(std::make_shared<QVMResetTradePasswordViewController>());
             screen->setTradeSuccess = [this] { ++successes; };
             typeInto(cellAt<QVMPasswordInputCell>(screen->tableView, 1)->inputTextField(), "135790");
             return formButton(screen->tableView, 2);
         },
         [&] {
             EXPECT_EQ(shown(), std::vector<std::string>{"设置密码成功"});
             EXPECT_EQ(successes, 1);
             // Reset so the real-name case's check counts from zero.
             successes = 0;
         }},
        {"real name", QVMRealNameHandler::kIdentityVerifyPath,
         [&] {
             logInNewbie();
             auto form = show(std::make_shared<QVMRealNameAuthenticatingViewController>());
             form->certSuccessBlock = [this] { ++successes; };
             typeInto(cellAt<QVMRealNameInPutCell>(form->tableView, 1)->inputTextField(), "李四");
             typeInto(cellAt<QVMRealNameInPutCell>(form->tableView, 2)->inputTextField(), "11010519491231002X");
             return formButton(form->tableView, 3);
         },
         [&] {
             EXPECT_EQ(shown(), std::vector<std::string>{"实名认证成功"});
             EXPECT_EQ(successes, 1);
         }},
        {"bank card bind", QVMParentOpenAccountHandler::kAddBankPath,
         [&] {
             logIn();
             cardList = show(std::make_shared<QVMMyBankCardListViewController>());
             settle();
             auto verify = showCardVerification();
             // Earlier messages are let go, so shown() later holds only the bind message.
             clearMessages();
             return formButton(verify->tableView, 2);
         },
         [&] {
             EXPECT_EQ(shown(), std::vector<std::string>{"绑定银行卡成功"});
             runFor(1);
             settle();
             EXPECT_EQ(top(), cardList);
             // Released so the list screen does not outlive this case.
             cardList.reset();
         }},
    };
    // Cases run one after another on the same fixture; run restores the window between them.
    for (const auto& c : cases) run(c);
}

} // namespace
