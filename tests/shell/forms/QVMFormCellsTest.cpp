/*
 * Tests how form cells choose their titles, colours, labels and layout from their row's screen
 * class, index path and model. The fixture makes cells the way the table framework does. cellFor
 * registers the cell type and refills a shared sections list so that section ip.section holds
 * ip.row + 1 rows naming the cell class, screen class, height and model, then asks
 * KKTableViewDataSource for the cell at ip. Screen classes come from the screen:: accessors and
 * are compared by identity, so derived and unlisted screens fall back to the interface file's
 * look. Other tests load cells straight from their interface file and drive them through config
 * methods and blocks.
 */
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "account/realname/QVMRealNameAuthenticatingViewController.h"
#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "core/models/QVMLoginNormalBaseModel.h"
#include "platform/testing/HarvestTest.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "shell/base/KKTableViewDataSource.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMButtonCell.h"
#include "shell/widgets/QVMDefaultCell.h"
#include "shell/widgets/QVMIconTextInfoCell.h"
#include "shell/widgets/QVMLRCell.h"
#include "shell/widgets/QVMLRModel.h"
#include "shell/widgets/QVMLabelInputIconCell.h"
#include "shell/widgets/QVMLoginNormalCell.h"

namespace {

// A screen class that derives from a listed one: by identity it matches nothing.
const fnd::ClassInfo& subclassOf(const fnd::ClassInfo& screenClass) {
    // The name is "Sub" + the parent's name; for example, QVMParentPhoneViewController gives
    // SubQVMParentPhoneViewController, with that screen as parent.
    return fnd::ClassInfo::define("Sub" + screenClass.name(), &screenClass);
}
// A screen class that no cell rule names, for rows that should get only default content.
const fnd::ClassInfo& otherScreen() { return fnd::ClassInfo::define("QVMSomeOtherScreen"); }

// Cells made the way the table framework makes them: dequeued from their
// interface file, given the row, its screen class and index path, updated.
class FormCellsTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        table = ui::TableView::create(ui::Rect(0, 0, 375, 667));
        dataSource = KKTableViewDataSource::create();
        sections = std::make_shared<KKSections>();
        // The data source keeps reading this shared list, which cellFor refills in place for each
        // new cell.
        dataSource->setRows(sections);
    }

    template <class Cell>
    std::shared_ptr<Cell> cellFor(const fnd::ClassInfo* screenClass, ui::IndexPath ip,
                                  std::shared_ptr<BaseModel> model = nullptr) {
        Cell::registerWithTableView(*table);
        // Replaces all sections with ip.section + 1 empty ones, so rows from earlier calls do not
        // remain; for example, ip {1, 2} leaves sections 0 and 1.
        sections->assign(size_t(ip.section) + 1, {});
        auto& section = (*sections)[size_t(ip.section)];
        // Rows 0 to ip.row are alike and share one model, so the row at ip exists and the rows
        // before it only fill the section.
        for (int r = 0; r <= ip.row; ++r) {
            auto row = std::make_shared<BaseViewModel>();
            row->cellClass = &Cell::classInfo();
            row->vcClass = screenClass;
            row->flexibleHeight = Cell::cellHeight();
            row->baseModel = model;
            section.push_back(row);
        }
        // Null if the data source returns a cell of another type.
        return std::dynamic_pointer_cast<Cell>(dataSource->cellForRowAtIndexPath(*table, ip));
    }

    std::shared_ptr<ui::TableView> table;
    KKTableViewDataSourcePtr dataSource;
    KKSectionsPtr sections;
};

TEST_F(FormCellsTest, ScreenTokensAreTheRegisteredScreenClasses) {
    // A screen that is linked in is its own token; one that is not yet built
    // gets a stand-in of its name, the same object every time.
    EXPECT_EQ(&screen::QVMRealNameAuthenticatingViewController(), &QVMRealNameAuthenticatingViewController::classInfo());
    EXPECT_EQ(&screen::QVMZOQHomeViewController(), &screen::QVMZOQHomeViewController());
    EXPECT_EQ(screen::QVMZOQHomeViewController().name(), "QVMZOQHomeViewController");
    // Looking the screen up by name yields the same object as its accessor.
    EXPECT_EQ(fnd::NSClassFromString("QVMZOQHomeViewController"), &screen::QVMZOQHomeViewController());
}

