/*
 * Runs the registration, forgotten-password and trade-password-reset flows on a presented
 * navigation whose root plays the login screen, checking local validation, the request each
 * purpose sends and how each kind of reply ends the flow. Step-one screens check the number with
 * the service before the SMS step; the set-password step sends its purpose's request with the
 * password's MD5; after registration an overview fetch decides between the real-name form and
 * closing the flow. Helpers push screens onto this navigation, send SMS codes through the login
 * handler so the service holds one for the number, and present a fresh flow after one has closed.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/login/QVMLoginHandler.h"
#include "account/password/QVMFindPasswordViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "account/register/QVMRegisterStepThreeViewController.h"
#include "account/register/QVMRegisterStepTwoViewController.h"
#include "account/register/QVMRegisterViewController.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMMyHandler.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WaitingHUD.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/web/QVMHTMLViewController.h"
#include "tests/account/AccountFixture.h"

namespace {

using nlohmann::json;

// The number-check path the step-one screens call; the failure cases force errors on it.
constexpr const char* kMobileExistPath = "/mapi/user/mobilenoExist";
// As the step-one cases show, the service treats kFreeNumber as unregistered and kDemoNumber as
// registered.
constexpr const char* kFreeNumber = "13912345678";
constexpr const char* kDemoNumber = "13800138000";

// Stands for the trade-password management page, which the reset returns to.
class TradePasswordPage : public QVMBaseViewController {
public:
    // Its class info is defined against the trade-password screen's class, and the reset step
    // returns to this page on success, as TradePasswordResetReplies checks.
    const fnd::ClassInfo& objectClass() const override {
        return fnd::ClassInfo::define("TestTradePasswordPage", &screen::QVMTradePasswordViewController());
    }
};

// The account flows on a presented navigation, as the login screen's: the
// root of the presented stack stands for the login screen.
class RegisterFlowTest : public AccountScreenTest {
protected:
    // Each test starts with the flow presented, with a second of run time so the presentation has
    // completed.
    void SetUp() override {
        AccountScreenTest::SetUp();
        login = std::make_shared<QVMBaseViewController>();
        flow = QVMNavigationController::create(login);
        root->presentViewController(flow, false);
        runFor(1);
    }

    template <class Screen>
    std::shared_ptr<Screen> open(std::shared_ptr<Screen> screen) {
        flow->pushViewController(screen, false);
        runFor(1);
        return screen;
    }
    ui::ViewControllerPtr flowTop() const { return flow->topViewController(); }
    // True while the flow is still the root's presented controller; a closing flow makes it false.
    bool flowPresented() const { return root->presentedViewController() == flow; }

    std::shared_ptr<QVMRegisterStepThreeViewController> setPassword(QVMVerifyPurpose purpose,
                                                                    const std::string& phone = kFreeNumber) {
        auto step = std::make_shared<QVMRegisterStepThreeViewController>();
        step->phone = phone;
        step->verifyCode = "123456";
        step->fromVC = purpose;
        return open(step);
    }
    void enter(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        // The field is cleared first so earlier text does not prefix the new entry.
        field->setText("");
        ASSERT_TRUE(harness::UIDriver::type(field, text));
    }
    void tapAndSettle(const std::shared_ptr<ui::Button>& button) {
        ASSERT_TRUE(harness::UIDriver::tap(button));
        settle();
    }
    // The SMS code the stand-in sent for the purpose, as the SMS step asks for it.
    void sendCode(const std::string& phone, QVMVerifyPurpose purpose) {
        // The send must succeed, so this fails for a purpose the service refuses for the number.
        auto out = std::make_shared<Result>();
        QVMLoginHandler::getVerifyCode(phone, purpose, collect(out));
        ASSERT_TRUE(waitAll({out}));
        ASSERT_FALSE(out->error);
    }
    // A new presented flow, as the login screen opens for the next try.
    void presentFreshFlow() {
        // Used after a flow has closed; login and flow both point at the new flow from here on.
        login = std::make_shared<QVMBaseViewController>();
        flow = QVMNavigationController::create(login);
        root->presentViewController(flow, false);
        runFor(1);
    }
    // Registers the number: its SMS code sent, then the set-password step's OK.
    std::shared_ptr<QVMRegisterStepThreeViewController> registerNumber(const std::string& phone) {
        // The code is sent before the set-password step opens, the order in which the SMS step
        // would have sent it.
        sendCode(phone, QVMVerifyPurposeRegister);
        auto step = setPassword(QVMVerifyPurposeRegister, phone);
        enter(step->passwordField(), "abc123456");
        tapAndSettle(step->okButton());
        return step;
    }
    // The messages a fresh try of the set-password step shows.
    std::vector<std::string> tryAgain(const std::shared_ptr<QVMRegisterStepThreeViewController>& step,
                                      const std::string& password) {
        // Clearing messages first makes the returned list hold only this try's texts.
        clearMessages();
        enter(step->passwordField(), password);
        tapAndSettle(step->okButton());
        runFor(1);
        return messages(flow);
    }
    void answer(const std::string& path, const json& reply) {
        service().route("POST", path, [reply](const svc::ServiceRequest&) { return svc::ServiceReply::json(reply); });
    }

    std::shared_ptr<QVMBaseViewController> login;
    std::shared_ptr<QVMNavigationController> flow;
};

TEST_F(RegisterFlowTest, BothStepOneScreensCheckTheNumberThenAsk) {
    // For the same number the two screens can differ: registration goes on only for a free number,
    // the forgotten-password screen only for a registered one.
    struct Case {
        const char* name;
        std::string phone;
        std::function<void()> arrange;
        // Registration: the message, or "" for the SMS step; the forgotten password likewise.
        std::vector<std::string> registerMessages;
        bool registerGoesOn;
        std::vector<std::string> findMessages;
        bool findGoesOn;
    };
    const std::vector<Case> cases = {
        {"empty", "", {}, {"请填写手机号码"}, false, {"请填写手机号码"}, false},
        {"invalid", "1380013800", {}, {"输入的手机号码不正确"}, false, {"输入的手机号码不正确"}, false},
        {"not a mobile block", "12800138000", {}, {"输入的手机号码不正确"}, false, {"输入的手机号码不正确"}, false},
        {"registered", kDemoNumber, {}, {"该手机号已注册"}, false, {}, true},
        {"free", kFreeNumber, {}, {}, true, {"该手机号没有注册"}, false},
        // A number the SMS step can serve for both purposes, so only the check decides.
        {"transport failure", kDemoNumber, [&] { service().state().forceHTTPStatus(kMobileExistPath, 502); }, {}, false, {}, true},
        {"neither reply nor error", kDemoNumber, [&] { service().state().forceEnvelopeCode(kMobileExistPath, -402, 4); }, {},
         false, {}, true},
    };
    logIn();  // a session whose access-token refresh the last case spends
    // Each case runs on both screens, popping back to the root afterwards so the next case opens a
    // fresh screen.
    for (bool registration : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(registration ? "registration: " : "forgotten password: ") + c.name);
            clearMessages();
            service().state().clearRequestLog();
            std::shared_ptr<QVMBaseViewController> screen;
            std::shared_ptr<ui::TextField> field;
            std::shared_ptr<ui::Button> next;
            if (registration) {
                auto r = open(std::make_shared<QVMRegisterViewController>());
                EXPECT_EQ(r->phoneField()->keyboardType(), ui::KeyboardType::NumberPad);
                screen = r, field = r->phoneField(), next = r->nextButtonView();
            } else {
                auto f = std::make_shared<QVMFindPasswordViewController>();
                f->fromVC = QVMVerifyPurposeFindLoginPassword;
                open(f);
                screen = f, field = f->phoneField(), next = f->nextButtonView();
            }
            // arrange forces any failure before the number is typed; the empty case types nothing.
            if (c.arrange) c.arrange();
            if (!c.phone.empty()) enter(field, c.phone);
            ASSERT_TRUE(harness::UIDriver::tap(next));
            // The HUD is expected only for registration numbers that pass the local check, 11
            // characters with a second digit other than 2: 13912345678 qualifies, but not
            // 12800138000 or the 10-digit 1380013800.
            if (registration && !c.phone.empty() && c.phone.size() == 11 && c.phone[1] != '2') {
                EXPECT_TRUE(ui::WaitingHUD::isVisible());
            }
            settle();
            runFor(1);
            EXPECT_FALSE(ui::WaitingHUD::isVisible());
            // For the demo number, a transport failure or the -402 case stops registration
            // silently but lets the forgotten-password screen go on to the SMS step.
            const bool goesOn = registration ? c.registerGoesOn : c.findGoesOn;
            EXPECT_EQ(messages(flow), registration ? c.registerMessages : c.findMessages);
            auto sms = std::dynamic_pointer_cast<QVMRegisterStepTwoViewController>(flowTop());
            ASSERT_EQ(static_cast<bool>(sms), goesOn);
            if (sms) {
                EXPECT_EQ(sms->phone, c.phone);
                EXPECT_EQ(sms->fromVC, registration ? QVMVerifyPurposeRegister : QVMVerifyPurposeFindLoginPassword);
            } else {
                EXPECT_EQ(flowTop(), screen);
            }
            if (registration) {
                // The next event is recorded only when registration goes on to the SMS step.
                EXPECT_EQ(recordedCount(QVMRegisterViewController::kNextEvent), goesOn ? 1u : 0u);
            }
            flow->popToRootViewControllerAnimated(false);
            runFor(1);
        }
    }
}

TEST_F(RegisterFlowTest, StepOneScreensLooks) {
    // The clear button shows, on its white row, exactly while the field holds text.
    auto clearsTheField = [](const std::shared_ptr<ui::TextField>& field, const std::shared_ptr<ui::Button>& clear) {
        EXPECT_TRUE(clear->isHidden());
        ASSERT_TRUE(harness::UIDriver::type(field, "139"));
        EXPECT_FALSE(clear->isHidden());
        EXPECT_TRUE(standsOut(clear));
        ASSERT_TRUE(harness::UIDriver::tap(clear));
        EXPECT_EQ(field->text(), "");
        EXPECT_TRUE(clear->isHidden());
    };
    auto r = open(std::make_shared<QVMRegisterViewController>());
    EXPECT_EQ(r->title(), "快速注册");
    EXPECT_TRUE(harness::UIDriver::findByText("下一步"));
    clearsTheField(r->phoneField(), r->textCloseButton());
    // The agreement: our own file, as text.
    ASSERT_TRUE(harness::UIDriver::tapText("注册即表示同意《注册协议》"));
    runFor(1);
    auto agreement = std::dynamic_pointer_cast<QVMHTMLViewController>(flowTop());
    ASSERT_TRUE(agreement);
    EXPECT_EQ(agreement->url, QVMHTMLViewController::registerAgreementHTML());
    EXPECT_NE(agreement->url.find("<html"), std::string::npos);

    // The forgotten-password step's texts follow the purpose set after making it.
    struct Case {
        QVMVerifyPurpose purpose;
        std::string title, description;
    };
    // fromVC is assigned after construction, yet the title and description follow it, one pair per
    // purpose.
    for (const auto& c : {Case{QVMVerifyPurposeFindLoginPassword, "找回登录密码", "您正在找回登录密码，请输入手机号完成认证"},
                          Case{QVMVerifyPurposeChangePhoneNew, "更换认证手机", "请输入需要绑定的新手机号"}}) {
        SCOPED_TRACE(c.title);
        auto f = std::make_shared<QVMFindPasswordViewController>();
        f->fromVC = c.purpose;
        open(f);
        EXPECT_EQ(f->title(), c.title);
        EXPECT_EQ(f->descLabel()->text(), c.description);
        EXPECT_TRUE(harness::UIDriver::findByText("下一步"));
        clearsTheField(f->phoneField(), f->closeBtn());
    }
}

TEST_F(RegisterFlowTest, PasswordRulesAndTheRequestOfEachPurpose) {
    logIn();
    struct Case {
        std::string password, message;  // no message: sent
    };
    // Passwords of 6 to 20 characters pass, 5 and 21 fail with the same message, a space gets its
    // own message, and six non-ASCII characters pass.
    const std::vector<Case> cases = {
        {"", "请输入正确的密码"},
        {"abc12", "请输入正确的密码"},
        {"abcdefghij1234567890x", "请输入正确的密码"},
        {"abc 123", "不可输入空格"},
        {"abc123", ""},
        {"abcdefghij1234567890", ""},
        {"密码密码密码", ""},  // six characters of any kind
    };
    // Each purpose posts to its own path; the reset uses the trade-password title and sends
    // newpassword, the others send password.
    const std::vector<std::pair<QVMVerifyPurpose, std::string>> purposes = {
        {QVMVerifyPurposeRegister, QVMLoginHandler::kRegisterPath},
        {QVMVerifyPurposeFindLoginPassword, QVMLoginHandler::kForgetLoginPwdPath},
        {QVMVerifyPurposeResetTradePassword, QVMLoginHandler::kResetTradePwdPath},
    };
    for (const auto& [purpose, path] : purposes) {
        auto step = setPassword(purpose, kDemoNumber);
        EXPECT_EQ(step->title(), purpose == QVMVerifyPurposeResetTradePassword ? "设置交易密码" : "设置登录密码");
        for (const auto& c : cases) {
            SCOPED_TRACE(path + " " + c.password);
            clearMessages();
            service().state().clearRequestLog();
            // A refusal keeps each request apart from the next.
            if (c.message.empty()) service().state().forceEnvelopeCode(path, 2099, 1, "测试拒绝");
            step->passwordField()->setText("");
            if (!c.password.empty()) {
                ASSERT_TRUE(harness::UIDriver::type(step->passwordField(), c.password));
            }
            tapAndSettle(step->okButton());
            const auto sent = requests(path);
            if (!c.message.empty()) {
                EXPECT_TRUE(sent.empty());
                EXPECT_EQ(messages(flow), std::vector<std::string>{c.message});
                continue;
            }
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(messages(flow), std::vector<std::string>{"测试拒绝"});
            // The password goes out as its MD5, not as typed.
            const std::string md5 = ext::toMD5(c.password);
            EXPECT_EQ(sent[0].param(purpose == QVMVerifyPurposeResetTradePassword ? "newpassword" : "password"), md5);
            // Registration sends the phone and the code as mcode; the other purposes send the code
            // as validCode.
            if (purpose == QVMVerifyPurposeRegister) {
                EXPECT_EQ(sent[0].param("mobileno"), kDemoNumber);
                EXPECT_EQ(sent[0].param("mcode"), "123456");
            } else {
                EXPECT_EQ(sent[0].param("validCode"), "123456");
            }
            EXPECT_EQ(recordedCount(QVMRegisterStepThreeViewController::kRegisterEvent),
                      purpose == QVMVerifyPurposeRegister ? 1u : 0u);
        }
        // Popping to the root before the next purpose makes setPassword open a new step.
        flow->popToRootViewControllerAnimated(false);
        runFor(1);
    }
}

TEST_F(RegisterFlowTest, EyeAndClearButtons) {
    auto step = setPassword(QVMVerifyPurposeRegister);
    // The field starts secure and both buttons start hidden; typing shows them.
    EXPECT_TRUE(step->passwordField()->isSecureTextEntry());
    EXPECT_TRUE(step->secureButton()->isHidden());
    EXPECT_TRUE(step->closeButton()->isHidden());
    ASSERT_TRUE(harness::UIDriver::type(step->passwordField(), "abc123"));
    EXPECT_FALSE(step->secureButton()->isHidden());
    EXPECT_FALSE(step->closeButton()->isHidden());
    EXPECT_TRUE(standsOut(step->closeButton()));
    EXPECT_TRUE(standsOut(step->secureButton()));
    // Each eye tap flips secure entry and swaps the eye-open and eye-close images, keeping the
    // text.
    ASSERT_TRUE(harness::UIDriver::tap(step->secureButton()));
    EXPECT_FALSE(step->passwordField()->isSecureTextEntry());
    EXPECT_EQ(step->secureButton()->imageForState(ui::ControlStateNormal), gfx::Image::named("eye-open"));
    ASSERT_TRUE(harness::UIDriver::tap(step->secureButton()));
    EXPECT_TRUE(step->passwordField()->isSecureTextEntry());
    EXPECT_EQ(step->secureButton()->imageForState(ui::ControlStateNormal), gfx::Image::named("eye-close"));
    EXPECT_EQ(step->passwordField()->text(), "abc123");
    // Clearing empties the field and hides both buttons again.
    ASSERT_TRUE(harness::UIDriver::tap(step->closeButton()));
    EXPECT_EQ(step->passwordField()->text(), "");
    EXPECT_TRUE(step->secureButton()->isHidden());
    EXPECT_TRUE(step->closeButton()->isHidden());
}

TEST_F(RegisterFlowTest, RegistrationRepliesThatStop) {
    const std::string path = QVMLoginHandler::kRegisterPath;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> messages;
        bool closes;
    };
    // A refusal shows the service's text; an HTTP 500 and a retcode 0 reply without data both show
    // the generic failure; a data object without a login token closes the flow without a message.
    const std::vector<Case> cases = {
        {"refusal", [&] { service().state().forceEnvelopeCode(path, 2003, 1, "该手机号已注册"); }, {"该手机号已注册"}, false},
        {"transport failure", [&] { service().state().forceHTTPStatus(path, 500); }, {"注册失败"}, false},
        {"no data", [&] { answer(path, {{"retcode", 0}, {"msg", "成功"}}); }, {"注册失败"}, false},
        {"no login token", [&] { answer(path, {{"retcode", 0}, {"data", {{"passportId", "20169999"}}}}); }, {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearMessages();
        c.arrange();
        auto step = setPassword(QVMVerifyPurposeRegister);
        enter(step->passwordField(), "abc123456");
        tapAndSettle(step->okButton());
        runFor(1);
        EXPECT_FALSE(ui::WaitingHUD::isVisible());
        EXPECT_EQ(messages(flow), c.messages);
        EXPECT_EQ(flowPresented(), !c.closes);
        // In every case no one is logged in and the overview request is never sent.
        EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
        EXPECT_TRUE(requests(QVMMyHandler::kOverviewPath).empty());
        // The flow is gone after the closing case, so the loop stops instead of popping.
        if (c.closes) break;
        flow->popToRootViewControllerAnimated(false);
        runFor(1);
    }
}

TEST_F(RegisterFlowTest, AFailedOverviewLogsTheNewUserOutAndReturnsToTheLogin) {
    // The overview fails after a successful registration: the success message still shows, then
    // the new user is logged out and the flow is back at its root, still presented.
    service().state().forceEnvelopeCode(QVMMyHandler::kOverviewPath, 1005, 1, "系统繁忙");
    registerNumber(kFreeNumber);
    runFor(1);
    EXPECT_EQ(messages(flow), std::vector<std::string>{"注册成功"});
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
    EXPECT_EQ(flowTop(), login);
    EXPECT_TRUE(flowPresented());
}

TEST_F(RegisterFlowTest, AfterTheRegisterReplyTheFlowNeverFallsBackToTheCodeStep) {
    // The SMS step under the set-password step, as the flow stacks them.
    auto sms = std::make_shared<QVMRegisterStepTwoViewController>();
    sms->phone = kFreeNumber;
    sms->fromVC = QVMVerifyPurposeRegister;
    open(sms);
    settle();
    sendCode(kFreeNumber, QVMVerifyPurposeRegister);
    const size_t codes = requests(QVMLoginHandler::kSendValidCodePath).size();
    // Holding the overview keeps the flow between the register reply and the decision it waits on.
    service().state().holdPath(QVMMyHandler::kOverviewPath);
    auto step = setPassword(QVMVerifyPurposeRegister);
    enter(step->passwordField(), "abc123456");
    ASSERT_TRUE(harness::UIDriver::tap(step->okButton()));
    ASSERT_TRUE(waitFor([&] { return service().state().heldCount(QVMMyHandler::kOverviewPath) == 1; }));
    EXPECT_EQ(messages(flow), std::vector<std::string>{"注册成功"});
    // While the overview is out, there is no way back to the spent code.
    EXPECT_FALSE(harness::UIDriver::tapBarItem(true));
    step->leftButtonClick();
    runFor(1);
    EXPECT_EQ(flowTop(), step);
    service().state().releasePath(QVMMyHandler::kOverviewPath);
    settle();
    runFor(1);
    // After release the real-name form replaces the step; the SMS step never reappeared, so no new
    // code went out and no failure message shows.
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMRealNameAuthenticatingViewController>(flowTop()));
    // No new code was asked for, so no "获取验证码失败" either.
    EXPECT_EQ(requests(QVMLoginHandler::kSendValidCodePath).size(), codes);
    EXPECT_TRUE(messages(flow).empty());
}

TEST_F(RegisterFlowTest, TheIdentityQuestionClosesTheFlowOneSecondAfterEachWayOut) {
    const std::vector<std::string> ways = {"certified", "skipped", "cancelled"};
    int n = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way);
        if (n++) presentFreshFlow();  // for the next number
        // n runs from 1 to 3, so each pass registers a new 11-digit number, 13912345671 and on.
        const std::string phone = "1391234567" + std::to_string(n);
        registerNumber(phone);
        runFor(0.5);
        auto user = QVMUser::sharedUser();
        ASSERT_TRUE(user->isLogin());
        EXPECT_EQ(user->userName(), phone);
        EXPECT_EQ(user->phone(), phone);
        auto form = std::dynamic_pointer_cast<QVMRealNameAuthenticatingViewController>(flowTop());
        ASSERT_TRUE(form);
        EXPECT_TRUE(form->fromRegister);
        EXPECT_TRUE(harness::UIDriver::findByText("暂不实名"));
        if (way == "certified") {
            ASSERT_TRUE(harness::UIDriver::typeInto("2-4位中文姓名", "周七"));
            // Appending n makes an 18-character ID; only the first pass takes this branch.
            ASSERT_TRUE(harness::UIDriver::typeInto("18位身份证号码", "11010119800101003" + std::to_string(n)));
            ASSERT_TRUE(harness::UIDriver::tapText("提交"));
            settle();
        } else if (way == "skipped") {
            ASSERT_TRUE(harness::UIDriver::tapText("暂不实名"));
        } else {
            ASSERT_TRUE(harness::UIDriver::tapBarItem(true));
        }
        // The flow closes about a second after each way out: still presented at 0.9 s, gone by 2.1
        // s.
        runFor(0.9);
        EXPECT_TRUE(flowPresented());
        runFor(0.2);
        runFor(1);
        EXPECT_FALSE(flowPresented());
        // Logged in, with no gesture offer on the way.
        EXPECT_TRUE(user->isLogin());
        EXPECT_FALSE(harness::UIDriver::findByText("跳过"));
        // Logging out lets the next pass register and log in afresh.
        user->quitLogin();
    }
}

TEST_F(RegisterFlowTest, ACertifiedNewUserGetsNoRealNamePage) {
    const json data = {{"idchecked", 1}, {"realname", "吴八"}, {"idnumber", "110101198001010051"}};
    // The overview as the service words it, and one the client passed on its
    // "resultCode" alone, which has no "retcode" to say otherwise.
    int n = 0;
    // Both the retcode form and the form with only resultCode count as certified: the flow closes
    // without a real-name form and the account is certified.
    for (const json& overview : {json{{"retcode", 0}, {"data", data}}, json{{"resultCode", 0}, {"data", data}}}) {
        SCOPED_TRACE(overview.dump());
        // From the second pass on, the previous login is dropped and a new flow is presented.
        if (n++) {
            QVMUser::sharedUser()->quitLogin();
            presentFreshFlow();
        }
        answer(QVMMyHandler::kOverviewPath, overview);
        registerNumber("1391234567" + std::to_string(n));
        runFor(1);
        EXPECT_FALSE(flowPresented());
        EXPECT_TRUE(QVMAccountInfo::sharedAccount()->isCertificated());
        EXPECT_TRUE(QVMUser::sharedUser()->isLogin());
    }
}

TEST_F(RegisterFlowTest, ForgottenPasswordReplies) {
    const std::string path = QVMLoginHandler::kForgetLoginPwdPath;
    logIn();  // a session for the spent-budget case
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> messages;
        bool backToLogin;
    };
    // Only the success case, with a code sent first, returns to the login root; each failure keeps
    // the step and shows its own message.
    const std::vector<Case> cases = {
        {"refusal", [&] { service().state().forceEnvelopeCode(path, 2005, 1, "验证码错误"); }, {"验证码错误"}, false},
        {"transport failure", [&] { service().state().forceHTTPStatus(path, 500); }, {"登录密码设置失败"}, false},
        {"neither reply nor error", [&] { service().state().forceEnvelopeCode(path, -402, 4); }, {"登录密码设置失败"}, false},
        {"success", [&] { sendCode(kDemoNumber, QVMVerifyPurposeFindLoginPassword); }, {"登录密码设置成功"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearMessages();
        c.arrange();
        auto step = setPassword(QVMVerifyPurposeFindLoginPassword, kDemoNumber);
        enter(step->passwordField(), "newpass123");
        tapAndSettle(step->okButton());
        runFor(1);
        EXPECT_FALSE(ui::WaitingHUD::isVisible());
        EXPECT_EQ(messages(flow), c.messages);
        EXPECT_EQ(flowTop(), c.backToLogin ? login : ui::ViewControllerPtr(step));
        flow->popToRootViewControllerAnimated(false);
        runFor(1);
    }
    // The service stores the new login password as its MD5.
    EXPECT_EQ(service().state().findUser(kDemoNumber)->passwordMD5, ext::toMD5("newpass123"));

    // A reply whose "retcode" is not 0 beside a passing "resultCode": nothing.
    answer(path, {{"resultCode", 0}, {"retcode", 7}});
    clearMessages();
    auto step = setPassword(QVMVerifyPurposeFindLoginPassword, kDemoNumber);
    enter(step->passwordField(), "newpass123");
    tapAndSettle(step->okButton());
    EXPECT_TRUE(messages(flow).empty());
    EXPECT_EQ(flowTop(), step);

    // One passed on its "resultCode" alone has no "retcode" to say otherwise.
    answer(path, {{"resultCode", 0}});
    EXPECT_EQ(tryAgain(step, "newpass123"), std::vector<std::string>{"登录密码设置成功"});
    EXPECT_EQ(flowTop(), login);
}

TEST_F(RegisterFlowTest, TradePasswordResetReplies) {
    const std::string path = QVMLoginHandler::kResetTradePwdPath;
    logIn();
    // The trade page sits below the steps, so a successful reset pops back to it.
    auto tradePage = open(std::make_shared<TradePasswordPage>());
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::vector<std::string> messages;
        bool backToTradePage;
    };
    // Here the transport failure and the -402 case show different texts, unlike the
    // forgotten-password flow.
    const std::vector<Case> cases = {
        {"refusal", [&] { service().state().forceEnvelopeCode(path, 2005, 1, "验证码错误"); }, {"验证码错误"}, false},
        {"transport failure", [&] { service().state().forceHTTPStatus(path, 500); }, {"重置密码错误"}, false},
        {"neither reply nor error", [&] { service().state().forceEnvelopeCode(path, -402, 4); }, {"重置交易密码失败"}, false},
        {"success", [&] { sendCode(kDemoNumber, QVMVerifyPurposeResetTradePassword); }, {"重置交易密码成功"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearMessages();
        c.arrange();
        // A plain screen takes the SMS step's place between the trade page and the set-password
        // step.
        auto sms = open(std::make_shared<QVMBaseViewController>());
        auto step = setPassword(QVMVerifyPurposeResetTradePassword, kDemoNumber);
        enter(step->passwordField(), "258369");
        tapAndSettle(step->okButton());
        runFor(1);
        EXPECT_EQ(messages(flow), c.messages);
        EXPECT_EQ(flowTop(), c.backToTradePage ? ui::ViewControllerPtr(tradePage) : ui::ViewControllerPtr(step));
        // Popping to the trade page rather than the root keeps it below the next case's steps.
        flow->popToViewController(tradePage, false);
        runFor(1);
    }
    EXPECT_EQ(service().state().findUser(kDemoNumber)->tradePasswordMD5, ext::toMD5("258369"));

    // Without the trade-password page in the stack the step stays.
    flow->popToRootViewControllerAnimated(false);
    runFor(1);
    clearMessages();
    sendCode(kDemoNumber, QVMVerifyPurposeResetTradePassword);
    auto step = setPassword(QVMVerifyPurposeResetTradePassword, kDemoNumber);
    enter(step->passwordField(), "147258");
    tapAndSettle(step->okButton());
    runFor(1);
    EXPECT_EQ(messages(flow), std::vector<std::string>{"重置交易密码成功"});
    EXPECT_EQ(flowTop(), step);

    // A reply passed on its "resultCode" alone is a success too.
    answer(path, {{"resultCode", 0}});
    EXPECT_EQ(tryAgain(step, "147258"), std::vector<std::string>{"重置交易密码成功"});
}

} // namespace
