/*
 * Drives the phone-binding and phone-change screens through the UI driver, against a service whose
 * replies and failures each test arranges with answer, forceHTTPStatus or forceEnvelopeCode.
 * PhoneScreensTest adds to the account-safety fixture a hotline stored in settings, a submit
 * helper that fills row 1 and taps the button in row 2, and helpers that read the top of the
 * navigation stack or pop back to a screen. The tests follow the screens' order: binding leads to
 * the SMS step; detail leads to the choice, which leads to the old-number SMS step or the
 * trade-password check; the check leads to the new-number page, which leads to the SMS step. A
 * last test calls the handler's section builders directly.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/password/QVMPasswordInputCell.h"
#include "account/phone/QVMModifyAuthenPhoneViewController.h"
#include "account/phone/QVMModifyByTradePasswordViewController.h"
#include "account/phone/QVMPhoneAbountViewController.h"
#include "account/phone/QVMPhoneAuthenDetailViewController.h"
#include "account/phone/QVMPhoneAuthenHandler.h"
#include "account/phone/QVMPhoneAuthenViewController.h"
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "account/realname/QVMRealNameNormalCell.h"
#include "account/register/QVMRegisterStepTwoViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMLRCell.h"
#include "tests/account/password/AccountSafetyFixture.h"

namespace {

using harness::UIDriver;
using nlohmann::json;

// These take the handler's own constants, so requests() filters on the exact paths the screens
// call.
constexpr const char* kExistPath = QVMPhoneAuthenHandler::kMobileExistPath;
constexpr const char* kCheckPath = QVMPhoneAuthenHandler::kCheckPasswordPath;
const std::string kHotline = "400-000-0000";

class PhoneScreensTest : public AccountSafetyTest {
protected:
    // The hotline is written after the base setup, so it is already in settings before any screen
    // that reads it is built.
    void SetUp() override {
        AccountSafetyTest::SetUp();
        fnd::Settings::shared()->setString(QVMConfig::kHotlineKey, kHotline);
    }
    // Types into the input of row 1 (a number or a password row) and taps the button of row 2.
    void submit(const std::shared_ptr<KKTableViewController>& screen, const std::string& text) {
        // Row 1 holds either a plain input cell or a password cell. Whichever cast succeeds
        // supplies the field, and the assertion fails when neither does.
        std::shared_ptr<ui::TextField> field;
        if (auto input = cellAt<QVMRealNameInPutCell>(screen->tableView, 1)) field = input->inputTextField();
        if (auto password = cellAt<QVMPasswordInputCell>(screen->tableView, 1)) field = password->inputTextField();
        ASSERT_TRUE(field);
        // The field is cleared first so text from an earlier submission never prefixes the new
        // one. When the text is empty, the field is left empty, which is how the "no number" cases
        // are driven.
        field->setText("");
        if (!text.empty()) {
            ASSERT_TRUE(UIDriver::type(field, text));
        }
        // Settling and running one more turn lets the request, its reply and any message or push
        // finish before the caller checks.
        tapFormButton(screen->tableView, 2);
        settle();
        runFor(1);
    }
    // This yields null whenever the top screen is not the SMS step, so ASSERT_TRUE(topSMSStep())
    // checks that a push happened.
    std::shared_ptr<QVMRegisterStepTwoViewController> topSMSStep() {
        return std::dynamic_pointer_cast<QVMRegisterStepTwoViewController>(top());
    }
    std::string infoText(const std::shared_ptr<KKTableViewController>& screen, int row) {
        auto cell = cellAt<QVMRealNameAuthenticatingInfoCell>(screen->tableView, row);
        return cell ? cell->InfoLabel()->text() : "<none>";
    }
    // The pop is not animated, and two turns of the run loop let the stack settle before the next
    // tap.
    void backTo(const ui::ViewControllerPtr& screen) {
        stack->popToViewController(screen, false);
        runFor(2);
    }
};

// Local validation comes first. An empty field, ten digits, and eleven digits starting with 2 each
// get a message without any request and without the bind event. Only a well-formed number reaches
// the existence check.
TEST_F(PhoneScreensTest, TheBindingScreenChecksTheNumberAndItsFreedom) {
    logInNewbie();
    auto binding = show(std::make_shared<QVMPhoneAuthenViewController>());
    EXPECT_EQ(binding->title(), "手机认证");
    EXPECT_EQ(infoText(binding, 0), "请补全手机号码，用于登录及接收账户资产变动通知");
    auto input = cellAt<QVMRealNameInPutCell>(binding->tableView, 1);
    EXPECT_EQ(input->leftLabel()->text(), "手机号");
    EXPECT_EQ(input->inputTextField()->placeholder(), "请输入常用手机号");
    EXPECT_EQ(cellAt<QVMButtonCell>(binding->tableView, 2)->authenButton()->currentTitle(), "提交");

    struct Case {
        std::string phone, message;
    };
    for (const auto& c : std::vector<Case>{{"", "请填写手机号"}, {"1380013800", "请填写正确的手机号"},
                                           {"23800138000", "请填写正确的手机号"}}) {
        submit(binding, c.phone);
        EXPECT_EQ(lastShown(), c.message);
        clearMessages();
    }
    EXPECT_TRUE(requests(kExistPath).empty());
    EXPECT_FALSE(recorded(QVMPhoneAuthenViewController::kBindEvent));

    // Taken: the service's words; a check without a reply says nothing.
    submit(binding, "13800138000");
    // The service reports 13800138000 as registered, and the screen shows the service's message.
    EXPECT_EQ(lastShown(), "该手机号已注册");
    clearMessages();
    // A 502 and a reply that is a JSON array instead of an object both leave the screen silent and
    // on top.
    service().state().forceHTTPStatus(kExistPath, 502);
    submit(binding, "13912345678");
    answer(kExistPath, json::array());
    submit(binding, "13912345678");
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(top(), binding);

    // Only retcode 0 counts as "free". Then the SMS step is pushed with the bind purpose and the
    // typed number, and the bind event is recorded.
    answer(kExistPath, {{"retcode", 0}, {"msg", "成功"}});
    submit(binding, "13912345678");
    auto sms = topSMSStep();
    ASSERT_TRUE(sms);
    EXPECT_EQ(sms->fromVC, QVMVerifyPurposeBindPhone);
    EXPECT_EQ(sms->phone, "13912345678");
    EXPECT_TRUE(recorded(QVMPhoneAuthenViewController::kBindEvent));
}

// The binding screen is presented modally for a newbie. Tapping the bar item there ends the
// session and dismisses the presentation.
TEST_F(PhoneScreensTest, GoingBackFromTheBindingScreenLogsOut) {
    logInNewbie();
    auto binding = std::make_shared<QVMPhoneAuthenViewController>();
    present(binding);
    ASSERT_TRUE(QVMUser::sharedUser()->isLogin());
    ASSERT_TRUE(UIDriver::tapBarItem(true));
    runFor(1);
    EXPECT_FALSE(QVMUser::sharedUser()->isLogin());
    EXPECT_FALSE(root->presentedViewController());
}

// The number is masked by keeping the first three and last four digits, so 13800138000 becomes
// 138****8000. The button row leads to the choice screen.
TEST_F(PhoneScreensTest, TheDetailShowsTheMaskedNumberAndLeadsToTheChoice) {
    logIn();
    auto detail = show(std::make_shared<QVMPhoneAuthenDetailViewController>());
    EXPECT_EQ(detail->title(), "手机认证");
    EXPECT_EQ(detail->dataSource(), detail->phoneAuthenDetailDataSource);
    EXPECT_EQ(infoText(detail, 0), "手机号是您在禾澜通理财的重要凭证，请谨慎修改");
    auto phone = cellAt<QVMRealNameNormalCell>(detail->tableView, 1);
    EXPECT_EQ(phone->leftLabel()->text(), "手机号");
    EXPECT_EQ(phone->rightLabel()->text(), "138****8000");
    tapFormButton(detail->tableView, 2);
    runFor(1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMModifyAuthenPhoneViewController>(top()));
}

// The screen is opened once without a trade password and once with one. Setting 1 inserts the
// trade-password row, so the table has 4 rows instead of 3, and the hotline text is always in the
// last row (rows - 1).
TEST_F(PhoneScreensTest, TheChoiceOffersTheTradePasswordOnlyWhenOneIsSetAndAlwaysTheHotline) {
    logIn();
    const std::string hotlineText = "如无法自助修改，请拨打人工客服" + kHotline + "，由客服协助您进行修改";
    for (bool trade : {false, true}) {
        SCOPED_TRACE(trade);
        QVMAccountInfo::sharedAccount()->setTranspwSetting(trade ? 1 : 0);
        auto choice = show(std::make_shared<QVMModifyAuthenPhoneViewController>());
        EXPECT_EQ(choice->title(), "修改认证手机");
        const int rows = trade ? 4 : 3;
        ASSERT_EQ(choice->tableView->numberOfRowsInSection(0), rows);
        EXPECT_EQ(infoText(choice, 0), "您正在修改禾澜通账户绑定的手机号，请进行身份验证");
        EXPECT_EQ(cellAt<QVMLRCell>(choice->tableView, 1)->leftLabel()->text(), "通过原手机号进行修改");
        if (trade) {
            EXPECT_EQ(cellAt<QVMLRCell>(choice->tableView, 2)->leftLabel()->text(), "通过交易密码进行修改");
        }
        EXPECT_EQ(infoText(choice, rows - 1), hotlineText);

        // Row 0 does nothing; the hotline row offers the call.
        ASSERT_TRUE(UIDriver::tap(choice->tableView->cellForRowAtIndexPath({0, 0})));
        runFor(1);
        EXPECT_FALSE(UIDriver::visibleAlert());
        ASSERT_TRUE(UIDriver::tap(choice->tableView->cellForRowAtIndexPath({0, rows - 1})));
        runFor(1);
        auto alert = UIDriver::visibleAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "拨打");
        EXPECT_EQ(alert->message(), kHotline);
        const size_t opened = application()->openedURLs().size();
        ASSERT_TRUE(UIDriver::tapAlertAction("取消"));
        runFor(1);
        EXPECT_EQ(application()->openedURLs().size(), opened);
        ASSERT_TRUE(UIDriver::tap(choice->tableView->cellForRowAtIndexPath({0, rows - 1})));
        runFor(1);
        ASSERT_TRUE(UIDriver::tapAlertAction("确定"));
        runFor(1);
        ASSERT_EQ(application()->openedURLs().size(), opened + 1);
        EXPECT_EQ(application()->openedURLs().back(), "tel://" + kHotline);

        // The routes.
        ASSERT_TRUE(UIDriver::tap(choice->tableView->cellForRowAtIndexPath({0, 1})));
        runFor(1);
        ASSERT_TRUE(topSMSStep());
        EXPECT_EQ(topSMSStep()->fromVC, QVMVerifyPurposeVerifyOldPhone);
        EXPECT_EQ(topSMSStep()->phone, "13800138000");
        backTo(choice);
        if (trade) {
            ASSERT_TRUE(UIDriver::tap(choice->tableView->cellForRowAtIndexPath({0, 2})));
            runFor(1);
            EXPECT_TRUE(std::dynamic_pointer_cast<QVMModifyByTradePasswordViewController>(top()));
            backTo(choice);
        }
        backTo(root);
    }

    // A phone that cannot dial shows nothing; no phone on record, no old-number route.
    application()->setCanOpenURLAnswer(false);
    QVMUser::sharedUser()->setPhone("");
    auto choice = show(std::make_shared<QVMModifyAuthenPhoneViewController>());
    ASSERT_TRUE(UIDriver::tap(choice->tableView->cellForRowAtIndexPath({0, 3})));
    runFor(1);
    EXPECT_FALSE(UIDriver::visibleAlert());
    ASSERT_TRUE(UIDriver::tap(choice->tableView->cellForRowAtIndexPath({0, 1})));
    runFor(1);
    EXPECT_EQ(top(), choice);
}

// A five-character password is rejected locally, and no check request is sent.
TEST_F(PhoneScreensTest, TheTradePasswordCheckPassesOnlyTheHash) {
    logIn();
    auto check = show(std::make_shared<QVMModifyByTradePasswordViewController>());
    EXPECT_EQ(check->title(), "身份验证");
    EXPECT_EQ(infoText(check, 0), "请输入禾澜通交易密码，完成身份验证");
    auto row = cellAt<QVMPasswordInputCell>(check->tableView, 1);
    EXPECT_EQ(row->leftLabel()->text(), "交易密码");
    EXPECT_EQ(row->inputTextField()->placeholder(), "6-20位字母、数字或符号");
    EXPECT_TRUE(row->inputTextField()->isSecureTextEntry());
    EXPECT_EQ(cellAt<QVMButtonCell>(check->tableView, 2)->authenButton()->currentTitle(), "下一步");

    submit(check, "14725");
    EXPECT_EQ(lastShown(), "交易密码必须大于6位");
    EXPECT_TRUE(requests(kCheckPath).empty());
    clearMessages();

    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string message;
    };
    // Only "refused" uses a wrong password, "000000", and gets the service's own words. The other
    // cases use the right password but force a failure on the check path or the form-token path,
    // and all of them end in the same generic message.
    const std::vector<Case> failures = {
        {"refused", [] {}, "交易密码错误"},
        {"no reply", [this] { service().state().forceHTTPStatus(kCheckPath, 502); }, "密码错误"},
        {"no token", [this] { service().state().forceEnvelopeCode(QVMHandler::kFormTokenPath, 1005); }, "密码错误"},
        {"neither reply nor error", [this] { service().state().forceEnvelopeCode(kCheckPath, -402, 4); }, "密码错误"},
    };
    for (const auto& c : failures) {
        SCOPED_TRACE(c.name);
        c.arrange();
        submit(check, std::string(c.name) == "refused" ? "000000" : "147258");
        EXPECT_EQ(lastShown(), c.message);
        EXPECT_EQ(top(), check);
        clearMessages();
        // Each case logs in again so the next one starts from a fresh session.
        logIn();
    }

    // On success, the new-number page is pushed with the trade-password purpose. Both the value it
    // carries and the "password" request parameter are ext::toMD5 of the typed text.
    submit(check, "147258");
    auto next = std::dynamic_pointer_cast<QVMPhoneAbountViewController>(top());
    ASSERT_TRUE(next);
    EXPECT_EQ(next->fromVC, QVMVerifyPurposeChangePhoneByTradePassword);
    EXPECT_EQ(next->tradePassword, ext::toMD5("147258"));
    EXPECT_EQ(requests(kCheckPath).back().param("password"), ext::toMD5("147258"));
    backTo(check);

    // A reply without error whose code is not 0 is no pass either.
    answer(kCheckPath, {{"resultCode", 0}, {"retcode", 3}});
    submit(check, "147258");
    EXPECT_EQ(lastShown(), "密码错误");
    EXPECT_EQ(top(), check);
}

// The open lambda builds the new-number page with a given purpose and an optional hash, as the
// earlier screens would.
TEST_F(PhoneScreensTest, TheNewNumberGoesOnWithThePurposeOfItsProof) {
    logIn();
    auto open = [this](QVMVerifyPurpose purpose, std::optional<std::string> hash) {
        auto screen = std::make_shared<QVMPhoneAbountViewController>();
        screen->fromVC = purpose;
        screen->tradePassword = std::move(hash);
        return show(screen);
    };
    auto page = open(QVMVerifyPurposeVerifyOldPhone, std::nullopt);
    EXPECT_EQ(page->title(), "修改认证手机");
    EXPECT_EQ(infoText(page, 0), "请输入需要绑定的新手机号");
    EXPECT_EQ(cellAt<QVMRealNameInPutCell>(page->tableView, 1)->leftLabel()->text(), "新手机号");

    // An empty field is "not valid" here, not "empty".
    for (const std::string& phone : {std::string(), std::string("1391234567")}) {
        submit(page, phone);
        EXPECT_EQ(lastShown(), "请输入正确的手机号");
        clearMessages();
    }
    submit(page, "13800138000");
    EXPECT_EQ(lastShown(), "该手机号已注册");
    clearMessages();
    service().state().forceHTTPStatus(kExistPath, 502);
    submit(page, "13912345678");
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(top(), page);

    // The same number, submitted again without a forced failure, moves on. The old-number purpose
    // becomes the change-phone-new purpose, with no hash.
    submit(page, "13912345678");
    ASSERT_TRUE(topSMSStep());
    EXPECT_EQ(topSMSStep()->fromVC, QVMVerifyPurposeChangePhoneNew);
    EXPECT_EQ(topSMSStep()->phone, "13912345678");
    EXPECT_FALSE(topSMSStep()->tradePassword);
    backTo(root);

    const std::string hash = ext::toMD5("147258");
    // The trade-password purpose is kept as it is, and its hash is handed on to the SMS step.
    page = open(QVMVerifyPurposeChangePhoneByTradePassword, hash);
    submit(page, "13912345678");
    ASSERT_TRUE(topSMSStep());
    EXPECT_EQ(topSMSStep()->fromVC, QVMVerifyPurposeChangePhoneByTradePassword);
    EXPECT_EQ(topSMSStep()->tradePassword, hash);
    backTo(root);

    // No proof behind it: nothing.
    page = open(QVMVerifyPurposeBindPhone, std::nullopt);
    submit(page, "13912345678");
    EXPECT_EQ(top(), page);
}

// Each builder, called on the same handler in turn, must leave exactly one section with the given
// cells and row heights. The choice screen has two layouts: four rows with the trade-password
// route, three without.
TEST_F(PhoneScreensTest, BuildersReplaceTheirOneSection) {
    auto handler = std::make_shared<QVMPhoneAuthenHandler>();
    EXPECT_TRUE(handler->dataArray->empty());
    const auto& info = QVMRealNameAuthenticatingInfoCell::classInfo();
    const auto& input = QVMRealNameInPutCell::classInfo();
    const auto& normal = QVMRealNameNormalCell::classInfo();
    const auto& password = QVMPasswordInputCell::classInfo();
    const auto& button = QVMButtonCell::classInfo();
    const auto& lr = QVMLRCell::classInfo();
    struct Builder {
        void (QVMPhoneAuthenHandler::*build)();
        const fnd::ClassInfo* screen;
        std::vector<RowSpec> rows;
    };
    const std::vector<Builder> builders = {
        {&QVMPhoneAuthenHandler::getPhoneAuthenInfo, &screen::QVMPhoneAuthenViewController(),
         {{&info, 60}, {&input, 60}, {&button, 80}}},
        {&QVMPhoneAuthenHandler::getPhoneAuthenDetailInfo, &screen::QVMPhoneAuthenDetailViewController(),
         {{&info, 60}, {&normal, 50}, {&button, 80}}},
        {&QVMPhoneAuthenHandler::getModifyAuthenPhoneInfo, &screen::QVMModifyAuthenPhoneViewController(),
         {{&info, 60}, {&lr, 50}, {&lr, 50}, {&info, 60}}},
        {&QVMPhoneAuthenHandler::getModifyAuthenPhoneInfoWithNoTranspwsetting,
         &screen::QVMModifyAuthenPhoneViewController(), {{&info, 60}, {&lr, 50}, {&info, 60}}},
        {&QVMPhoneAuthenHandler::getModifyByPhoneInfo, &screen::QVMModifyByTradePasswordViewController(),
         {{&info, 60}, {&password, 50}, {&button, 80}}},
        {&QVMPhoneAuthenHandler::getNewPhoneAuthenInfo, &screen::QVMPhoneAbountViewController(),
         {{&info, 60}, {&input, 60}, {&button, 80}}},
    };
    for (size_t i = 0; i < builders.size(); ++i) {
        SCOPED_TRACE(i);
        (handler.get()->*builders[i].build)();
        expectOneSection(handler->dataArray, *builders[i].screen, builders[i].rows);
    }
}

} // namespace