TEST_F(FormCellsTest, ButtonTitleAndColourByScreenClass) {
    auto fileLook = cellFor<QVMButtonCell>(nullptr, {0, 0});
    ASSERT_TRUE(fileLook);
    // The cell as its interface file builds it, with no screen class; this title and colour are
    // the fallback that every unnamed screen must keep.
    const std::string fileTitle = fileLook->authenButton()->currentTitle();
    const auto fileColour = fileLook->authenButton()->backgroundColor();
    auto yellow = ext::colorWithHEX(0xFFC21C);

    struct Case {
        const fnd::ClassInfo* screen;
        std::string title;
        bool yellowBackground;
    };
    const std::vector<Case> cases = {
        {&screen::QVMPhoneAuthenDetailViewController(), "修改手机号", false},
        {&screen::QVMModifyByTradePasswordViewController(), "下一步", false},
        {&screen::QVMModifyLoginPasswordViewController(), "确定", false},
        {&screen::QVMResetTradePasswordViewController(), "确定", false},
        {&screen::QVMParentPhoneViewController(), "下一步", true},
        {&screen::QVMParentAccountStepOneViewController(), "下一步", true},
        {&screen::QVMParentAccountStepTwoViewController(), "下一步", true},
        // Screens no rule names keep the interface file's look.
        {&screen::QVMDiscoverViewController(), fileTitle, false},
        {&screen::QVMRealNameAuthenticatingViewController(), fileTitle, false},
        {&subclassOf(screen::QVMParentPhoneViewController()), fileTitle, false},
        {&otherScreen(), fileTitle, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen->name());
        auto cell = cellFor<QVMButtonCell>(c.screen, {0, 0});
        EXPECT_EQ(cell->authenButton()->currentTitle(), c.title);
        EXPECT_EQ(cell->authenButton()->backgroundColor(), c.yellowBackground ? yellow : fileColour);
    }
    // If the file's own title were "下一步", the fallback cases could not tell a rule's title from
    // the file's.
    EXPECT_NE(fileTitle, "下一步");

    // Loaded from its file: rounded, no tint, no bottom line; heights.
    EXPECT_EQ(fileLook->authenButton()->layer()->cornerRadius(), 5);
    EXPECT_TRUE(fileLook->authenButton()->clipsToBounds());
    EXPECT_TRUE(!fileLook->bottomLine() || fileLook->bottomLine()->isHidden());
    auto before = fileLook->contentView()->backgroundColor();
    // Highlighting must leave the content view's background unchanged.
    fileLook->setHighlighted(true, false);
    EXPECT_EQ(fileLook->contentView()->backgroundColor(), before);
    EXPECT_EQ(QVMButtonCell::cellHeight(), 80);
    EXPECT_EQ(QVMButtonCell::parentPhoneCellHeight(), 160);
}

TEST_F(FormCellsTest, ButtonTapCallsDetailThenItsOwnBlock) {
    // Section 1, row 2, so the detail block's index path and row can be checked at a non-zero
    // position.
    auto cell = cellFor<QVMButtonCell>(&otherScreen(), {1, 2});
    std::vector<std::string> calls;
    // Neither set: a tap does nothing.
    ui::TouchSequence::tapView(cell->authenButton());
    EXPECT_TRUE(calls.empty());

    dataSource->attachClassDetailBlock(QVMButtonCell::classInfo(),
                                       [&](const std::any& src, const std::any& value, const std::optional<ui::IndexPath>& ip) {
                                           auto row = std::any_cast<BaseViewModelPtr>(src);
                                           EXPECT_EQ(row, (*sections)[1][2]);
                                           EXPECT_FALSE(value.has_value());
                                           EXPECT_EQ(ip, (ui::IndexPath{1, 2}));
                                           calls.push_back("detail");
                                       });
    // The cell is made again after the block is attached, and this new cell is the one tapped.
    cell = cellFor<QVMButtonCell>(&otherScreen(), {1, 2});
    cell->buttonClickBlock = [&] { calls.push_back("block"); };
    ui::TouchSequence::tapView(cell->authenButton());
    // The class's detail block runs first, then the cell's own buttonClickBlock.
    EXPECT_EQ(calls, (std::vector<std::string>{"detail", "block"}));

    // Outside the framework: configWith sets the title, the block alone runs.
    calls.clear();
    // Loaded straight from its file with no row or data source, so only configWith and the block
    // act on it.
    auto plain = ui::InterfaceFile::loadView<QVMButtonCell>("QVMButtonCell");
    plain->configWith();
    EXPECT_EQ(plain->authenButton()->currentTitle(), "下一步");
    plain->buttonClickBlock = [&] { calls.push_back("block"); };
    plain->authenClick();
    EXPECT_EQ(calls, (std::vector<std::string>{"block"}));
}

