/*
 * Checks the real-name and phone cells: their texts, styling, heights, input reports, head-picture
 * loading and button actions. cellFor builds each cell the way the table framework does. It
 * registers the cell class, fills one section with identical row models up to the wanted index,
 * each model carrying the cell class, screen class, height and optional model, and then asks the
 * data source for the cell. What a cell shows therefore depends on the screen class and row index
 * it is given. A derived class and an unrelated class are defined to show which texts are tied to
 * the exact screen class.
 */
#include <memory>
#include <string>
#include <vector>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/realname/QVMLocationButtonCell.h"
#include "account/realname/QVMRealNameAuthenticatedViewController.h"
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"
#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "account/realname/QVMRealNameInfoCell.h"
#include "account/realname/QVMRealNameNormalCell.h"
#include "account/realname/QVMRealNameNormalModel.h"
#include "core/models/InputDetailModel.h"
#include "core/network/QVMConfig.h"
#include "core/session/QVMAccountInfo.h"
#include "core/session/QVMUser.h"
#include "platform/device/Device.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Image.h"
#include "platform/testing/HarvestTest.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "shell/base/KKTableViewDataSource.h"
#include "shell/base/QVMScreenClasses.h"
#include "tests/platform/net/StandInFixture.h"

namespace {

// This defines "Sub" plus the screen's name with screenClass as its parent. The cases built on it
// expect empty texts, or the default input texts, so cells match the exact class and not its
// descendants.
const fnd::ClassInfo& subclassOf(const fnd::ClassInfo& screenClass) {
    return fnd::ClassInfo::define("Sub" + screenClass.name(), &screenClass);
}
const fnd::ClassInfo& otherScreen() { return fnd::ClassInfo::define("QVMSomeOtherScreen"); }
const fnd::ClassInfo& authenticated() { return QVMRealNameAuthenticatedViewController::classInfo(); }
const fnd::ClassInfo& authenticating() { return QVMRealNameAuthenticatingViewController::classInfo(); }

// Name, ID and optional head picture go into the row's user-info model. Passing nullopt lets the
// cases check empty output.
std::shared_ptr<QVMRealNameNormalModel> overviewRow(std::optional<std::string> name, std::optional<std::string> id,
                                                    std::optional<std::string> headPic = std::nullopt) {
    auto row = std::make_shared<QVMRealNameNormalModel>();
    row->userInfoModel = std::make_shared<QVMMyInfoModel>();
    row->userInfoModel->realName = std::move(name);
    row->userInfoModel->idNumber = std::move(id);
    row->userInfoModel->headPic = std::move(headPic);
    return row;
}

// Cells made as the table framework makes them: dequeued from their interface
// file, given the row, its screen class and index path, then updated.
class RealNameCellsTest : public StandInTest {
protected:
    // The table is phone-sized, 375 by 667. The user's phone is set because the phone-detail cell
    // and the real-name explanation show it masked.
    void SetUp() override {
        StandInTest::SetUp();
        table = ui::TableView::create(ui::Rect(0, 0, 375, 667));
        dataSource = KKTableViewDataSource::create();
        sections = std::make_shared<KKSections>();
        dataSource->setRows(sections);
        QVMUser::sharedUser()->setUserId("20160001");
        QVMUser::sharedUser()->setPhone("13800138000");
    }

    // sections->assign(1, {}) discards the previous call's rows. Rows 0 through row are all the
    // same, so the section has row + 1 rows, and every row shares the same model.
    template <class Cell>
    std::shared_ptr<Cell> cellFor(const fnd::ClassInfo* screenClass, int row, std::shared_ptr<BaseModel> model = nullptr) {
        Cell::registerWithTableView(*table);
        sections->assign(1, {});
        for (int r = 0; r <= row; ++r) {
            auto d = std::make_shared<BaseViewModel>();
            d->cellClass = &Cell::classInfo();
            d->vcClass = screenClass;
            d->flexibleHeight = Cell::cellHeight();
            d->baseModel = model;
            (*sections)[0].push_back(d);
        }
        // The cast yields null when the data source makes a different class for the row.
        return std::dynamic_pointer_cast<Cell>(dataSource->cellForRowAtIndexPath(*table, {0, row}));
    }

