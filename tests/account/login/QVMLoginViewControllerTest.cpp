/*
 * Runs the login screen end to end against the test service, through UIDriver taps and typing and
 * the messages shown on its navigation controller. LoginScreenTest presents one
 * QVMLoginViewController per test and counts calls to its success block. Helpers fill the form,
 * tap the login button and settle until replies arrive; answerLogin replaces the login and
 * overview replies. Shared state lives outside the screen: the QVMUser and QVMAccountInfo
 * singletons, user defaults holding the gesture-offer skip time, and settings for base URLs. So
 * the case loops present a fresh screen for each case, and one loop also clears that state after
 * each case.
 */
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSDate/NSDate+Extension.h"
#include "account/gesture/QVMGestureComponentViewController.h"
#include "account/login/QVMLoginViewController.h"
#include "account/phone/QVMPhoneAuthenViewController.h"
#include "core/models/QVMMyInfoModel.h"
#include "core/session/QVMAccountInfo.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WaitingHUD.h"
#include "service/Envelope.h"
#include "tests/account/AccountFixture.h"

namespace {

using harness::UIDriver;
using nlohmann::json;

class LoginScreenTest : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        login = std::make_shared<QVMLoginViewController>();
        // Counts rather than flags, so tests can prove the block ran exactly once.
        login->loginSuccessBlock = [this] { ++successes; };
        nav = present(login);
    }

    void type(const std::shared_ptr<ui::TextField>& field, const std::string& text) {
        // Clears first so the field ends up holding exactly this text, whatever an earlier step
        // typed.
        field->setText("");
        ASSERT_TRUE(UIDriver::type(field, text));
    }

    // Fills the form, taps "登录" and waits for every reply.
    void logIn(const std::string& name, const std::string& password, const std::string& captcha = {}) {
        type(login->userNameField(), name);
        type(login->passwordField(), password);
        // An empty captcha leaves the image field alone, as a form without the captcha row needs.
        if (!captcha.empty()) type(login->imageField(), captcha);
        tapLogin();
    }
    void tapLogin() {
        ASSERT_TRUE(UIDriver::tap(login->loginButton()));
        // settle waits for the request and reply the tap started, so checks after tapLogin see the
        // outcome.
        settle();
    }
    std::string lastMessage() {
        auto all = messages(nav);
        // Empty when no message was shown, so a test can expect no message by comparing with the
        // empty string.
        return all.empty() ? std::string() : all.back();
    }
    // Lets the messages and transitions of the last step end.
    void pause() { runFor(2); }

    std::shared_ptr<ui::ViewController> top() { return nav->topViewController(); }
    // A new login screen in place of the one shown (the root presents one at a time).
    std::shared_ptr<QVMLoginViewController> freshScreen() {
        // Dismissing without animation, then running two seconds, lets the old screen's dismissal
        // finish before the new one is presented. The returned screen is not yet shown.
        root->dismissViewControllerAnimated(false);
        runFor(2);
        return std::make_shared<QVMLoginViewController>();
    }
    // Answers the login with this reply (and the overview with success).
    void answerLogin(const json& reply) {
        // Every login gets this fixed reply whatever was typed. The overview answers with realname
        // "李四", which tells this route apart from the default overview, which gives "张三".
        service().route("POST", "/app/appLogin", [reply](const svc::ServiceRequest&) { return svc::ServiceReply::json(reply); });
        service().route("POST", "/mapi/user/userInfoOverview",
                        [](const svc::ServiceRequest& r) { return svc::okReply(r.path, {{"realname", "李四"}}); });
    }
    static void setGestureInterval(double secondsAgo) {
        // Stores the skip time as a timestamp secondsAgo before now, the form the screen reads
        // under kGestureIntervalKey.
        fnd::UserDefaults::standardUserDefaults()->setString(ext::timeStamp(ext::now() - secondsAgo),
                                                             QVMLoginViewController::kGestureIntervalKey);
    }

    std::shared_ptr<QVMLoginViewController> login;
    std::shared_ptr<ui::NavigationController> nav;
    int successes = 0;
};