// activity adds a name/desc entry; info fills userInfoModel with couponAmount 3, cardAmount 2 and
// riskLevelDesc.
std::shared_ptr<QVMLoginNormalBaseModel> menuModel(bool activity, bool info) {
    auto m = std::make_shared<QVMLoginNormalBaseModel>();
    m->title = "我的优惠券";
    if (activity) m->activeDictionary = std::map<std::string, std::string>{{"name", "新手礼"}, {"desc", "送8元"}};
    if (info) {
        m->userInfoModel = std::make_shared<QVMMyInfoModel>();
        m->userInfoModel->couponAmount = 3;
        m->userInfoModel->cardAmount = 2;
        m->userInfoModel->riskLevelDesc = "稳健型";
    }
    return m;
}

TEST_F(FormCellsTest, LoginNormalRowsByModelSectionAndScreen) {
    struct Case {
        std::string name;
        bool activity, info;
        ui::IndexPath ip;
        std::string left, right;
    };
    // Without activity, section 1 rows 1, 2 and 3 show couponAmount as "3张", cardAmount as "2张"
    // and riskLevelDesc, and row 0 shows none of them. With activity, section 1 shows the
    // activity's name and desc and the values move to section 2. Without userInfoModel the right
    // label stays empty while the title remains.
    const std::vector<Case> cases = {
        {"no activity: values in section 1", false, true, {1, 1}, "我的优惠券", "3张"},
        {"", false, true, {1, 2}, "我的优惠券", "2张"},
        {"", false, true, {1, 3}, "我的优惠券", "稳健型"},
        {"row 0 has no value", false, true, {1, 0}, "我的优惠券", ""},
        {"activity row", true, true, {1, 0}, "新手礼", "送8元"},
        {"activity: values move to section 2", true, true, {2, 1}, "我的优惠券", "3张"},
        {"", true, true, {2, 3}, "我的优惠券", "稳健型"},
        {"", true, true, {1, 2}, "新手礼", "送8元"},
        {"no overview: values stay empty", false, false, {1, 1}, "我的优惠券", ""},
        {"", true, false, {2, 2}, "我的优惠券", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + c.ip.description());
        auto cell = cellFor<QVMLoginNormalCell>(&otherScreen(), c.ip, menuModel(c.activity, c.info));
        EXPECT_EQ(cell->leftLabel()->text(), c.left);
        EXPECT_EQ(cell->rightLabel()->text(), c.right);
    }
    auto activityCell = cellFor<QVMLoginNormalCell>(&otherScreen(), {1, 0}, menuModel(true, true));
    EXPECT_EQ(activityCell->rightLabel()->textColor(), ext::colorWithHEX(0xFC6368));

    // No model: both labels empty.
    auto empty = cellFor<QVMLoginNormalCell>(&otherScreen(), {0, 0});
    EXPECT_EQ(empty->leftLabel()->text(), "");
    EXPECT_EQ(empty->rightLabel()->text(), "");
    EXPECT_EQ(QVMLoginNormalCell::cellHeight(), 53);
}

TEST_F(FormCellsTest, TradePasswordTitlesWinOverTheModelTitle) {
    const auto* trade = &screen::QVMTradePasswordViewController();
    // The trade-password screen sets fixed left titles for rows 0 and 1 without any model.
    EXPECT_EQ(cellFor<QVMLoginNormalCell>(trade, {0, 0})->leftLabel()->text(), "修改交易密码");
    EXPECT_EQ(cellFor<QVMLoginNormalCell>(trade, {0, 1})->leftLabel()->text(), "找回交易密码");
    // The later rule wins over the model's title too.
    auto cell = cellFor<QVMLoginNormalCell>(trade, {0, 1}, menuModel(false, false));
    EXPECT_EQ(cell->leftLabel()->text(), "找回交易密码");
    EXPECT_EQ(cell->rightLabel()->text(), "");
    // A subclass of the trade-password screen gets nothing of it.
    auto sub = cellFor<QVMLoginNormalCell>(&subclassOf(*trade), {0, 1});
    EXPECT_EQ(sub->leftLabel()->text(), "");
}

