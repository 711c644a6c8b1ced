/*
 * Tests the SMS code step for each verification purpose: its countdown and voice-call offer, the
 * code request sent on every appearance, the local and service checks of the typed code, and which
 * screen or dismissal follows for the register, password, bind and phone-change purposes. The
 * fixture opens the step inside a freshly presented navigation, types into its code field and taps
 * OK, and can log a service session into the shared user or route a path to a fixed reply.
 * Outcomes are judged by the messages shown on that navigation and by the top screen afterwards.
 */
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/phone/QVMPhoneAbountViewController.h"
#include "account/register/QVMRegisterStepThreeViewController.h"
#include "account/register/QVMRegisterStepTwoViewController.h"
#include "mine/personal/QVMAccountInfoViewController.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/WaitingHUD.h"
#include "tests/account/AccountFixture.h"

namespace {

using harness::UIDriver;
using nlohmann::json;

// A number the service accepts registration codes for, unlike 13800138000, which
// AFailedSendSaysSoOnceAndKeepsCounting shows is refused.
const std::string kNewPhone = "13900139000";

class SMSStepTest : public AccountScreenTest {
protected:
    // Shows the step for the purpose; its appearance sends the first code.
    std::shared_ptr<QVMRegisterStepTwoViewController> open(QVMVerifyPurpose purpose, const std::string& phone) {
        step = std::make_shared<QVMRegisterStepTwoViewController>();
        step->fromVC = purpose;
        step->phone = phone;
        nav = QVMNavigationController::create(step);
        root->presentViewController(nav, false);
        runUntilIdle();
        return step;
    }
    std::string resendTitle() const { return step->resendButton()->currentTitle(); }
    // The field is emptied before typing so each try sends exactly the given code; an empty code
    // taps OK on a blank field.
    void confirm(const std::string& code) {
        step->validateLabel()->setText("");
        ASSERT_TRUE(UIDriver::type(step->validateLabel(), code));
        ASSERT_TRUE(UIDriver::tap(step->okButton()));
        settle();
    }
    std::vector<std::string> shown() { return messages(nav); }
    // The demo user, logged in on the stand-in.
    svc::Session* logInAs(const std::string& userId, const std::string& phone) {
        svc::Session s = service().state().createSession(userId);
        auto u = QVMUser::sharedUser();
        u->setUserId(s.userId);
        u->setLoginToken(s.loginToken);
        u->setAccessToken(s.accessToken);
        u->setPhone(phone);
        u->setPurse(s.purse);
        u->setPurseId(s.purseId);
        u->setPursesign(s.purseSign);
        u->setPursetimestamp(s.purseTimestamp);
        return service().state().sessionByAccessToken(s.accessToken);
    }
    void answer(const char* path, const json& reply) {
        // Replaces the route for the path with one that returns the given JSON for any request.
        service().route("POST", path, [reply](const svc::ServiceRequest&) { return svc::ServiceReply::json(reply); });
    }

