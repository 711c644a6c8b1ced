/*
 * Drives the personal page's bank-card row along each route it can take to the card list. A
 * certified user with a trade password goes straight to the list. A tap with nobody logged in goes
 * through the presented login screen. A missing trade password puts the trade-password screen
 * first, and an uncertified user meets the real-name form first. The tests call the callbacks that
 * the intermediate screens expose directly instead of filling in their forms. Every route ends in
 * backFromList, which checks that the list's back button returns to the personal page.
 */
#include <memory>
#include <string>

#include "account/bankcard/QVMMyBankCardListViewController.h"
#include "account/login/QVMLoginViewController.h"
#include "account/password/QVMResetTradePasswordViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "shell/widgets/QVMLoginNormalCell.h"
#include "tests/mine/PersonalPageFixture.h"

namespace {

using harness::UIDriver;

// The personal page's "银行卡" row and the way to the card list.
class BankCardEntryTest : public PersonalPageTest {
protected:
    // ASSERT_TRUE here returns only from this helper, so a missing row stops the helper while the
    // calling test keeps running. menuRow searches only the visible cells.
    void tapCards(const std::shared_ptr<QVMPersonalViewController>& personal) {
        auto row = menuRow(personal, "银行卡");
        ASSERT_TRUE(row);
        tapAndSettle(row);
    }
    // The list's back button: straight back to the personal page.
    void backFromList(const std::shared_ptr<QVMPersonalViewController>& personal) {
        ASSERT_TRUE(topAs<QVMMyBankCardListViewController>());
        // true picks the left bar item; the settings test in PersonalPageTest.cpp passes false for
        // the right one.
        ASSERT_TRUE(UIDriver::tapBarItem(true));
        runFor(1);
        EXPECT_EQ(top(), personal);
    }
};

TEST_F(BankCardEntryTest, ACertifiedUserWithATradePasswordGoesStraightToTheList) {
    logIn();
    auto personal = openPersonal();
    ASSERT_TRUE(QVMAccountInfo::sharedAccount()->isCertificated());
    tapCards(personal);
    // The bank-card key is recorded once only because this tap needed no login first.
    EXPECT_EQ(recordedCount(QVMPersonalViewController::kBankCardEvent), 1u);
    backFromList(personal);
}

TEST_F(BankCardEntryTest, ALoginAtTheTapGoesOnWithoutTheEvent) {
    auto personal = openPersonal();
    // With nobody logged in, showCards presents the login screen wrapped in a navigation
    // controller over the stack, so the screen is found through presentedViewController.
    personal->showCards();
    runFor(1);
    auto login = std::dynamic_pointer_cast<ui::NavigationController>(stack->presentedViewController());
    ASSERT_TRUE(login);
    auto screen = std::dynamic_pointer_cast<QVMLoginViewController>(login->topViewController());
    ASSERT_TRUE(screen && screen->loginSuccessBlock);
    // The login and the overview come before the success block, so the card flow that resumes sees
    // a logged-in, loaded account and goes on to the list.
    logIn();
    loadOverview();
    screen->loginSuccessBlock();
    runFor(2);
    EXPECT_FALSE(stack->presentedViewController());
    EXPECT_FALSE(recorded(QVMPersonalViewController::kBankCardEvent));
    backFromList(personal);
}

TEST_F(BankCardEntryTest, WithoutATradePasswordTheFirstOneComesFirst) {
    logIn();
    // Clearing the demo user's tradePasswordMD5 before the page loads makes the tap land on the
    // trade-password screen instead of the list.
    demoUser().tradePasswordMD5.clear();
    auto personal = openPersonal();
    tapCards(personal);
    auto trade = topAs<QVMResetTradePasswordViewController>();
    ASSERT_TRUE(trade);
    ASSERT_TRUE(trade->setTradeSuccess);
    trade->setTradeSuccess();
    runFor(1);
    backFromList(personal);
}

TEST_F(BankCardEntryTest, AnUncertifiedUserIsAskedForTheRealNameFirst) {
    logInNewbie();
    auto personal = openPersonal();
    tapCards(personal);
    auto cert = topAs<QVMRealNameAuthenticatingViewController>();
    ASSERT_TRUE(cert);
    // Leaving it returns to the personal page.
    cert->cancelCertBlock();
    runFor(1);
    EXPECT_EQ(top(), personal);

    // Certified without a trade password: the first one, then the list.
    tapCards(personal);
    cert = topAs<QVMRealNameAuthenticatingViewController>();
    ASSERT_TRUE(cert);
    // The trade-password setting is changed just before certSuccessBlock runs, and that value
    // picks the next screen: 0 leads to the trade-password screen here, and 1 leads straight to
    // the list below.
    QVMAccountInfo::sharedAccount()->setTranspwSetting(0);
    cert->certSuccessBlock();
    runFor(1);
    auto trade = topAs<QVMResetTradePasswordViewController>();
    ASSERT_TRUE(trade);
    trade->setTradeSuccess();
    runFor(1);
    backFromList(personal);

    // With one: straight to the list.
    tapCards(personal);
    cert = topAs<QVMRealNameAuthenticatingViewController>();
    ASSERT_TRUE(cert);
    QVMAccountInfo::sharedAccount()->setTranspwSetting(1);
    cert->certSuccessBlock();
    runFor(1);
    backFromList(personal);
}

} // namespace