TEST_F(FormCellsTest, LRCellPhoneOptionsAndHomeHeadings) {
    const auto* phone = &screen::QVMModifyAuthenPhoneViewController();
    // Row 0 of the modify-phone screen gets no option text; rows 1 and 2 each get one option.
    EXPECT_EQ(cellFor<QVMLRCell>(phone, {0, 0})->leftLabel()->text(), "");
    auto byPhone = cellFor<QVMLRCell>(phone, {0, 1});
    EXPECT_EQ(byPhone->leftLabel()->text(), "通过原手机号进行修改");
    EXPECT_EQ(byPhone->leftLabel()->font().pointSize(), 16);
    // The option sits in the middle of its 50-point row, not at its top.
    EXPECT_EQ(byPhone->frame().height(), QVMLRCell::cellHeight());
    EXPECT_EQ(byPhone->leftLabel()->frame().midY(), QVMLRCell::cellHeight() / 2);
    EXPECT_EQ(cellFor<QVMLRCell>(phone, {0, 2})->leftLabel()->text(), "通过交易密码进行修改");
    EXPECT_EQ(cellFor<QVMLRCell>(&subclassOf(*phone), {0, 1})->leftLabel()->text(), "");

    const auto* home = &screen::QVMZOQHomeViewController();
    // Builds a home heading row: ltitle fills the left label and number picks the style, where 1
    // hides the bottom line and 2 shows it.
    auto heading = [&](int number) {
        auto m = std::make_shared<QVMLRModel>();
        m->ltitle = number == 1 ? "基金" : "定期";
        m->number = number;
        return cellFor<QVMLRCell>(home, {0, 0}, m);
    };
    auto funds = heading(1);
    EXPECT_EQ(funds->leftLabel()->text(), "基金");
    EXPECT_EQ(funds->rightLabel()->text(), "更多");
    EXPECT_EQ(funds->rightLabel()->textColor(), ext::colorWithHEX(0xA5A5A5));
    EXPECT_EQ(funds->leftLabel()->textColor(), ext::colorWithHEX(0x37434F));
    ASSERT_TRUE(funds->bottomLine());
    EXPECT_TRUE(funds->bottomLine()->isHidden());
    // The home's lower heading row keeps both labels in its middle.
    funds->setFrame(ui::Rect(0, 0, 375, QVMLRCell::homeCellHeight()));
    EXPECT_EQ(funds->leftLabel()->frame().midY(), QVMLRCell::homeCellHeight() / 2);
    EXPECT_EQ(funds->rightLabel()->frame().midY(), QVMLRCell::homeCellHeight() / 2);

    auto fixed = heading(2);
    ASSERT_TRUE(fixed->bottomLine());
    EXPECT_FALSE(fixed->bottomLine()->isHidden());
    EXPECT_EQ(fixed->bottomLine()->superview(), fixed);
    // The shown line starts 10 points in from the cell's left edge.
    EXPECT_EQ(fixed->bottomLine()->frame().x(), 10);

    // Elsewhere both labels are emptied and the line stays.
    auto other = cellFor<QVMLRCell>(&otherScreen(), {0, 1});
    EXPECT_EQ(other->leftLabel()->text(), "");
    EXPECT_EQ(other->rightLabel()->text(), "");
    EXPECT_FALSE(other->bottomLine()->isHidden());
    EXPECT_EQ(QVMLRCell::cellHeight(), 50);
    EXPECT_EQ(QVMLRCell::homeCellHeight(), 30);
}