TEST_F(LoginScreenTest, TheFormIsCheckedInOrderBeforeAnythingIsSent) {
    // Each empty required field stops the tap with its own message, the name checked before the
    // password, and nothing goes to /app/appLogin until both are filled.
    EXPECT_EQ(login->title(), "登录");
    tapLogin();
    EXPECT_EQ(lastMessage(), "请填写用户名");
    type(login->userNameField(), "harvest");
    tapLogin();
    EXPECT_EQ(lastMessage(), "请填写密码");
    EXPECT_TRUE(requests("/app/appLogin").empty());

    // Without the captcha row an empty captcha passes and is sent empty.
    type(login->passwordField(), "wrong");
    // The wrong password gets a reply, after which the waiting HUD must be gone.
    tapLogin();
    auto sent = requests("/app/appLogin");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].hasParam("verifyCode"));
    EXPECT_EQ(sent[0].param("verifyCode"), "");
    EXPECT_FALSE(ui::WaitingHUD::isVisible());
}

TEST_F(LoginScreenTest, TwoWrongPasswordsBringTheCaptchaAndEveryImageIsNew) {
    EXPECT_FALSE(login->isVerifyImageShown());
    // The login button sits 37 points below the password row. Showing the captcha row moves it to
    // 97, and the measured gap between the frames matches.
    EXPECT_EQ(login->buttonTopConstraint()->constant(), 37);
    logIn("harvest", "wrong");
    EXPECT_EQ(lastMessage(), "用户名或密码错误");
    EXPECT_FALSE(login->isVerifyImageShown());
    pause();

    // The second failure, with the same wrong password still typed, brings up the captcha and
    // fetches its first image.
    tapLogin();
    EXPECT_TRUE(login->isVerifyImageShown());
    EXPECT_EQ(login->buttonTopConstraint()->constant(), 97);
    EXPECT_EQ(login->loginButton()->frame().y() - login->passwordField()->superview()->frame().maxY(), 97);
    ASSERT_EQ(requests("/register/service/create").size(), 1u);
    EXPECT_TRUE(login->verifyImageButtonView()->currentImage());
    // With the captcha row shown, an empty captcha is refused with its own message.
    tapLogin();
    EXPECT_EQ(lastMessage(), "请填写验证码");
    pause();

    // A wrong captcha: a fresh image, the typed text kept, the image's cookie sent back.
    type(login->imageField(), "1234");
    tapLogin();
    EXPECT_EQ(lastMessage(), "验证码错误");
    EXPECT_EQ(login->imageField()->text(), "1234");
    pause();
    // Tapping the image asks for a new one; with the image fetched after the wrong captcha, that
    // makes three requests.
    ASSERT_TRUE(UIDriver::tap(login->verifyImageButtonView()));
    settle();
    auto images = requests("/register/service/create");
    ASSERT_EQ(images.size(), 3u);
    // Each image URL has a different query starting with "v=", so no image is reused. The first
    // request goes out without a CAPTCHASESSION cookie, and later ones send back the same cookie.
    EXPECT_NE(images[0].query, images[1].query);
    EXPECT_NE(images[1].query, images[2].query);
    EXPECT_EQ(images[0].query.rfind("v=", 0), 0u);
    EXPECT_EQ(images[0].cookie("CAPTCHASESSION"), "");
    EXPECT_NE(images[1].cookie("CAPTCHASESSION"), "");
    EXPECT_EQ(images[2].cookie("CAPTCHASESSION"), images[1].cookie("CAPTCHASESSION"));

    // The correct password with this captcha now logs the user in.
    type(login->passwordField(), "abc123456");
    type(login->imageField(), "8888");
    tapLogin();
    EXPECT_TRUE(QVMUser::sharedUser()->isLogin());
}