    std::shared_ptr<QVMRegisterStepTwoViewController> step;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(SMSStepTest, TheCountdownRunsFromTheMomentTheCodeIsAskedFor) {
    open(QVMVerifyPurposeRegister, kNewPhone);
    EXPECT_EQ(step->title(), "验证手机号码");
    EXPECT_EQ(step->reminderLabel()->text(), "请输入139****9000的验证码");
    // Right after appearing the count is already 58, the resend button is disabled, and its title
    // shows the seconds left.
    EXPECT_EQ(step->timeCount(), 58);
    EXPECT_EQ(resendTitle(), "58秒");
    EXPECT_FALSE(step->resendButton()->isEnabled());
    settle();
    auto sent = requests("/ucenter/user/sendValidCode");
    ASSERT_EQ(sent.size(), 1u);
    // Exactly one code went out for the first appearance, and the service's last code for the
    // number is 123456, which later tests type.
    EXPECT_EQ(sent[0].param("codetype"), "201");
    EXPECT_EQ(service().state().lastSMSCode(kNewPhone), "123456");

    // 58 − 17 = 41 seconds left; the voice offer is still hidden and appears one second later, at
    // 40.
    runFor(17);
    EXPECT_EQ(resendTitle(), "41秒");
    EXPECT_TRUE(step->voiceVerify()->isHidden());
    runFor(1);
    EXPECT_FALSE(step->voiceVerify()->isHidden());
    // After 57 s the title reads 1 s and the button stays disabled; at 58 s the normal title
    // returns and the button is enabled, and five more seconds leave timeCount at 0.
    runFor(39);
    EXPECT_EQ(resendTitle(), "1秒");
    EXPECT_FALSE(step->resendButton()->isEnabled());
    runFor(1);
    EXPECT_EQ(resendTitle(), "获取验证码");
    EXPECT_TRUE(step->resendButton()->isEnabled());
    runFor(5);
    EXPECT_EQ(step->timeCount(), 0);

    // Asked again by hand: 59 at once, 58 on the next pass.
    step->buttonClick();
    EXPECT_EQ(resendTitle(), "59秒");
    runUntilIdle();
    EXPECT_EQ(resendTitle(), "58秒");
    EXPECT_TRUE(step->voiceVerify()->isHidden());
}

TEST_F(SMSStepTest, EveryAppearanceSendsANewCode) {
    open(QVMVerifyPurposeRegister, kNewPhone);
    settle();
    runFor(10);
    // Pushing a screen over the step and popping back makes it appear again, 10 s into the first
    // countdown: the count restarts at 58 and a second code request goes out.
    nav->pushViewController(QVMBaseViewController::create(), false);
    runFor(1);
    nav->popViewControllerAnimated(false);
    runUntilIdle();
    EXPECT_EQ(step->timeCount(), 58);
    settle();
    EXPECT_EQ(requests("/ucenter/user/sendValidCode").size(), 2u);
}

TEST_F(SMSStepTest, AVoiceCallLeavesTheCountdownAlone) {
    open(QVMVerifyPurposeFindLoginPassword, "13800138000");
    settle();
    // At 18 s the voice offer shows; tapping it hides the offer, shows the notice, and keeps the
    // waiting HUD up until the request settles.
    runFor(18);
    ASSERT_FALSE(step->voiceVerify()->isHidden());
    ASSERT_TRUE(UIDriver::tapText("语音验证码"));
    EXPECT_TRUE(step->voiceVerify()->isHidden());
    EXPECT_FALSE(step->afterSendVoiceView()->isHidden());
    EXPECT_TRUE(ui::WaitingHUD::isVisible());
    settle();
    EXPECT_FALSE(ui::WaitingHUD::isVisible());
    auto sent = requests("/ucenter/user/sendValidCode");
    ASSERT_EQ(sent.size(), 2u);
    // The voice request is the second send, marked with sendType 1 and its own codetype.
    EXPECT_EQ(sent[1].param("sendType"), "1");
    EXPECT_EQ(sent[1].param("codetype"), "206");
    // The voice call does not restart the count: 58 − 18 = 40.
    EXPECT_EQ(step->timeCount(), 40);
    // A new code by hand hides the notice again.
    runFor(40);
    // After the remaining 40 s the countdown is over, and a manual resend hides the voice notice.
    step->buttonClick();
    EXPECT_TRUE(step->afterSendVoiceView()->isHidden());
}

TEST_F(SMSStepTest, TheClearButtonShowsWithTextAndEmptiesTheField) {
    open(QVMVerifyPurposeRegister, kNewPhone);
    // The clear button is hidden while the field is empty, shows once text is typed, and tapping
    // it empties the field and hides itself.
    EXPECT_TRUE(step->closeButton()->isHidden());
    ASSERT_TRUE(UIDriver::type(step->validateLabel(), "12"));
    EXPECT_FALSE(step->closeButton()->isHidden());
    EXPECT_TRUE(standsOut(step->closeButton()));
    ASSERT_TRUE(UIDriver::tap(step->closeButton()));
    EXPECT_EQ(step->validateLabel()->text(), "");
    EXPECT_TRUE(step->closeButton()->isHidden());
}

TEST_F(SMSStepTest, AFailedSendSaysSoOnceAndKeepsCounting) {
    // A registered number is refused for registration.
    open(QVMVerifyPurposeRegister, "13800138000");
    settle();
    EXPECT_EQ(shown(), (std::vector<std::string>{"获取验证码失败"}));
    runFor(2);
    EXPECT_EQ(step->timeCount(), 56);
}

TEST_F(SMSStepTest, AVerifiedCodeLeadsToThePurposesNextScreen) {
    struct Case {
        QVMVerifyPurpose purpose;
        const char* phone;
        const char* next;
    };
    // Register, find-password and trade-password reset all lead to the set-password step carrying
    // code, phone and purpose; verifying the old phone leads to the phone screen with its own
    // title.
    const std::vector<Case> cases = {
        {QVMVerifyPurposeRegister, "13900139000", "QVMRegisterStepThreeViewController"},
        {QVMVerifyPurposeFindLoginPassword, "13800138000", "QVMRegisterStepThreeViewController"},
        {QVMVerifyPurposeResetTradePassword, "13800138000", "QVMRegisterStepThreeViewController"},
        {QVMVerifyPurposeVerifyOldPhone, "13800138000", "QVMPhoneAbountViewController"},
    };
    for (const auto& c : cases) {
        // Dismissing and waiting two seconds clears the previous case's presentation before open
        // presents a new one.
        root->dismissViewControllerAnimated(false);
        runFor(2);
        open(c.purpose, c.phone);
        settle();
        // A wrong code: the service's message, the screen stays.
        confirm("000000");
        EXPECT_EQ(shown().back(), "验证码错误") << c.purpose;
        EXPECT_EQ(nav->topViewController(), step);
        confirm("123456");
        runFor(1);
        auto next = nav->topViewController();
        ASSERT_EQ(next->objectClass().name(), c.next) << c.purpose;
        if (auto three = std::dynamic_pointer_cast<QVMRegisterStepThreeViewController>(next)) {
            EXPECT_EQ(three->verifyCode, "123456");
            EXPECT_EQ(three->phone, c.phone);
            EXPECT_EQ(three->fromVC, c.purpose);
        } else {
            auto about = std::dynamic_pointer_cast<QVMPhoneAbountViewController>(next);
            ASSERT_TRUE(about);
            EXPECT_EQ(about->fromVC, QVMVerifyPurposeVerifyOldPhone);
            EXPECT_EQ(about->title(), "修改认证手机");
        }
    }
    EXPECT_TRUE(recorded("zoq_click_zc_2"));
}

TEST_F(SMSStepTest, OnlyAnAnswerWithResultCodeZeroVerifies) {
    open(QVMVerifyPurposeRegister, kNewPhone);
    settle();
    // An empty code is refused locally and no verify request is sent.
    confirm("");
    EXPECT_EQ(shown().back(), "请输入验证码");
    EXPECT_TRUE(requests("/ucenter/user/verifyValidCode").empty());
    // Neither a bare JSON array nor an object holding only retcode 0 moves the step on, yet both
    // requests are sent, so the refusal is decided on the reply.
    for (const json& reply : {json::array({"ok"}), json{{"retcode", 0}}}) {
        answer("/ucenter/user/verifyValidCode", reply);
        confirm("123456");
        EXPECT_EQ(nav->topViewController(), step) << reply.dump();
    }
    EXPECT_EQ(requests("/ucenter/user/verifyValidCode").size(), 2u);
}

TEST_F(SMSStepTest, BindingThePhoneAfterLoginClosesTheLoginFlow) {
    // The logged-in user has no phone, which is the case the bind purpose serves.
    logInAs("20160002", "");
    open(QVMVerifyPurposeBindPhone, kNewPhone);
    settle();
    confirm("000000");
    EXPECT_EQ(shown().back(), "验证码错误");
    EXPECT_FALSE(QVMUser::sharedUser()->phone().value_or("") == kNewPhone);

    // Neither a form token nor any reply: nothing to say.
    runFor(2);
    // A failing token refresh leaves the bind without a form token, and the step shows nothing at
    // all.
    service().state().forceEnvelopeCode("/mapi/common/refreshToken", 1, 1, "no");
    confirm("123456");
    EXPECT_TRUE(shown().empty());
    // An empty-array reply to the bind also shows nothing and leaves the user's phone empty.
    answer("/mapi/user/mobileBind", json::array());
    confirm("123456");
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(QVMUser::sharedUser()->phone(), "");

    // A retcode 0 reply completes the bind: the shared user gets the new number, and the presented
    // flow is dismissed about 1.5 s later.
    service().route("POST", "/mapi/user/mobileBind", [](const svc::ServiceRequest& r) {
        return svc::ServiceReply::json({{"retcode", 0}, {"msg", "成功"}, {"param", r.param("mobileno")}});
    });
    confirm("123456");
    EXPECT_EQ(shown().back(), "补全手机号成功");
    EXPECT_EQ(QVMUser::sharedUser()->phone(), kNewPhone);
    EXPECT_TRUE(root->presentedViewController());
    runFor(1.5);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_TRUE(recorded("zoq_click_bqsjh_qr"));
}

TEST_F(SMSStepTest, TheStandInBindsAFreeNumberToAUserWithoutOne) {
    logInAs("20160002", "");
    open(QVMVerifyPurposeBindPhone, kNewPhone);
    settle();
    confirm("123456");
    EXPECT_EQ(shown().back(), "补全手机号成功");
    // Without any forced reply, the service itself stores the number on the user.
    EXPECT_EQ(service().state().userById("20160002")->phone, kNewPhone);
}

TEST_F(SMSStepTest, ChangingThePhoneReportsEveryOutcome) {
    auto* session = logInAs("20160001", "13800138000");
    ASSERT_TRUE(session);
    // Each purpose uses its own new number, and the session's phoneVerified flag is set afresh
    // before each run opens the step.
    for (QVMVerifyPurpose purpose : {QVMVerifyPurposeChangePhoneNew, QVMVerifyPurposeChangePhoneByTradePassword}) {
        root->dismissViewControllerAnimated(false);
        runFor(2);
        service().state().sessionByAccessToken(QVMUser::sharedUser()->accessToken().value_or(""))->phoneVerified = true;
        const std::string phone = purpose == QVMVerifyPurposeChangePhoneNew ? "13900139001" : "13900139002";
        open(purpose, phone);
        // The step is given the MD5 of the trade password before any code is confirmed.
        step->tradePassword = ext::toMD5("147258");
        settle();
        confirm("000000");
        EXPECT_EQ(shown().back(), "验证码错误") << purpose;
        runFor(2);
        // No form token: no reply to show.
        service().state().forceEnvelopeCode("/mapi/common/refreshToken", 1, 1, "no");
        confirm("123456");
        // Without a form token the change fails with the step's failure message instead of
        // silence.
        EXPECT_EQ(shown().back(), "修改手机号失败") << purpose;
        runFor(2);
        confirm("123456");
        EXPECT_EQ(shown().back(), "修改手机号成功") << purpose;
        // A successful change updates both the shared user and the service's record.
        EXPECT_EQ(QVMUser::sharedUser()->phone(), phone);
        EXPECT_EQ(service().state().userById("20160001")->phone, phone);
        // No account-details screen below: the step stays.
        runFor(1.5);
        EXPECT_EQ(nav->topViewController(), step);
    }
}

TEST_F(SMSStepTest, AChangeAnsweredAfterGoingBackStillReturnsToTheAccountDetails) {
    logInAs("20160001", "13800138000");
    service().state().sessionByAccessToken(QVMUser::sharedUser()->accessToken().value_or(""))->phoneVerified = true;
    auto details = std::make_shared<QVMAccountInfoViewController>();
    nav = QVMNavigationController::create(details);
    root->presentViewController(nav, false);
    auto middle = std::make_shared<ui::ViewController>();
    nav->pushViewController(middle, false);
    step = std::make_shared<QVMRegisterStepTwoViewController>();
    step->fromVC = QVMVerifyPurposeChangePhoneNew;
    step->phone = kNewPhone;
    nav->pushViewController(step, false);
    settle();
    // Holding the modify request lets the test pop the step and drop its own reference to it
    // before the reply arrives.
    service().state().holdPath("/mapi/user/modifyMobile");
    ASSERT_TRUE(UIDriver::type(step->validateLabel(), "123456"));
    ASSERT_TRUE(UIDriver::tap(step->okButton()));
    ASSERT_TRUE(waitFor([&] { return service().state().heldCount("/mapi/user/modifyMobile") == 1; }));
    nav->popViewControllerAnimated(false);
    step.reset();
    runFor(1);

    // After release the success message still shows, the phone is updated, and 1.5 s later the
    // navigation is back at the account details, though the step is no longer on screen.
    service().state().releasePath("/mapi/user/modifyMobile");
    settle();
    EXPECT_EQ(shown(), std::vector<std::string>{"修改手机号成功"});
    EXPECT_EQ(QVMUser::sharedUser()->phone(), kNewPhone);
    runFor(1.5);
    EXPECT_EQ(nav->topViewController(), details);
}

TEST_F(SMSStepTest, AChangeAnsweredWithoutAReplyIsNoSuccess) {
    logInAs("20160001", "13800138000");
    open(QVMVerifyPurposeChangePhoneNew, kNewPhone);
    settle();
    // An empty-array reply counts as a failure and leaves the old phone in place.
    answer("/mapi/user/modifyMobile", json::array());
    confirm("123456");
    EXPECT_EQ(shown().back(), "修改手机号失败");
    EXPECT_EQ(QVMUser::sharedUser()->phone(), "13800138000");
}

} // namespace