TEST_F(FormCellsTest, IconTextAdviceAndAgreement) {
    auto advice = cellFor<QVMIconTextInfoCell>(&screen::QVMModifyLoginPasswordViewController(), {0, 0});
    EXPECT_EQ(advice->contentLabel()->text(), "建议定期修改登录密码，以保障账户安全");
    ASSERT_TRUE(advice->leftImageView()->image());
    EXPECT_EQ(advice->leftImageView()->image()->name(), "plaint");
    auto other = cellFor<QVMIconTextInfoCell>(&otherScreen(), {0, 0});
    EXPECT_EQ(other->contentLabel()->text(), "");
    // The instance's own height, 30, differs from the class-wide cellHeight of 44.
    EXPECT_EQ(other->instanceCellHeight(), 30);
    EXPECT_EQ(QVMIconTextInfoCell::cellHeight(), 44);

    // Only the first agreement name is coloured; ranges count UTF-16 units.
    const std::string name = QVMIconTextInfoCell::kAgreementName;
    auto text = QVMIconTextInfoCell::agreementAttributeString("读" + name + "和" + name);
    auto blue = ext::colorWithHEX(0x1D9BE7);
    ui::Range first;
    EXPECT_EQ(text.attributesAt(1, &first).color, blue);
    EXPECT_EQ(first.location, 1u);
    EXPECT_EQ(first.length, 12u);
    EXPECT_NE(text.attributesAt(14).color, blue);
    EXPECT_NE(text.attributesAt(0).color, blue);
    // Text that lacks the agreement name gets no blue at all.
    auto plainText = QVMIconTextInfoCell::agreementAttributeString("没有协议");
    EXPECT_NE(plainText.attributesAt(0).color, blue);

    // The add-card form's row: a tap on the text runs the block.
    auto window = ui::Window::create(ui::Rect(0, 0, 375, 667));
    auto row = ui::InterfaceFile::loadView<QVMIconTextInfoCell>("QVMIconTextInfoCell");
    row->setFrame(ui::Rect(0, 0, 375, 30));
    window->addSubview(row);
    row->configAddBankInfo();
    // A second configuration must not add a second tap handler: one tap after clickBlock is set
    // must count exactly one click.
    row->configAddBankInfo();
    EXPECT_EQ(row->contentLabel()->text(), "我已阅读并同意" + name);
    EXPECT_EQ(row->leftImageView()->image()->name(), "openAccountXuanKuang");
    int clicks = 0;
    // This tap comes before clickBlock is set, so nothing runs and nothing is counted.
    ui::TouchSequence::tapView(row->contentLabel());
    row->clickBlock = [&] { ++clicks; };
    ui::TouchSequence::tapView(row->contentLabel());
    EXPECT_EQ(clicks, 1);
}

TEST_F(FormCellsTest, LabelInputIconAndDefaultCells) {
    auto window = ui::Window::create(ui::Rect(0, 0, 375, 667));
    auto cell = ui::InterfaceFile::loadView<QVMLabelInputIconCell>("QVMLabelInputIconCell");
    cell->setFrame(ui::Rect(0, 0, 375, 60));
    window->addSubview(cell);
    std::vector<std::string> calls;
    // Gaining focus before fieldBeginResignerBlock is set calls nothing.
    cell->centerInputField()->becomeFirstResponder();  // no block yet: nothing
    cell->resignKeyBoard();
    cell->fieldBeginResignerBlock = [&] { calls.push_back("begin"); };
    cell->rightButtonClickBlock = [&] { calls.push_back("button"); };
    // Typing makes the field first responder again, which now runs fieldBeginResignerBlock once.
    cell->centerInputField()->insertText("138");
    EXPECT_TRUE(cell->centerInputField()->isFirstResponder());
    ui::TouchSequence::tapView(cell->rightButton());
    // resignKeyBoard ends editing without adding a call.
    cell->resignKeyBoard();
    EXPECT_FALSE(cell->centerInputField()->isFirstResponder());
    EXPECT_EQ(calls, (std::vector<std::string>{"begin", "button"}));
    EXPECT_EQ(QVMLabelInputIconCell::cellHeight(), 60);

    auto plain = ui::InterfaceFile::loadView<QVMDefaultCell>("QVMDefaultCell");
    ASSERT_TRUE(plain);
    // The default cell loads with a clear background.
    EXPECT_EQ(plain->backgroundColor(), ui::Color::clearColor());
    EXPECT_EQ(QVMDefaultCell::cellHeight(), 40);
}

} // namespace