TEST_F(LoginScreenTest, TheCaptchaComesFromTheCaptchaBaseSetting) {
    // An https base is used as it is.
    fnd::Settings::shared()->setString(QVMConfig::kCaptchaBaseKey, service().baseURL() + "/");
    // The setting's trailing slash is not doubled: the URL begins with the base followed by
    // "/register/service/create?v=".
    EXPECT_EQ(QVMLoginViewController::verifyImageURL().rfind(service().baseURL() + "/register/service/create?v=", 0), 0u);
    login->showVerifyImage();
    settle();
    ASSERT_EQ(requests("/register/service/create").size(), 1u);
    EXPECT_TRUE(login->verifyImageButtonView()->currentImage());
}

TEST_F(LoginScreenTest, ASuccessfulLoginStoresTheSessionAndFetchesTheAccount) {
    logIn("harvest", "abc123456");
    auto user = QVMUser::sharedUser();
    auto sent = requests("/app/appLogin");
    ASSERT_EQ(sent.size(), 1u);
    // User fields come from the login reply. The service finds the session by user id and login
    // token, and its access token and purse values must match what was stored.
    EXPECT_EQ(user->userId(), "20160001");
    EXPECT_EQ(user->userName(), "harvest");
    EXPECT_EQ(user->phone(), "13800138000");
    EXPECT_EQ(user->isNeedComplete(), 0);
    auto* session = service().state().sessionByLoginToken("20160001", user->loginToken().value_or(""));
    ASSERT_TRUE(session);
    EXPECT_EQ(user->accessToken(), session->accessToken);
    EXPECT_EQ(user->purse(), session->purse);
    EXPECT_EQ(user->pursetimestamp(), session->purseTimestamp);
    // Exactly one overview request follows, and its realname is the one the screen keeps.
    EXPECT_EQ(requests("/mapi/user/userInfoOverview").size(), 1u);
    EXPECT_TRUE(QVMAccountInfo::sharedAccount()->isCertificated());
    ASSERT_TRUE(login->userInfoModel);
    EXPECT_EQ(login->userInfoModel->realName, "张三");
    // Only the success message is shown.
    EXPECT_EQ(messages(nav), (std::vector<std::string>{"登录成功"}));
    EXPECT_TRUE(recorded("zoq_click_dl"));
}

TEST_F(LoginScreenTest, PurseValuesAreTakenOnlyWhenTheReplyHasThem) {
    auto user = QVMUser::sharedUser();
    // Values set before the login show which fields the reply overwrote.
    user->setPurse("kept");
    user->setPursesign("kept-sign");
    answerLogin({{"retcode", 0},
                 {"data", {{"passportId", 42}, {"userName", "n"}, {"loginToken", "L"}, {"accessToken", "A"},
                           {"mobile", "13900139000"}, {"purseid", "P1"}}}});
    logIn("n", "secret");
    // A numeric passportId is stored as the string "42". Purse and pursesign are absent from the
    // reply and stay as set, while purseid is taken.
    EXPECT_EQ(user->userId(), "42");
    EXPECT_EQ(user->purse(), "kept");
    EXPECT_EQ(user->pursesign(), "kept-sign");
    EXPECT_EQ(user->purseId(), "P1");
    EXPECT_EQ(QVMAccountInfo::sharedAccount()->realName(), "李四");
}