    std::shared_ptr<ui::TableView> table;
    KKTableViewDataSourcePtr dataSource;
    KKSectionsPtr sections;
};

// Masking keeps the outer characters: 张小明 becomes 张*明. The 18-character ID keeps its first 6 and
// last 4 characters with 8 stars between. Some texts depend only on the screen class: the
// phone-detail row shows the number on row 0 or 3, and the binding explanation appears even on row
// 2. Input cells on unmatched classes fall back to the real-name texts. The subclass and
// other-screen rows show nothing.
TEST_F(RealNameCellsTest, TextsByScreenClassAndRow) {
    const std::string phone = "138****8000";
    auto row = overviewRow("张小明", "110101199003071234");
    struct Case {
        const char* cell;
        const fnd::ClassInfo* screen;
        int row;
        std::string left, right;  // label texts; for inputs: label and placeholder
        std::shared_ptr<BaseModel> model = nullptr;
    };
    const std::vector<Case> cases = {
        {"normal", &screen::QVMPhoneAuthenDetailViewController(), 0, "手机号", phone},
        {"normal", &screen::QVMPhoneAuthenDetailViewController(), 3, "手机号", phone},
        {"normal", &authenticated(), 1, "姓名", "张*明", row},
        {"normal", &authenticated(), 2, "身份证号", "110101********1234", row},
        {"normal", &authenticated(), 1, "姓名", "", overviewRow(std::nullopt, std::nullopt)},
        {"normal", &authenticated(), 2, "身份证号", "", overviewRow(std::nullopt, std::nullopt)},
        {"normal", &authenticated(), 0, "", "", row},
        {"normal", &screen::QVMZOQHomeViewController(), 4, "推荐", ""},
        {"normal", &subclassOf(authenticated()), 1, "", "", row},
        {"normal", &otherScreen(), 1, "", "", row},
        {"input", &authenticating(), 1, "真实姓名", "2-4位中文姓名"},
        {"input", &authenticating(), 2, "身份证号", "18位身份证号码"},
        {"input", &otherScreen(), 2, "身份证号", "18位身份证号码"},
        {"input", &screen::QVMPhoneAuthenViewController(), 1, "手机号", "请输入常用手机号"},
        {"input", &screen::QVMPhoneAuthenViewController(), 2, "手机号", "请输入常用手机号"},
        {"input", &screen::QVMModifyByTradePasswordViewController(), 1, "交易密码", ""},
        {"input", &screen::QVMPhoneAbountViewController(), 1, "新手机号", "请输入常用手机号"},
        {"input", &subclassOf(screen::QVMPhoneAbountViewController()), 1, "真实姓名", "2-4位中文姓名"},
        {"info", &authenticating(), 0, "根据监管部门要求，请先填写您的身份信息，账户号:" + phone, ""},
        {"info", &screen::QVMPhoneAuthenDetailViewController(), 0, "手机号是您在禾澜通理财的重要凭证，请谨慎修改", ""},
        {"info", &screen::QVMPhoneAuthenViewController(), 2, "请补全手机号码，用于登录及接收账户资产变动通知", ""},
        {"info", &screen::QVMModifyAuthenPhoneViewController(), 0, "您正在修改禾澜通账户绑定的手机号，请进行身份验证", ""},
        {"info", &screen::QVMModifyAuthenPhoneViewController(), 1, "", ""},
        {"info", &screen::QVMModifyByTradePasswordViewController(), 0, "请输入禾澜通交易密码，完成身份验证", ""},
        {"info", &screen::QVMPhoneAbountViewController(), 0, "请输入需要绑定的新手机号", ""},
        {"info", &screen::QVMResetTradePasswordViewController(), 0, "交易密码用于资金交易和重要信息变更时使用(非银行卡密码)", ""},
        {"info", &subclassOf(authenticating()), 0, "", ""},
        {"button", &authenticating(), 4, "暂不实名", ""},
        {"button", &subclassOf(authenticating()), 4, "", ""},
    };
    for (const auto& c : cases) {
        // The trace names cell kind, screen and row, so a failing case can be found in the table.
        SCOPED_TRACE(std::string(c.cell) + " " + c.screen->name() + " row " + std::to_string(c.row));
        const std::string cell = c.cell;
        if (cell == "normal") {
            auto v = cellFor<QVMRealNameNormalCell>(c.screen, c.row, c.model);
            EXPECT_EQ(v->leftLabel()->text(), c.left);
            EXPECT_EQ(v->rightLabel()->text(), c.right);
        } else if (cell == "input") {
            auto v = cellFor<QVMRealNameInPutCell>(c.screen, c.row);
            EXPECT_EQ(v->leftLabel()->text(), c.left);
            EXPECT_EQ(v->inputTextField()->placeholder(), c.right);
        } else if (cell == "info") {
            auto v = cellFor<QVMRealNameAuthenticatingInfoCell>(c.screen, c.row);
            EXPECT_EQ(v->InfoLabel()->text(), c.left);
        } else {
            auto v = cellFor<QVMLocationButtonCell>(c.screen, c.row);
            EXPECT_EQ(v->btn()->currentTitle(), c.left);
        }
    }
}

// The heading's font depends on the system version: at 10.3 it is the named medium font, and at
// 8.4 the system font. The number of explanation lines differs by screen: kFileLines for the
// real-name page, 0 (unlimited) for binding, 1 for the new-number page.
TEST_F(RealNameCellsTest, LooksLinesAndHeights) {
    // The home heading: dark medium type, no bottom line.
    dev::Device::current()->setSystemVersion("10.3");
    auto heading = cellFor<QVMRealNameNormalCell>(&screen::QVMZOQHomeViewController(), 0);
    EXPECT_EQ(heading->leftLabel()->textColor(), ext::colorWithHEX(0x37434F));
    EXPECT_EQ(heading->leftLabel()->font(), gfx::Font::named("PingFangSC-Medium", 14));
    EXPECT_TRUE(!heading->bottomLine() || heading->bottomLine()->isHidden());
    dev::Device::current()->setSystemVersion("8.4");
    EXPECT_EQ(cellFor<QVMRealNameNormalCell>(&screen::QVMZOQHomeViewController(), 0)->leftLabel()->font(),
              gfx::Font::systemFont(14));

    // Explanations: grey 14 pt, no bottom line; lines by screen.
    auto info = cellFor<QVMRealNameAuthenticatingInfoCell>(&authenticating(), 0);
    EXPECT_EQ(info->InfoLabel()->textColor(), ext::colorWithHEX(0x939597));
    EXPECT_EQ(info->InfoLabel()->font(), gfx::Font::systemFont(14));
    EXPECT_TRUE(!info->bottomLine() || info->bottomLine()->isHidden());
    EXPECT_EQ(info->InfoLabel()->numberOfLines(), QVMRealNameAuthenticatingInfoCell::kFileLines);
    EXPECT_EQ(cellFor<QVMRealNameAuthenticatingInfoCell>(&screen::QVMPhoneAuthenViewController(), 0)
                  ->InfoLabel()->numberOfLines(), 0);
    EXPECT_EQ(cellFor<QVMRealNameAuthenticatingInfoCell>(&screen::QVMPhoneAbountViewController(), 0)
                  ->InfoLabel()->numberOfLines(), 1);

    // The hotline row of the phone change: row 3 with a trade password, else 2.
    fnd::Settings::shared()->setString(QVMConfig::kHotlineKey, "400-000-0000");
    const std::string hotline = "如无法自助修改，请拨打人工客服400-000-0000，由客服协助您进行修改";
    // With a trade password the hotline is row 3, otherwise row 2, and the other of rows 2 and 3
    // (5 - hotlineRow) is empty. The prefix before the number is 15 characters long, so index 15
    // is the first coloured hotline character and index 0 is not coloured.
    for (bool tradePassword : {false, true}) {
        SCOPED_TRACE(tradePassword);
        QVMAccountInfo::sharedAccount()->setTranspwSetting(tradePassword ? 1 : 0);
        const int hotlineRow = tradePassword ? 3 : 2;
        auto cell = cellFor<QVMRealNameAuthenticatingInfoCell>(&screen::QVMModifyAuthenPhoneViewController(), hotlineRow);
        EXPECT_EQ(cell->InfoLabel()->text(), hotline);
        EXPECT_EQ(cell->InfoLabel()->numberOfLines(), 2);
        const auto& attributed = cell->InfoLabel()->attributedText();
        ASSERT_TRUE(attributed);
        EXPECT_EQ(attributed->attributesAt(15).color, ext::colorWithHEX(0x1889CD));  // first hotline character
        EXPECT_NE(attributed->attributesAt(0).color, ext::colorWithHEX(0x1889CD));
        EXPECT_EQ(cellFor<QVMRealNameAuthenticatingInfoCell>(&screen::QVMModifyAuthenPhoneViewController(), 5 - hotlineRow)
                      ->InfoLabel()->text(), "");
    }

    // The bank-card page's SMS notice.
    auto sms = ui::InterfaceFile::loadView<QVMRealNameAuthenticatingInfoCell>("QVMRealNameAuthenticatingInfoCell");
    sms->configWithDictionary("13912345678");
    EXPECT_EQ(sms->InfoLabel()->text(), "请填写139****5678收到的短信验证码");
    EXPECT_EQ(sms->InfoLabel()->numberOfLines(), 0);

    EXPECT_EQ(QVMRealNameInfoCell::cellHeight(), 120);
    EXPECT_EQ(QVMRealNameNormalCell::cellHeight(), 50);
    EXPECT_EQ(QVMRealNameNormalCell::homeCellHeight(), 30);
    EXPECT_EQ(QVMRealNameInPutCell::cellHeight(), 60);
    EXPECT_EQ(QVMRealNameAuthenticatingInfoCell::cellHeight(), 80);
    EXPECT_EQ(QVMRealNameAuthenticatingInfoCell::twoLineHeight(), 60);
    EXPECT_EQ(QVMRealNameAuthenticatingInfoCell::singleLineHeight(), 30);
    EXPECT_EQ(QVMLocationButtonCell::cellHeight(), 44);

    // The cells come from their files at their own height, so the bottom line
    // closes the row instead of crossing it.
    auto bottomOf = [](const std::shared_ptr<KKTableViewBaseCell>& cell) {
        return cell && cell->bottomLine() ? cell->bottomLine()->frame().maxY() : -1.0;
    };
    EXPECT_EQ(bottomOf(cellFor<QVMRealNameInPutCell>(&authenticating(), 1)), 60);
    EXPECT_EQ(bottomOf(cellFor<QVMRealNameNormalCell>(&authenticated(), 1)), 50);
    EXPECT_EQ(bottomOf(cellFor<QVMRealNameInfoCell>(&authenticated(), 0)), 120);
}

// The begin report is true on first typing. Then false is reported after each edit that leaves 15
// or more characters: typing the 15th and 16th, and deleting back to 15. Deleting to 14 reports
// nothing. The close button shows only while there is text.
TEST_F(RealNameCellsTest, InputReportsBeginningAndLongTextAndClears) {
    auto cell = cellFor<QVMRealNameInPutCell>(&authenticating(), 2);
    auto window = ui::Window::create();
    cell->setFrame(ui::Rect(0, 0, 375, 60));
    window->addSubview(cell);
    window->makeKeyAndVisible();
    std::vector<bool> reports;
    cell->fieldBeginResignerBlock = [&](bool beginning) { reports.push_back(beginning); };
    EXPECT_TRUE(cell->closeButton()->isHidden());

    ASSERT_TRUE(harness::UIDriver::type(cell->inputTextField(), "11010119900307"));  // 14 characters
    EXPECT_EQ(reports, std::vector<bool>{true});
    EXPECT_FALSE(cell->closeButton()->isHidden());
    cell->inputTextField()->insertText("1");  // the 15th
    cell->inputTextField()->insertText("2");
    EXPECT_EQ(reports, (std::vector<bool>{true, false, false}));
    cell->inputTextField()->deleteBackward();  // still 15
    cell->inputTextField()->deleteBackward();  // 14: no report
    EXPECT_EQ(reports, (std::vector<bool>{true, false, false, false}));

    // Another cell's input is not this cell's business.
    auto other = ui::InterfaceFile::loadView<QVMRealNameInPutCell>("QVMRealNameInPutCell");
    other->setFrame(ui::Rect(0, 100, 375, 60));
    window->addSubview(other);
    other->inputTextField()->insertText("123456789012345678");
    EXPECT_EQ(reports.size(), 4u);

    // Tapping close empties the field and hides the button again.
    ui::TouchSequence::tapView(cell->closeButton());
    EXPECT_EQ(cell->inputTextField()->text(), "");
    EXPECT_TRUE(cell->closeButton()->isHidden());
    // Without a block nothing is reported, nothing fails.
    other->inputTextField()->insertText("9");

    // configWithModel takes the label from iconName and the placeholder from inputContent.
    InputDetailModel card;
    card.iconName = "卡号";
    card.inputContent = "填写银行卡号";
    other->configWithModel(card);
    EXPECT_EQ(other->leftLabel()->text(), "卡号");
    EXPECT_EQ(other->inputTextField()->placeholder(), "填写银行卡号");
    window->setHidden(true);
}

// Only the read-only real-name screen loads a head picture, and only when one is given that is not
// "#". Every case keeps the round 30-point clipped frame.
TEST_F(RealNameCellsTest, HeadPictureLoadsUnlessItIsNone) {
    const std::string picture = service().baseURL() + "/zoq/static/advert/mine.png";
    struct Case {
        const char* name;
        const fnd::ClassInfo* screen;
        std::optional<std::string> headPic;
        bool loads;
    };
    const std::vector<Case> cases = {
        {"a picture on the read-only page", &authenticated(), picture, true},
        {"\"#\" is no picture", &authenticated(), "#", false},
        {"no picture", &authenticated(), std::nullopt, false},
        {"another screen", &otherScreen(), picture, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is cleared per case, so the request count belongs to this case alone.
        service().state().clearRequestLog();
        auto cell = cellFor<QVMRealNameInfoCell>(c.screen, 0, overviewRow("张三", "110101199003077777", c.headPic));
        EXPECT_EQ(cell->realNameImageView()->layer()->cornerRadius(), 30);
        EXPECT_TRUE(cell->realNameImageView()->clipsToBounds());
        const auto placeholder = gfx::Image::named("head");
        if (c.loads) {
            // Loading counts as done once the image is set and is no longer the "head"
            // placeholder.
            EXPECT_TRUE(waitFor([&] { return cell->realNameImageView()->image() != placeholder &&
                                             cell->realNameImageView()->image(); }));
            EXPECT_EQ(service().state().requestLog("/zoq/static/advert/mine.png").size(), 1u);
        } else {
            runUntilIdle();
            EXPECT_TRUE(service().state().requestLog("/zoq/static/advert/mine.png").empty());
        }
    }
}

// The trailing constraint starts at 20. showLeft(true) moves it to width - 20, and config() sets
// the "can't receive a code" title and returns it to 20. After layout at 375 wide, the button's
// right edge sits 20 points inside the content view.
TEST_F(RealNameCellsTest, SkipButtonSitsRightAndCallsDetailThenItsBlock) {
    auto cell = cellFor<QVMLocationButtonCell>(&authenticating(), 4);
    EXPECT_EQ(cell->btnTrailingConstraint()->constant(), 20);
    cell->showLeft(true);
    EXPECT_EQ(cell->btnTrailingConstraint()->constant(), cell->bounds().width() - 20);
    cell->config();
    EXPECT_EQ(cell->btn()->currentTitle(), "收不到验证码?");
    EXPECT_EQ(cell->btnTrailingConstraint()->constant(), 20);
    cell->setFrame(ui::Rect(0, 0, 375, 44));
    cell->layoutIfNeeded();
    cell->contentView()->layoutIfNeeded();
    EXPECT_DOUBLE_EQ(cell->btn()->frame().maxX(), cell->contentView()->bounds().width() - 20);

    std::vector<std::string> calls;
    // The class detail block must receive the row's model, no value and index path {0, 4}. The
    // cell is fetched again after the block is attached.
    dataSource->attachClassDetailBlock(QVMLocationButtonCell::classInfo(),
                                       [&](const std::any& src, const std::any& value, const std::optional<ui::IndexPath>& ip) {
                                           EXPECT_EQ(std::any_cast<BaseViewModelPtr>(src), (*sections)[0][4]);
                                           EXPECT_FALSE(value.has_value());
                                           EXPECT_EQ(ip, (ui::IndexPath{0, 4}));
                                           calls.push_back("detail");
                                       });
    cell = cellFor<QVMLocationButtonCell>(&authenticating(), 4);
    cell->buttonClickBlock = [&] { calls.push_back("block"); };
    // btnClick calls the data source's detail block first and the cell's own block second.
    cell->btnClick();
    EXPECT_EQ(calls, (std::vector<std::string>{"detail", "block"}));
}

} // namespace
