/*
 * Drives the parents' account-opening forms through the UI harness. SetUp shows the discover page
 * as the root screen, and each test taps its first button to push step one. Later steps are
 * reached by filling fields and tapping a row whose button reads "下一步". Cells are fetched by index
 * path from each screen's table, so a row that is not laid out gives no cell. Cases go back to the
 * root between runs, so every step one they use is freshly pushed. The checks cover validation
 * order, scrolling on edit, the password eye, the bank choice push, the step marks and step
 * three's code image.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Tool/Category/UIColor/UIColor+ColorExtension.h"
#include "account/bankcard/QVMSelectBankCardViewController.h"
#include "platform/device/CaptureFrame.h"
#include "platform/device/QRCode.h"
#include "platform/foundation/Settings.h"
#include "platform/testing/UIDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "products/parents/QVMDiscoverViewController.h"
#include "products/parents/QVMFinanceStepCell.h"
#include "products/parents/QVMIconInputCell.h"
#include "products/parents/QVMIconInputPasswordCell.h"
#include "products/parents/QVMIconLabelIconCell.h"
#include "products/parents/QVMParentAccountStepOneViewController.h"
#include "products/parents/QVMParentAccountStepThreeViewController.h"
#include "products/parents/QVMParentAccountStepTwoViewController.h"
#include "products/parents/QVMParentOpenSuccessCell.h"
#include "products/parents/QVMParentPhoneViewController.h"
#include "shell/widgets/QVMButtonCell.h"
#include "tests/account/AccountFixture.h"

namespace {

using harness::UIDriver;
using StepOne = QVMParentAccountStepOneViewController;
using StepTwo = QVMParentAccountStepTwoViewController;
using StepThree = QVMParentAccountStepThreeViewController;

// The parents' forms as the discover page opens them, against the stand-in
// (the bank choice loads its banks from it).
class ParentFormsTest : public AccountScreenTest {
protected:
    void SetUp() override {
        // The base fixture runs first because it provides showRoot, the stack and the message
        // capture. The settle afterwards lets the discover page finish loading before any test
        // asks for its cells.
        AccountScreenTest::SetUp();
        discover = showRoot(std::make_shared<QVMDiscoverViewController>());
        settle();
    }
    void TearDown() override {
        // Releases the fixture's hold on the discover page before the base fixture tears down its
        // screens.
        discover.reset();
        AccountScreenTest::TearDown();
    }

    // Casts the screen to KKTableViewController and asks its table for the cell at the path, then
    // casts that cell to Cell. The result is null when the row has no cell on screen or its cell
    // is of another type. The screen must be a KKTableViewController.
    template <class Cell>
    static std::shared_ptr<Cell> cellAt(const ui::ViewControllerPtr& screen, ui::IndexPath path) {
        auto table = std::dynamic_pointer_cast<KKTableViewController>(screen)->tableView;
        return std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath(path));
    }
    // Gives the table's vertical scroll offset, which the editing test compares against the offset
    // each field should scroll the form to.
    static double offsetOf(const ui::ViewControllerPtr& screen) {
        return std::dynamic_pointer_cast<KKTableViewController>(screen)->tableView->contentOffset().y;
    }

    // The discover page's button: a new step one on top.
    std::shared_ptr<StepOne> openStepOne() {
        // The button sits in the discover page's first row. After the tap, runFor(1) lets the push
        // run, and topAs then returns null if the top screen is not a step one.
        auto button = cellAt<QVMButtonCell>(discover, {0, 0});
        EXPECT_TRUE(button && UIDriver::tap(button->authenButton()));
        runFor(1);
        settle();
        return topAs<StepOne>();
    }
    void fillStepOne(const std::shared_ptr<StepOne>& one, const std::string& name, const std::string& idNumber,
                     const std::string& password) {
        // An empty argument skips that field, so a case can leave it blank. The name is row 1 and
        // the ID number row 2 of section 0; the password is section 1, row 0.
        if (!name.empty()) {
            EXPECT_TRUE(UIDriver::type(cellAt<QVMIconInputCell>(one, {0, 1})->inputField, name));
        }
        if (!idNumber.empty()) {
            EXPECT_TRUE(UIDriver::type(cellAt<QVMIconInputCell>(one, {0, 2})->inputField, idNumber));
        }
        if (!password.empty()) {
            EXPECT_TRUE(
                UIDriver::type(cellAt<QVMIconInputPasswordCell>(one, {1, 0})->passwordInputField, password));
        }
        // Gives the typed text a second to settle in the form before anything submits it.
        runFor(1);
    }
    void next(const ui::ViewControllerPtr& screen, ui::IndexPath buttonRow) {
        // The title check makes a shifted row fail here, instead of the test tapping some other
        // button.
        auto button = cellAt<QVMButtonCell>(screen, buttonRow);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->authenButton()->currentTitle(), "下一步");
        EXPECT_TRUE(UIDriver::tap(button->authenButton()));
        runFor(1);
        settle();
    }
    std::shared_ptr<StepTwo> openStepTwo() {
        auto one = openStepOne();
        // This name, an 18-character ID number and a 6-digit password pass every check, so the
        // button at {1, 1} leads to step two.
        fillStepOne(one, "李梅", "110101195501011234", "147258");
        next(one, {1, 1});
        return topAs<StepTwo>();
    }

    std::shared_ptr<QVMDiscoverViewController> discover;
};

// Each case gives one input set, the single message it must raise, or an empty message when step
// two should open.
TEST_F(ParentFormsTest, StepOnesChecksRunInOrderAndOnlyTheFirstFailureShows) {
    struct Case {
        std::string name, idNumber, password;
        std::string message;  // empty: step two opens
    };
    // A 15-character ID number, which the cases show is accepted alongside the 18-character form.
    const std::string fifteen = "110101550101123";
    // The first row has both an empty name and a 14-character ID number, yet only the name message
    // shows, so the name is checked first. Rows two and three show that lengths 14 and 19 are
    // rejected. Row four pairs a valid ID number with a 5-digit password. The last row passes with
    // letters, so only the length of the ID number counts.
    const Case cases[] = {
        {"", "11010155010112", "12345", "请填写名字"},          // empty name before a bad ID number
        {"李梅", "11010155010112", "123456", "请输入正确的身份证号码"},   // 14
        {"李梅", "1101011955010112345", "123456", "请输入正确的身份证号码"},  // 19
        {"李梅", fifteen, "12345", "请输入6位以上的交易密码"},
        {"李梅", fifteen, "123456", ""},
        {"李梅", "110101195501011234", "123456", ""},  // 18
        {"李梅", "ABCDEFGHIJKLMNO", "123456", ""},  // the characters play no part
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " / " + c.idNumber + " / " + c.password);
        auto one = openStepOne();
        ASSERT_TRUE(one);
        fillStepOne(one, c.name, c.idNumber, c.password);
        // Cleared after typing, so the comparison sees only the messages raised by this tap.
        clearMessages();
        next(one, {1, 1});
        if (c.message.empty()) {
            EXPECT_TRUE(topAs<StepTwo>());
            EXPECT_TRUE(messages(stack).empty());
        } else {
            EXPECT_EQ(top(), one);
            EXPECT_EQ(messages(stack), std::vector<std::string>{c.message});
        }
        // Goes back to the discover page so the next case's step one is pushed onto the root
        // alone.
        stack->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(ParentFormsTest, EachTapOnTheDiscoverButtonPushesAFreshStepOne) {
    auto first = openStepOne();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->hidesBottomBarWhenPushed());
    EXPECT_TRUE(first->title().empty());
    fillStepOne(first, "李梅", "", "");
    // The partly filled step one is popped before reopening. The new one must be a different
    // object with an empty name field, so nothing typed carries over, and the stack must hold only
    // the root and that step one.
    stack->popViewControllerAnimated(false);
    settle();
    auto second = openStepOne();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    EXPECT_EQ(stack->viewControllers().size(), 2u);
    EXPECT_TRUE(cellAt<QVMIconInputCell>(second, {0, 1})->inputField->text().empty());
}

TEST_F(ParentFormsTest, AFieldThatIsNotOnScreenCountsAsEmpty) {
    auto one = openStepOne();
    fillStepOne(one, "李梅", "110101195501011234", "147258");
    // The name row scrolled out of the table's view: its cell is gone.
    one->tableView->setContentOffset({0, 300});
    one->tableView->layoutIfNeeded();
    ASSERT_FALSE(one->tableView->cellForRowAtIndexPath({0, 1}));
    clearMessages();
    // Called directly rather than through next, which needs the button row's cell.
    one->nextStep();
    EXPECT_EQ(top(), one);
    EXPECT_EQ(messages(stack), std::vector<std::string>{"请填写名字"});
}

TEST_F(ParentFormsTest, StartingToEditScrollsTheFormAndATapElsewhereEndsEditing) {
    auto one = openStepOne();
    struct Field {
        std::shared_ptr<ui::TextField> field;
        double offset;
    };
    // The expected offsets are 80 for the name, 140 for the ID number and 160 for the password
    // field.
    const Field fields[] = {{cellAt<QVMIconInputCell>(one, {0, 1})->inputField, 80},
                            {cellAt<QVMIconInputCell>(one, {0, 2})->inputField, 140},
                            {cellAt<QVMIconInputPasswordCell>(one, {1, 0})->passwordInputField, 160}};
    for (const auto& f : fields) {
        ASSERT_TRUE(UIDriver::tap(f.field));
        // Waiting 0.4 seconds lets the scroll animation finish before the offset is read.
        runFor(0.4);
        EXPECT_DOUBLE_EQ(offsetOf(one), f.offset);
        EXPECT_TRUE(f.field->isFirstResponder());
    }
    // A tap on the page, off every control.
    ASSERT_TRUE(UIDriver::tap(cellAt<QVMFinanceStepCell>(one, {0, 0})));
    runFor(0.4);
    EXPECT_DOUBLE_EQ(offsetOf(one), 0);
    for (const auto& f : fields) EXPECT_FALSE(f.field->isFirstResponder());

    // Step two is pushed directly, skipping step one's checks. Its card field at row 2 scrolls the
    // form to 60 and its phone field at row 4 to 160.
    auto two = std::make_shared<StepTwo>();
    push(two);
    settle();
    const Field twoFields[] = {{cellAt<QVMIconInputCell>(two, {0, 2})->inputField, 60},
                               {cellAt<QVMIconInputCell>(two, {0, 4})->inputField, 160}};
    for (const auto& f : twoFields) {
        ASSERT_TRUE(UIDriver::tap(f.field));
        runFor(0.4);
        EXPECT_DOUBLE_EQ(offsetOf(two), f.offset);
    }
    ASSERT_TRUE(UIDriver::tap(cellAt<QVMFinanceStepCell>(two, {0, 0})));
    runFor(0.4);
    EXPECT_DOUBLE_EQ(offsetOf(two), 0);
    for (const auto& f : twoFields) EXPECT_FALSE(f.field->isFirstResponder());
}

TEST_F(ParentFormsTest, TheEyeShowsAndHidesThePasswordAndKeepsIt) {
    auto one = openStepOne();
    auto cell = cellAt<QVMIconInputPasswordCell>(one, {1, 0});
    auto field = cell->passwordInputField;
    EXPECT_EQ(field->placeholder(), "为妈妈设置一个交易密码");
    EXPECT_EQ(field->keyboardType(), ui::KeyboardType::NumberPad);
    EXPECT_EQ(cell->iconImageView->image()->name(), "code");
    ASSERT_TRUE(UIDriver::type(field, "147258"));
    EXPECT_TRUE(field->isSecureTextEntry());
    EXPECT_EQ(cell->secureButton->currentImage()->name(), "eye-close");
    // Three taps show, hide and show the password again. secureValue must follow the field's
    // secure flag, and the typed text must survive every toggle.
    for (bool shown : {true, false, true}) {
        ASSERT_TRUE(UIDriver::tap(cell->secureButton));
        EXPECT_EQ(field->isSecureTextEntry(), !shown);
        EXPECT_EQ(cell->secureValue, !shown);
        EXPECT_EQ(cell->secureButton->currentImage()->name(), shown ? "eye-open" : "eye-close");
        EXPECT_EQ(field->text(), "147258");
    }
    // Filled again (a reload), the button still toggles once a tap.
    one->tableView->reloadData();
    one->tableView->layoutIfNeeded();
    cell = cellAt<QVMIconInputPasswordCell>(one, {1, 0});
    EXPECT_EQ(cell->secureButton->actionCount(ui::ControlEventTouchUpInside), 1u);
}

TEST_F(ParentFormsTest, OneTapOnTheBankRowPushesTheBankChoiceOnce) {
    auto two = openStepTwo();
    ASSERT_TRUE(two);
    // Three reloads configure the bank row three times. The label must still carry a single
    // gesture recognizer, so one tap pushes one bank choice.
    for (int reloads = 0; reloads < 3; ++reloads) {
        two->tableView->reloadData();
        two->tableView->layoutIfNeeded();
    }
    auto bank = cellAt<QVMIconLabelIconCell>(two, {0, 1});
    ASSERT_TRUE(bank);
    EXPECT_EQ(bank->midLabel->text(), "选择银行");
    EXPECT_EQ(bank->accessoryType(), ui::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_EQ(bank->midLabel->gestureRecognizers().size(), 1u);
    const size_t depth = stack->viewControllers().size();
    // Two rounds show that the label still pushes after the bank choice has been popped.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(UIDriver::tap(bank->midLabel));
        runFor(1);
        settle();
        EXPECT_EQ(stack->viewControllers().size(), depth + 1);
        EXPECT_TRUE(topAs<QVMSelectBankCardViewController>());
        stack->popViewControllerAnimated(false);
        settle();
    }
    // The region row's label leads nowhere.
    auto region = cellAt<QVMIconLabelIconCell>(two, {0, 3});
    EXPECT_EQ(region->midLabel->text(), "选择省份和城市");
    ASSERT_TRUE(UIDriver::tap(region->midLabel));
    runFor(1);
    EXPECT_EQ(stack->viewControllers().size(), depth);
}

TEST_F(ParentFormsTest, OnlyTheReservedPhoneRowShowsItsDescriptionButtonAndItMovesNothing) {
    auto one = openStepOne();
    // These are step one's name and ID number rows; neither shows a description button.
    for (int row : {1, 2}) EXPECT_TRUE(cellAt<QVMIconInputCell>(one, {0, row})->descBtn->isHidden());
    stack->popToRootViewControllerAnimated(false);
    settle();
    auto two = openStepTwo();
    auto card = cellAt<QVMIconInputCell>(two, {0, 2});
    auto phone = cellAt<QVMIconInputCell>(two, {0, 4});
    EXPECT_EQ(card->inputField->placeholder(), "填写银行卡号");
    EXPECT_EQ(phone->inputField->placeholder(), "银行预留手机号");
    EXPECT_TRUE(card->descBtn->isHidden());
    EXPECT_FALSE(phone->descBtn->isHidden());
    const size_t depth = stack->viewControllers().size();
    // Tapping the phone row's description button must neither scroll the form nor push a screen.
    ASSERT_TRUE(UIDriver::tap(phone->descBtn));
    runFor(1);
    EXPECT_DOUBLE_EQ(offsetOf(two), 0);
    EXPECT_EQ(stack->viewControllers().size(), depth);
}

TEST_F(ParentFormsTest, TheStepMarksFollowTheStepAndStepThreeShowsTheAddressAsAReadableCode) {
    // The success cell encodes the address stored under this key, so the address must be stored
    // before step three is built.
    fnd::Settings::shared()->setString(QVMParentOpenSuccessCell::kCodeAddressSetting,
                                       "https://www.helantong.example/app/download?from=parents");
    auto one = openStepOne();
    // For each of the three step labels, records whether it has the current-step colour. On step
    // one this gives true, false, false.
    auto colours = [](const std::shared_ptr<QVMFinanceStepCell>& cell) {
        std::vector<bool> current;
        for (const auto& label : {cell->leftLabel, cell->midLabel, cell->rightLabel})
            current.push_back(label->textColor() == ext::colorWithHEX(QVMFinanceStepCell::kCurrentColor));
        return current;
    };
    auto mark = cellAt<QVMFinanceStepCell>(one, {0, 0});
    EXPECT_EQ(colours(mark), (std::vector<bool>{true, false, false}));
    // 7 is past the three steps, so the marks stay as they were.
    mark->choiceStep(7);  // out of range: no change
    EXPECT_EQ(colours(mark), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(mark->backgroundColor(), ui::Color::clearColor());
    stack->popToRootViewControllerAnimated(false);
    settle();

    auto two = openStepTwo();
    EXPECT_EQ(colours(cellAt<QVMFinanceStepCell>(two, {0, 0})), (std::vector<bool>{false, true, false}));
    // Step two goes on with nothing typed.
    next(two, {0, 5});
    auto three = topAs<StepThree>();
    ASSERT_TRUE(three);
    EXPECT_EQ(three->tableView->numberOfSections(), 1);
    EXPECT_EQ(three->tableView->numberOfRowsInSection(0), 2);
    EXPECT_EQ(colours(cellAt<QVMFinanceStepCell>(three, {0, 0})), (std::vector<bool>{false, false, true}));

    auto success = cellAt<QVMParentOpenSuccessCell>(three, {0, 1});
    ASSERT_TRUE(success);
    // The success row is 438 points tall, and its share button has no touch-up action.
    EXPECT_DOUBLE_EQ(success->frame().height(), 438);
    EXPECT_EQ(success->shareButton->actionCount(ui::ControlEventTouchUpInside), 0u);
    auto image = success->dimensionCodeImageView->image();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), ui::Size(129, 129));
    // Grey, sharp modules: no pixel between black and white.
    dev::CaptureFrame frame(image->pixelWidth() + 40, image->pixelHeight() + 40);
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x) {
            const auto c = image->pixelAt(x, y);
            const double level = c.red();
            // Every pixel must be exactly 0 or 1 in red, with green equal to red, so the modules
            // are grey and sharp with no blurred edge. Each pixel becomes 0 or 255 in the frame,
            // and decoding the frame must return the stored address.
            ASSERT_TRUE(level == 0 || level == 1) << x << "," << y;
            EXPECT_EQ(c.red(), c.green());
            frame.row(y + 20)[x + 20] = level == 0 ? 0 : 255;
        }
    EXPECT_EQ(dev::QRCode::decode(frame),
              std::vector<std::string>{"https://www.helantong.example/app/download?from=parents"});
}

TEST_F(ParentFormsTest, ThePhonePageShowsTheLayoutsFieldAndItsButtonDoesNothing) {
    // The phone page has a 35-point section header, a 57-point field row and a 160-point button
    // row. Tapping its button keeps the stack depth the same and raises no message.
    auto page = push(std::make_shared<QVMParentPhoneViewController>());
    settle();
    auto table = page->tableView;
    EXPECT_DOUBLE_EQ(table->rectForHeaderInSection(0).height(), 35);
    auto field = cellAt<QVMIconInputCell>(page, {0, 0});
    ASSERT_TRUE(field);
    EXPECT_EQ(field->inputField->placeholder(), "妈妈的手机号");
    EXPECT_EQ(field->iconImageView->image()->name(), "phone");
    EXPECT_TRUE(field->descBtn->isHidden());
    EXPECT_DOUBLE_EQ(field->frame().height(), 57);
    const size_t depth = stack->viewControllers().size();
    next(page, {0, 1});
    EXPECT_DOUBLE_EQ(cellAt<QVMButtonCell>(page, {0, 1})->frame().height(), 160);
    EXPECT_EQ(stack->viewControllers().size(), depth);
    EXPECT_TRUE(messages(stack).empty());
}

} // namespace
