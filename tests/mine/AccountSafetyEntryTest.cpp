/*
 * Drives the personal page's account-safety row and the phone-change flow through the UI, on top
 * of the personal-page fixture with a demo user. Each test opens the personal page, acts through
 * taps and typed text, and settles or runs the loop so pushes, presents and requests finish before
 * the checks. The tests cover carrying the trade-password flag from the overview, logging in first
 * when nobody is, and returning to the account details after a phone change.
 */
#include <memory>
#include <string>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/login/QVMLoginViewController.h"
#include "account/password/QVMAccountSafeViewController.h"
#include "account/password/QVMPasswordInputCell.h"
#include "account/phone/QVMModifyAuthenPhoneViewController.h"
#include "account/phone/QVMModifyByTradePasswordViewController.h"
#include "account/phone/QVMPhoneAbountViewController.h"
#include "account/phone/QVMPhoneAuthenDetailViewController.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "account/register/QVMRegisterStepTwoViewController.h"
#include "mine/page/QVMMineViewController.h"
#include "mine/personal/QVMAccountInfoViewController.h"
#include "mine/personal/QVMPersonalViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "shell/widgets/QVMLoginNormalCell.h"
#include "tests/mine/PersonalPageFixture.h"

namespace {

using harness::UIDriver;

class AccountSafetyEntryTest : public PersonalPageTest {};

TEST_F(AccountSafetyEntryTest, TheAccountSafetyRowRecordsAndCarriesTheTradePasswordFlag) {
    logIn();
    auto personal = openPersonal();
    // Opening the page while logged in requests the overview once; its model supplies the
    // trade-password flag.
    EXPECT_EQ(requests(QVMMyHandler::kOverviewPath).size(), 1u);
    ASSERT_TRUE(personal->userInfoModel);
    auto row = menuRow(personal, "账户安全");
    ASSERT_TRUE(row);

    tapAndSettle(row);
    auto page = std::dynamic_pointer_cast<QVMAccountSafeViewController>(top());
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
    EXPECT_TRUE(page->tradePasswordSetting);
    EXPECT_EQ(recordedCount(QVMPersonalViewController::kAccountSafeEvent), 1u);
    stack->popViewControllerAnimated(false);
    runFor(1);

    // The overview on the next appearance says there is none.
    demoUser().tradePasswordMD5.clear();
    // Reappearing must reload the overview, so the page built next reads the cleared trade
    // password.
    personal->viewWillAppear(false);
    settle();
    tapAndSettle(menuRow(personal, "账户安全"));
    page = std::dynamic_pointer_cast<QVMAccountSafeViewController>(top());
    ASSERT_TRUE(page);
    EXPECT_FALSE(page->tradePasswordSetting);
    // The event is recorded on each entry, so the count reaches 2.
    EXPECT_EQ(recordedCount(QVMPersonalViewController::kAccountSafeEvent), 2u);
}

TEST_F(AccountSafetyEntryTest, NobodyLoggedInLogsInFirstThenGoesOn) {
    auto personal = openPersonal();
    // Without a login the overview is not requested.
    EXPECT_TRUE(requests(QVMMyHandler::kOverviewPath).empty());
    personal->myAccountSafe();
    runFor(1);
    // The login screen is presented inside its own navigation controller rather than pushed onto
    // the stack.
    auto login = std::dynamic_pointer_cast<ui::NavigationController>(stack->presentedViewController());
    ASSERT_TRUE(login);
    ASSERT_TRUE(std::dynamic_pointer_cast<QVMLoginViewController>(login->topViewController()));
    // The event waits until the account-safety page actually opens.
    EXPECT_FALSE(recorded(QVMPersonalViewController::kAccountSafeEvent));
    // A login elsewhere, then the login screen's success.
    logIn();
    auto screen = std::dynamic_pointer_cast<QVMLoginViewController>(login->topViewController());
    ASSERT_TRUE(screen->loginSuccessBlock);
    // Running the success block must dismiss the login and go on to the account-safety page,
    // recording the event there.
    screen->loginSuccessBlock();
    runFor(2);
    EXPECT_FALSE(stack->presentedViewController());
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMAccountSafeViewController>(top()));
    EXPECT_TRUE(recorded(QVMPersonalViewController::kAccountSafeEvent));
}

TEST_F(AccountSafetyEntryTest, APhoneChangeEndsBackOnTheAccountDetails) {
    logIn();
    loadOverview();
    openPersonal();
    // Kept so the end of the flow can be checked to return to this very page.
    auto details = push(std::make_shared<QVMAccountInfoViewController>());
    settle();
    ASSERT_TRUE(UIDriver::tapText("手机认证"));
    runFor(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<QVMPhoneAuthenDetailViewController>(top()));
    ASSERT_TRUE(UIDriver::tapText("修改手机号"));
    runFor(1);
    ASSERT_TRUE(UIDriver::tapText("通过交易密码进行修改"));
    runFor(1);
    auto check = std::dynamic_pointer_cast<QVMModifyByTradePasswordViewController>(top());
    ASSERT_TRUE(check);
    // The trade password typed here is the one the reset request later carries as an MD5.
    ASSERT_TRUE(UIDriver::typeInto("6-20位字母、数字或符号", "147258"));
    ASSERT_TRUE(UIDriver::tapText("下一步"));
    settle();
    runFor(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<QVMPhoneAbountViewController>(top()));
    ASSERT_TRUE(UIDriver::typeInto("请输入常用手机号", "13912345678"));
    ASSERT_TRUE(UIDriver::tapText("提交"));
    settle();
    runFor(1);
    settle();
    auto sms = std::dynamic_pointer_cast<QVMRegisterStepTwoViewController>(top());
    ASSERT_TRUE(sms);
    // The SMS code goes into the step-two screen's field, then its button submits the change.
    ASSERT_TRUE(UIDriver::type(sms->validateLabel(), "123456"));
    ASSERT_TRUE(UIDriver::tap(sms->okButton()));
    settle();
    runFor(2);
    settle();
    // After submitting, every screen pushed above the details page is gone.
    EXPECT_EQ(top(), details);
    EXPECT_EQ(demoUser().phone, "13912345678");
    // The request sends the MD5 of the typed trade password, not the text itself.
    EXPECT_EQ(requests("/mapi/user/resetMobile").back().param("password"), ext::toMD5("147258"));
    // The new number shows masked, with the first three and last four digits kept.
    EXPECT_TRUE(UIDriver::findByText("139****5678"));
}

} // namespace
