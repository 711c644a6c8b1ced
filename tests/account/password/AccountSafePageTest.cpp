/*
 * Tests the account safety page on a real navigation stack: its rows, the gesture switch and the
 * screens that each row opens. The helpers push the page with show, tap rows and pop with back,
 * and each one waits with runFor so that pushes and pops finish before top() is read. Row content
 * follows QVMUser's gesture password and QVMAccountInfo's trade password flag. When the tests
 * change either value, they call viewWillAppear themselves so the page reads it again.
 */
#include <memory>
#include <string>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/gesture/QVMGestureComponentViewController.h"
#include "account/password/QVMAccountSafeViewController.h"
#include "account/password/QVMLoginSlideCell.h"
#include "account/password/QVMModifyLoginPasswordViewController.h"
#include "account/password/QVMPasswordInputCell.h"
#include "account/password/QVMResetTradePasswordViewController.h"
#include "account/password/QVMTradePasswordViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "shell/widgets/QVMLoginNormalCell.h"
#include "tests/account/password/AccountSafetyFixture.h"

namespace {

using harness::UIDriver;
using Page = QVMAccountSafeViewController;

class AccountSafePageTest : public AccountSafetyTest {
protected:
    std::shared_ptr<Page> open() {
        // The page is kept in a member so the row helpers can reach its table view.
        page = show(std::make_shared<Page>());
        return page;
    }
    std::shared_ptr<QVMLoginNormalCell> normalRow(int section, int row) {
        // cellAt takes the row before the section, so the arguments are swapped here.
        return cellAt<QVMLoginNormalCell>(page->tableView, row, section);
    }
    // The gesture switch is the first row of section 1.
    std::shared_ptr<QVMLoginSlideCell> switchRow() { return cellAt<QVMLoginSlideCell>(page->tableView, 0, 1); }
    // Counts the gesture section's rows: 1 without a gesture password, 2 with one.
    int gestureRows() { return page->tableView->numberOfRowsInSection(Page::kGestureSection); }
    // Taps a row and lets the push end.
    void tapRow(int section, int row) {
        // Taps the whole cell, not a control inside it; the ASSERT fails the helper when no cell
        // is shown there.
        ASSERT_TRUE(UIDriver::tap(page->tableView->cellForRowAtIndexPath({section, row})));
        runFor(1);
    }
    void back() {
        stack->popViewControllerAnimated(false);
        runFor(1);
    }
    // The gesture container on top, of that type.
    long topGestureType() {
        auto container = std::dynamic_pointer_cast<QVMGestureComponentViewController>(top());
        // Returns -1 when the top screen is not a gesture container, so a missing push fails the
        // comparison instead of dereferencing null.
        return container ? container->gestureType() : -1;
    }
    // Types the first trade password and confirms it.
    void setFirstTradePassword(const std::string& password) {
        auto setting = std::dynamic_pointer_cast<QVMResetTradePasswordViewController>(top());
        ASSERT_TRUE(setting);
        // On the setting screen, row 1 holds the password field and row 2 the confirm button.
        ASSERT_TRUE(UIDriver::type(cellAt<QVMPasswordInputCell>(setting->tableView, 1)->inputTextField(), password));
        tapFormButton(setting->tableView, 2);
        settle();
        // settle lets the request finish; runFor then lets the pop back to the page complete.
        runFor(1);
    }