TEST_F(LoginScreenTest, FailedLoginsShowWhatTheReplyAllowsAndStoreNothing) {
    struct Case {
        const char* name;
        json reply;
        const char* message;  // "" for none
        bool captcha;
    };
    // A captcha flag of 0 keeps the row hidden and the string "1" shows it; a flag inside an array
    // is ignored. A resultCode failure under retcode 0 shows no message. A retcode 0 reply lacking
    // passportId, lacking data, or whose body is not an object fails with the generic failure
    // message.
    const std::vector<Case> cases = {
        {"refusal", {{"retcode", 1001}, {"msg", "密码不对"}, {"data", {{"showVerifyCode", 0}}}}, "密码不对", false},
        {"refusal asking for the captcha", {{"retcode", 1001}, {"msg", "再试"}, {"data", {{"showVerifyCode", "1"}}}}, "再试", true},
        {"captcha flag outside an object", {{"retcode", 1001}, {"msg", "m"}, {"data", json::array({1})}}, "m", false},
        {"failure whose retcode is 0", {{"resultCode", 5}, {"retcode", 0}, {"msg", "hidden"}}, "", false},
        // Success without a session is no login.
        {"no passport id", {{"retcode", 0}, {"data", {{"userName", "ghost"}, {"loginToken", "L"}}}}, "登录失败", false},
        {"no data", {{"retcode", 0}}, "登录失败", false},
        {"not an object", json::array({"ok"}), "登录失败", false},
    };
    for (const auto& c : cases) {
        // A fresh screen per case makes isVerifyImageShown reflect only that case's reply.
        auto screen = freshScreen();
        auto screenNav = present(screen);
        answerLogin(c.reply);
        type(screen->userNameField(), "someone");
        type(screen->passwordField(), "secret");
        ASSERT_TRUE(UIDriver::tap(screen->loginButton())) << c.name;
        settle();
        auto shown = messages(screenNav);

        EXPECT_EQ(shown.empty() ? "" : shown.back(), c.message) << c.name;
        EXPECT_EQ(screen->isVerifyImageShown(), c.captcha) << c.name;
        // No case may leave a login or a stored user name, and the typed name must stay in its
        // field.
        EXPECT_FALSE(QVMUser::sharedUser()->isLogin()) << c.name;
        EXPECT_FALSE(QVMUser::sharedUser()->userName()) << c.name;
        EXPECT_EQ(screen->userNameField()->text(), "someone") << c.name;
    }
}

TEST_F(LoginScreenTest, NoReplyAtAllIsAFailedLogin) {
    // Points the API at port 1 on the loopback address so the login gets no reply; that must read
    // as a plain failure, without the captcha.
    fnd::Settings::shared()->setString(QVMConfig::kAPIBaseKey, "https://127.0.0.1:1");
    logIn("harvest", "abc123456");
    EXPECT_EQ(lastMessage(), "登录失败");
    EXPECT_FALSE(login->isVerifyImageShown());
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
}

TEST_F(LoginScreenTest, AFailedOverviewLogsOutAndAnotherTapRepeatsTheWholeLogin) {
    // Only the overview is forced to fail, so the login reply succeeds first and is then undone.
    service().state().forceEnvelopeCode("/mapi/user/userInfoOverview", 7, 1, "busy");
    // A device token is set beforehand; even so, no push registration is sent after the failed
    // overview.
    QVMUser::sharedUser()->setDeviceToken("a1b2c3");
    logIn("harvest", "abc123456");
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
    EXPECT_EQ(lastMessage(), "获取信息失败");
    EXPECT_EQ(top(), login);
    EXPECT_EQ(login->userNameField()->text(), "harvest");
    EXPECT_TRUE(requests("/xinge/login.jspa").empty());
    pause();

    // The filled form is sent again from the start: a second /app/appLogin, then the overview,
    // then one push registration carrying the user id.
    tapLogin();
    EXPECT_TRUE(QVMUser::sharedUser()->isLogin());
    EXPECT_EQ(requests("/app/appLogin").size(), 2u);
    EXPECT_EQ(lastMessage(), "登录成功");
    // The push server learns of the user once the login went through.
    auto push = requests("/xinge/login.jspa");
    ASSERT_EQ(push.size(), 1u);
    EXPECT_EQ(push[0].param("userId"), "20160001");
}

