/*
 * Walks from the mine page through the personal page to the account details and the real-name
 * screens. The fixture opens the details by tapping the mine page's left bar item and then the
 * personal page's head row. It reads the details' rows from section 1 as pairs of label text. The
 * tests cover how the mine page's left item follows the login state, the masked phone and ID
 * numbers of a certified user, a failed refresh that changes nothing, and an uncertified user who
 * passes the real-name form and returns to the refreshed details.
 */
#include <memory>
#include <string>
#include <vector>

#include "account/realname/QVMRealNameAuthenticatedViewController.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "core/models/QVMMyInfoModel.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMMyHandler.h"
#include "mine/page/QVMMineViewController.h"
#include "mine/personal/QVMAccountInfoViewController.h"
#include "mine/personal/QVMLoginHeadCell.h"
#include "mine/personal/QVMPersonalViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "shell/widgets/QVMButtonCell.h"
#include "shell/widgets/QVMLoginNormalCell.h"
#include "tests/account/AccountFixture.h"

namespace {

class PersonalPagesTest : public AccountScreenTest {
protected:
    void SetUp() override {
        AccountScreenTest::SetUp();
        fnd::UserDefaults::standardUserDefaults()->setBool(true, QVMMineViewController::kShadeShowedKey);
    }

    // From the mine page through the personal page to the account details.
    std::shared_ptr<QVMAccountInfoViewController> openAccountDetails() {
        showRoot(std::make_shared<QVMMineViewController>());
        EXPECT_TRUE(harness::UIDriver::tapBarItem(true));
        runFor(1);
        auto personal = std::dynamic_pointer_cast<QVMPersonalViewController>(top());
        EXPECT_TRUE(personal);
        if (!personal) return nullptr;
        EXPECT_TRUE(harness::UIDriver::tap(personal->tableView->cellForRowAtIndexPath({0, 0})));
        runFor(1);
        settle();
        return std::dynamic_pointer_cast<QVMAccountInfoViewController>(top());
    }

    std::pair<std::string, std::string> row(const std::shared_ptr<QVMAccountInfoViewController>& page, int r) {
        // An empty pair means there is no menu cell at that row.
        auto cell = std::dynamic_pointer_cast<QVMLoginNormalCell>(page->tableView->cellForRowAtIndexPath({1, r}));
        if (!cell) return {};
        return {cell->leftLabel()->text(), cell->rightLabel()->text()};
    }
};

TEST_F(PersonalPagesTest, TheMineBarItemLeadsALoggedInUserToThePersonalPage) {
    auto mine = showRoot(std::make_shared<QVMMineViewController>());
    // Logged out, the left item shows the "more" icon; after a login and viewWillAppear it shows
    // the personal icon.
    EXPECT_EQ(mine->navigationItem()->leftBarButtonItem()->image(), gfx::Image::named("Mine_MORE_Icon"));

    logIn();
    mine->viewWillAppear(false);
    auto item = mine->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->image(), gfx::Image::named("Mine_Personal_Icon"));
    ASSERT_TRUE(harness::UIDriver::tapBarItem(true));
    runFor(1);
    auto personal = std::dynamic_pointer_cast<QVMPersonalViewController>(top());
    ASSERT_TRUE(personal);
    EXPECT_EQ(personal->title(), "个人信息");
    EXPECT_TRUE(personal->hidesBottomBarWhenPushed());
    settle();
    auto head = std::dynamic_pointer_cast<QVMLoginHeadCell>(personal->tableView->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(head);
    // Certified: the masked real name.
    EXPECT_EQ(head->headNameLabel()->text(), "张*");
    EXPECT_EQ(head->headImageView()->image(), gfx::Image::named("head"));
    // Its bottom line closes the row rather than crossing the picture.
    ASSERT_TRUE(head->bottomLine());
    // The bottom line ends exactly at the cell's height.
    EXPECT_EQ(head->bottomLine()->frame().maxY(), QVMLoginHeadCell::cellHeight());

    // Logged out since: the item reads the state again, and the next
    // appearance shows the logged-out item.
    stack->popViewControllerAnimated(false);
    runFor(1);
    QVMUser::sharedUser()->quitLogin();
    // The press reads the login state again, so a logged-out press does not push the personal
    // page.
    mine->didPressedLeftButton();
    runFor(1);
    EXPECT_FALSE(std::dynamic_pointer_cast<QVMPersonalViewController>(top()));
    stack->popToRootViewControllerAnimated(false);
    runFor(1);
    mine->viewWillAppear(false);
    EXPECT_EQ(mine->navigationItem()->leftBarButtonItem()->image(), gfx::Image::named("Mine_MORE_Icon"));
}

TEST_F(PersonalPagesTest, AccountDetailsOfACertifiedUser) {
    logIn();
    auto details = openAccountDetails();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->title(), "账户详情");
    // One for the personal page, one for the details.
    EXPECT_EQ(requests(QVMMyHandler::kOverviewPath).size(), 2u);
    // "13800138000" masks as "138****8000". The 18-digit ID keeps its first 6 and last 4 digits
    // with 8 stars between them, giving "110101********7777".
    EXPECT_EQ(row(details, 0), (std::pair<std::string, std::string>{"手机认证", "138****8000"}));
    EXPECT_EQ(row(details, 1), (std::pair<std::string, std::string>{"实名认证", "110101********7777"}));