    std::shared_ptr<Page> page;
};

TEST_F(AccountSafePageTest, RowsFollowTheGesturePasswordAndTheTradePasswordFlag) {
    logIn();
    loadOverview();
    open();
    EXPECT_EQ(page->title(), "账户安全");
    EXPECT_EQ(page->tableView->numberOfSections(), 2);
    // Both sections have a 10-point header.
    for (int section : {0, 1}) EXPECT_EQ(page->heightForHeaderInSection(*page->tableView, section), 10);
    EXPECT_EQ(normalRow(0, 0)->leftLabel()->text(), "登录密码");
    EXPECT_EQ(normalRow(0, 0)->rightLabel()->text(), "修改");
    // Rows inside section 0 inset their separator by 15 points.
    EXPECT_EQ(normalRow(0, 0)->bottomLine()->frame().x(), 15);
    EXPECT_EQ(normalRow(0, 1)->leftLabel()->text(), "交易密码");
    EXPECT_EQ(normalRow(0, 1)->rightLabel()->text(), "修改");
    // Without a gesture password: one row, the switch off, the outer line.
    ASSERT_EQ(gestureRows(), 1);
    ASSERT_TRUE(switchRow());
    EXPECT_EQ(switchRow()->leftLabel()->text(), "手势密码");
    EXPECT_FALSE(switchRow()->rightSwitch()->isOn());
    EXPECT_EQ(switchRow()->bottomLine()->frame().x(), 0);
    // The line sits on the cell's bottom edge, so its maxY equals the cell height.
    EXPECT_EQ(switchRow()->bottomLine()->frame().maxY(), QVMLoginSlideCell::cellHeight());

    // A gesture password and no trade password since: read again on appearance.
    ASSERT_TRUE(QVMUser::sharedUser()->setGesturePassword("01258"));
    // setTranspwSetting(0) clears the trade password flag locally, so the label changes without
    // the overview being loaded again.
    QVMAccountInfo::sharedAccount()->setTranspwSetting(0);
    page->viewWillAppear(false);
    ASSERT_EQ(gestureRows(), 2);
    EXPECT_TRUE(switchRow()->rightSwitch()->isOn());
    // With the modify row below it, the switch row's line moves in to the 15-point inset.
    EXPECT_EQ(switchRow()->bottomLine()->frame().x(), 15);
    EXPECT_EQ(normalRow(1, 1)->leftLabel()->text(), "修改手势密码");
    EXPECT_EQ(normalRow(1, 1)->rightLabel()->text(), "");
    EXPECT_EQ(normalRow(0, 1)->rightLabel()->text(), "设置");
}

// The switch never keeps a new state by itself: it opens the gesture screen, and after going back
// it shows whatever password is stored.
TEST_F(AccountSafePageTest, TheSwitchOpensSetOrCloseAndComesBackToTheStoredState) {
    logIn();
    open();
    ASSERT_TRUE(UIDriver::tap(switchRow()->rightSwitch()));
    runFor(1);
    EXPECT_EQ(topGestureType(), QVMGestureTypeSet);
    // Back without a pattern: the switch is off again.
    back();
    EXPECT_EQ(top(), page);
    EXPECT_FALSE(switchRow()->rightSwitch()->isOn());
    EXPECT_EQ(gestureRows(), 1);

    ASSERT_TRUE(QVMUser::sharedUser()->setGesturePassword("01258"));
    page->viewWillAppear(false);
    ASSERT_TRUE(UIDriver::tap(switchRow()->rightSwitch()));
    runFor(1);
    // With a stored pattern, the same tap opens the close mode instead of the set mode.
    EXPECT_EQ(topGestureType(), QVMGestureTypeClose);
    back();
    EXPECT_TRUE(switchRow()->rightSwitch()->isOn());
    EXPECT_EQ(gestureRows(), 2);

    // Row 1 of section 1 exists only with a gesture password, and it opens the modify mode.
    tapRow(1, 1);
    EXPECT_EQ(topGestureType(), QVMGestureTypeModify);
    back();
    tapRow(0, 0);
    auto modify = std::dynamic_pointer_cast<QVMModifyLoginPasswordViewController>(top());
    ASSERT_TRUE(modify);
    // The login password row opens the shared modify screen in login mode.
    EXPECT_FALSE(modify->isTradePassword());
}

TEST_F(AccountSafePageTest, ACertifiedUserManagesOrSetsTheTradePassword) {
    logIn();
    loadOverview();
    open();
    // A certified user who has a trade password goes to the management page.
    tapRow(0, 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMTradePasswordViewController>(top()));
    back();

    // No trade password yet: the first setting, then back here with "修改".
    demoUser().tradePasswordMD5.clear();
    // Clearing the hash and loading the overview again turns the account flag off; viewWillAppear
    // then makes the page show the setting label.
    loadOverview();
    page->viewWillAppear(false);
    EXPECT_EQ(normalRow(0, 1)->rightLabel()->text(), "设置");
    tapRow(0, 1);
    setFirstTradePassword("369258");
    EXPECT_EQ(top(), page);
    EXPECT_EQ(demoUser().tradePasswordMD5, ext::toMD5("369258"));
    // The flag is set right after success, with no new overview load.
    EXPECT_TRUE(QVMAccountInfo::sharedAccount()->whetherSetTranspwsetting());
    EXPECT_EQ(normalRow(0, 1)->rightLabel()->text(), "修改");
    EXPECT_EQ(lastShown(), "设置密码成功");
}

// A user without real-name data is sent through the real-name form, and only after that on to the
// first setting.
TEST_F(AccountSafePageTest, AnUncertifiedUserPassesTheRealNameFormFirst) {
    logInNewbie();
    loadOverview();
    open();
    EXPECT_EQ(normalRow(0, 1)->rightLabel()->text(), "设置");

    // Going back from the form returns to this page.
    tapRow(0, 1);
    auto form = std::dynamic_pointer_cast<QVMRealNameAuthenticatingViewController>(top());
    ASSERT_TRUE(form);
    // tapBarItem(true) presses the left bar button to leave the form.
    ASSERT_TRUE(UIDriver::tapBarItem(true));
    runFor(1);
    EXPECT_EQ(top(), page);

    tapRow(0, 1);
    form = std::dynamic_pointer_cast<QVMRealNameAuthenticatingViewController>(top());
    ASSERT_TRUE(form);
    ASSERT_TRUE(UIDriver::type(cellAt<QVMRealNameInPutCell>(form->tableView, 1)->inputTextField(), "赵六"));
    ASSERT_TRUE(UIDriver::type(cellAt<QVMRealNameInPutCell>(form->tableView, 2)->inputTextField(),
                               "110102198512120033"));
    // Row 3 is the form's submit button; after its request succeeds, the setting screen is pushed.
    tapFormButton(form->tableView, 3);
    settle();
    runFor(1);
    ASSERT_TRUE(std::dynamic_pointer_cast<QVMResetTradePasswordViewController>(top()));
    setFirstTradePassword("369258");
    EXPECT_EQ(top(), page);
    EXPECT_EQ(newbieUser().tradePasswordMD5, ext::toMD5("369258"));
    // Marked as set at once: a second tap manages it, never sets it again.
    EXPECT_EQ(normalRow(0, 1)->rightLabel()->text(), "修改");
    tapRow(0, 1);
    EXPECT_TRUE(std::dynamic_pointer_cast<QVMTradePasswordViewController>(top()));
}

} // namespace