TEST_F(LoginScreenTest, AfterTheLoginComePhoneBindingOrTheGestureOffer) {
    struct Case {
        const char* name;
        const char* user;
        std::function<void()> before;
        const fnd::ClassInfo* pushed;  // null: the success callback runs
    };
    // Stores a gesture password under the user id the login will bring, then clears the id so each
    // case starts logged out.
    auto setGesture = [] {
        auto user = QVMUser::sharedUser();
        user->setUserId("20160001");
        ASSERT_TRUE(user->setGesturePassword("01258"));
        user->setUserId(std::nullopt);
    };
    // With no phone number on record, the phone screen comes first. Otherwise the gesture offer
    // appears unless a gesture is set or the last skip was one day (86400 s) ago; a skip 86401 s
    // ago brings the offer back.
    const std::vector<Case> cases = {
        {"no phone on record", "newbie", [] {}, &QVMPhoneAuthenViewController::classInfo()},
        {"offer never skipped", "harvest", [] {}, &QVMGestureComponentViewController::classInfo()},
        {"skipped a day ago", "harvest", [] { setGestureInterval(86400); }, nullptr},
        {"skipped a day and a second ago", "harvest", [] { setGestureInterval(86401); },
         &QVMGestureComponentViewController::classInfo()},
        // The earliest time there is: as old as a skip can be, no overflow.
        {"skipped at the dawn of time", "harvest",
         [] {
             fnd::UserDefaults::standardUserDefaults()->setString("-9223372036854775808",
                                                                  QVMLoginViewController::kGestureIntervalKey);
         },
         &QVMGestureComponentViewController::classInfo()},
        {"gesture set", "harvest", setGesture, nullptr},
    };
    for (const auto& c : cases) {
        auto screen = freshScreen();
        int done = 0;
        screen->loginSuccessBlock = [&done] { ++done; };
        auto screenNav = present(screen);
        c.before();
        type(screen->userNameField(), c.user);
        type(screen->passwordField(), "abc123456");
        ASSERT_TRUE(UIDriver::tap(screen->loginButton())) << c.name;
        settle();
        // The extra second lets a pushed screen finish appearing before the top view controller is
        // read.
        runFor(1);
        EXPECT_TRUE(QVMUser::sharedUser()->isLogin()) << c.name;
        // A pushed screen holds back the success block; otherwise the block runs once and the
        // login screen stays on top.
        if (c.pushed) {
            EXPECT_EQ(done, 0) << c.name;
            EXPECT_EQ(&screenNav->topViewController()->objectClass(), c.pushed) << c.name;
        } else {
            EXPECT_EQ(done, 1) << c.name;
            EXPECT_EQ(screenNav->topViewController(), screen) << c.name;
        }
        // Logs out and forgets the skip time so the next case starts with no session and no skip.
        QVMUser::sharedUser()->quitLogin();
        fnd::UserDefaults::standardUserDefaults()->removeObjectForKey(QVMLoginViewController::kGestureIntervalKey);
    }
}

TEST_F(LoginScreenTest, SkippingTheGestureOfferFinishesTheLogin) {
    logIn("harvest", "abc123456");
    runFor(1);
    // The gesture offer is pushed onto the same navigation controller, in login-setup mode, with
    // the bar hidden.
    auto offer = std::dynamic_pointer_cast<QVMGestureComponentViewController>(top());
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->gestureType(), QVMGestureTypeLoginSetup);
    EXPECT_TRUE(nav->isNavigationBarHidden());
    // Skipping runs the success block once and records the skip as the current timestamp, which
    // the one-day rule reads at the next login.
    ASSERT_TRUE(UIDriver::tap(offer->skipButton()));
    EXPECT_EQ(successes, 1);
    auto stored = fnd::UserDefaults::standardUserDefaults()->stringForKey(QVMLoginViewController::kGestureIntervalKey);
    EXPECT_EQ(stored, ext::timeStamp(ext::now()));
}

TEST_F(LoginScreenTest, BindingAPhoneCanBeGivenUpByGoingBack) {
    // newbie has no phone on record, so the phone verification screen follows the login.
    logIn("newbie", "abc123456");
    runFor(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<QVMPhoneAuthenViewController>(top()));
    EXPECT_EQ(top()->title(), "手机认证");
    // Going back from it undoes the login and dismisses the whole flow without calling the success
    // block.
    ASSERT_TRUE(UIDriver::tapBarItem(true));
    runFor(1);
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(successes, 0);
}