    // A failed overview changes nothing.
    service().state().forceEnvelopeCode(QVMMyHandler::kOverviewPath, 1005, 1, "系统繁忙");
    // The forced failure is followed by a re-run of the details' fetch; the masked ID and the
    // checked flag stay as they were.
    details->viewWillAppear(false);
    settle();
    EXPECT_EQ(row(details, 1).second, "110101********7777");
    EXPECT_TRUE(details->checked);

    ASSERT_TRUE(harness::UIDriver::tapText("实名认证"));
    runFor(1);
    auto page = std::dynamic_pointer_cast<QVMRealNameAuthenticatedViewController>(top());
    ASSERT_TRUE(page);
    // The real-name screen receives the same model object that the details screen holds.
    EXPECT_EQ(page->userInfoModel, details->userInfoModel);
    EXPECT_TRUE(harness::UIDriver::findByText("张*"));
}

TEST_F(PersonalPagesTest, AnUncertifiedUserPassesTheFormAndComesBack) {
    logInNewbie();
    auto details = openAccountDetails();
    ASSERT_TRUE(details);
    EXPECT_EQ(row(details, 0), (std::pair<std::string, std::string>{"手机认证", "未认证"}));
    EXPECT_EQ(row(details, 1), (std::pair<std::string, std::string>{"实名认证", "未实名"}));

    ASSERT_TRUE(harness::UIDriver::tapText("未实名"));
    runFor(1);
    auto form = std::dynamic_pointer_cast<QVMRealNameAuthenticatingViewController>(top());
    ASSERT_TRUE(form);
    // There is no "暂不实名" button when the form is opened from the details.
    EXPECT_FALSE(harness::UIDriver::findByText("暂不实名"));
    ASSERT_TRUE(harness::UIDriver::typeInto("2-4位中文姓名", "赵六"));
    ASSERT_TRUE(harness::UIDriver::typeInto("18位身份证号码", "110102198512120033"));
    // The submit button sits in the form's fourth row, [0, 3].
    ASSERT_TRUE(harness::UIDriver::tap(
        std::dynamic_pointer_cast<QVMButtonCell>(form->tableView->cellForRowAtIndexPath({0, 3}))->authenButton()));
    settle();
    runFor(1);
    settle();
    EXPECT_EQ(top(), details);
    // A successful submission pops back to the details and causes a third overview request, and
    // that request's answer shows the new ID masked as "110102********0033".
    EXPECT_EQ(requests(QVMMyHandler::kOverviewPath).size(), 3u);
    EXPECT_EQ(row(details, 1).second, "110102********0033");
    EXPECT_TRUE(QVMAccountInfo::sharedAccount()->isCertificated());
}

} // namespace