TEST_F(LoginScreenTest, ClosingCancelsEveryPendingRequestOnce) {
    int cancels = 0;
    login->loginCancelBlock = [&cancels] { ++cancels; };
    // The held request gets no answer, so it is still pending when the screen is closed.
    service().state().holdPath("/mapi/test/reply");  // unanswered until the stand-in stops
    auto pending = startPost("/mapi/test/reply", {{"body", "{\"retcode\":0}"}});
    runUntilIdle();
    // Closing calls the cancel block once, and calls the pending request's callback once with the
    // cancelled error code.
    ASSERT_TRUE(UIDriver::tapBarItem(true));
    settle();
    runFor(1);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(pending->calls, 1);
    ASSERT_TRUE(pending->error);
    EXPECT_EQ(pending->error->code, fnd::url_error::kCancelled);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(successes, 0);
}

TEST_F(LoginScreenTest, FieldsShowTheirButtonsAndTheEyeTogglesThePassword) {
    // The clear and eye buttons hide while their field is empty and appear once it has text.
    EXPECT_TRUE(login->nameCloseButton()->isHidden());
    EXPECT_TRUE(login->securityButton()->isHidden());
    type(login->userNameField(), "ha");
    type(login->passwordField(), "pw");
    EXPECT_FALSE(login->nameCloseButton()->isHidden());
    EXPECT_FALSE(login->securityButton()->isHidden());
    EXPECT_FALSE(login->passwordCloseButton()->isHidden());
    EXPECT_TRUE(standsOut(login->nameCloseButton()));
    EXPECT_TRUE(standsOut(login->passwordCloseButton()));
    // Editing lifts the logo out of the way; the end of editing brings it back.
    EXPECT_EQ(login->logoTopConstraint()->constant(), -60);
    // touchView ends editing; after a second, the logo's constraint and frame both sit at 40.
    login->touchView();
    runFor(1);
    EXPECT_EQ(login->logoTopConstraint()->constant(), 40);
    EXPECT_EQ(login->logoImageView()->frame().y(), 40);

    // The first tap shows the password as plain text with the open-eye image, and the second hides
    // it again; the text survives both.
    for (int tap = 1; tap <= 2; ++tap) {
        ASSERT_TRUE(UIDriver::tap(login->securityButton()));
        const bool plain = tap == 1;
        EXPECT_EQ(login->passwordField()->isSecureTextEntry(), !plain);
        EXPECT_EQ(login->securityButton()->currentImage()->name(), plain ? "eye-open" : "eye-close");
        EXPECT_EQ(login->passwordField()->text(), "pw");
    }
    // Clearing the password also hides the eye button and the clear button itself.
    ASSERT_TRUE(UIDriver::tap(login->passwordCloseButton()));
    EXPECT_EQ(login->passwordField()->text(), "");
    EXPECT_TRUE(login->securityButton()->isHidden());
    EXPECT_TRUE(login->passwordCloseButton()->isHidden());
    ASSERT_TRUE(UIDriver::tap(login->nameCloseButton()));
    EXPECT_EQ(login->userNameField()->text(), "");
}

TEST_F(LoginScreenTest, TheLinksOpenRegistrationAndTheForgottenPassword) {
    // The register and forgotten-password links each push their screen and record their own event.
    ASSERT_TRUE(UIDriver::tap(login->quickRegister()));
    runFor(1);
    EXPECT_EQ(top()->objectClass().name(), "QVMRegisterViewController");
    nav->popViewControllerAnimated(false);
    ASSERT_TRUE(UIDriver::tap(login->forgetPassword()));
    runFor(1);
    EXPECT_EQ(top()->objectClass().name(), "QVMFindPasswordViewController");
    EXPECT_EQ(top()->title(), "找回登录密码");
    EXPECT_TRUE(recorded("zoq_click_dl_zc"));
    EXPECT_TRUE(recorded("zoq_click_dl_wjmm"));
}

} // namespace
