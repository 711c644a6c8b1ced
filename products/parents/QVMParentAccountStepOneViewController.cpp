/*
 * Step one of a parent's account form. viewDidLoad registers the cells, fills the table from the
 * handler's step-one rows and attaches per-cell-class blocks in cellAction. Only then does it set
 * the data source and add a tap that ends editing. The blocks either scroll the table to a fixed
 * offset for the field being edited, or run nextStep for the button. nextStep reads the fields
 * from the cells now on screen, checks them in order and pushes step two only when all three
 * checks pass.
 */
#include "products/parents/QVMParentAccountStepOneViewController.h"

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/bankcard/QVMParentOpenAccountHandler.h"
#include "account/common/QVMAccountForms.h"
#include "platform/foundation/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "products/parents/QVMFinanceStepCell.h"
#include "products/parents/QVMIconInputCell.h"
#include "products/parents/QVMIconInputPasswordCell.h"
#include "products/parents/QVMParentAccountStepTwoViewController.h"
#include "products/parents/QVMParentFormLayout.h"
#include "shell/widgets/QVMButtonCell.h"

FND_REGISTER_CLASS(QVMParentAccountStepOneViewController);

namespace {

// These fixed paths must match the rows the handler builds: name and ID in section 0 at rows 1 and
// 2, and the password at section 1 row 0. Any other layout makes the lookups return no cell or the
// wrong kind.
const ui::IndexPath kNamePath{0, QVMParentAccountStepOneViewController::kNameRow};
const ui::IndexPath kIdNumberPath{0, QVMParentAccountStepOneViewController::kIdNumberRow};
const ui::IndexPath kPasswordPath{1, 0};

template <class Cell>
std::shared_ptr<Cell> shownCell(const std::shared_ptr<ui::TableView>& table, const ui::IndexPath& path) {
    // dynamic_pointer_cast gives null for a cell of another class, so callers only need a null
    // test.
    return table ? std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath(path)) : nullptr;
}

} // namespace

void QVMParentAccountStepOneViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    registerCell();
    handler = std::make_shared<QVMParentOpenAccountHandler>();
    handler->getParentOpenStepOneInfo();
    originDataSource->setRows(handler->dataArray);
    // The blocks are attached before setDataSource, so they are in place when the table first uses
    // the data source.
    cellAction();
    setDataSource(originDataSource);
    // Tapping the page calls closeResignerKeyBoard, which drops the keyboard and scrolls back to
    // the top.
    parents::addEndEditingTap(*this, &QVMParentAccountStepOneViewController::closeResignerKeyBoard);
}

void QVMParentAccountStepOneViewController::registerCell() {
    account::registerCells<QVMFinanceStepCell, QVMIconInputCell, QVMIconInputPasswordCell, QVMButtonCell>(*tableView);
}

void QVMParentAccountStepOneViewController::cellAction() {
    std::weak_ptr<QVMParentAccountStepOneViewController> weak =
        std::static_pointer_cast<QVMParentAccountStepOneViewController>(self());
    originDataSource->attachClassDetailBlock(QVMButtonCell::classInfo(), [weak](auto&&...) {
        if (auto s = weak.lock()) s->nextStep();
    });
    originDataSource->attachClassDetailBlock(
        QVMIconInputCell::classInfo(),
        [weak](const std::any&, const std::any&, const std::optional<ui::IndexPath>& indexPath) {
            auto s = weak.lock();
            // A call without a row moves nothing.
            if (!s || !indexPath) return;
            // Worked example: editing the ID row (row 2) scrolls to 140; any row other than 1 or 2
            // leaves the table where it is.
            if (indexPath->row == kNameRow) s->animationWithScollHeight(kNameOffset);
            else if (indexPath->row == kIdNumberRow) s->animationWithScollHeight(kIdNumberOffset);
        });
    originDataSource->attachClassDetailBlock(QVMIconInputPasswordCell::classInfo(), [weak](auto&&...) {
        if (auto s = weak.lock()) s->animationWithScollHeight(kPasswordOffset);
    });
}

void QVMParentAccountStepOneViewController::nextStep() {
    // A row that is not on screen has no cell: its field counts as empty.
    auto nameCell = shownCell<QVMIconInputCell>(tableView, kNamePath);
    auto idCell = shownCell<QVMIconInputCell>(tableView, kIdNumberPath);
    auto passwordCell = shownCell<QVMIconInputPasswordCell>(tableView, kPasswordPath);
    const std::string name = nameCell ? nameCell->inputField->text() : std::string();
    const std::string idNumber = idCell ? idCell->inputField->text() : std::string();
    // The checks run in order (name, ID, password); the first failure shows its message and stops,
    // so only one message appears at a time.
    if (name.empty()) {
        showHudWithText("请填写名字");
        return;
    }
    if (!ext::isIdCardNumberCorrect(idNumber)) {
        showHudWithText("请输入正确的身份证号码");
        return;
    }
    // Counted in characters as the platform counts them; the text is read, never kept.
    const size_t passwordLength = passwordCell ? fnd::text::utf16Length(passwordCell->passwordInputField->text()) : 0;
    // Worked example: a 5-character password fails and a 6-character one passes, because the
    // minimum itself is allowed.
    if (passwordLength < kMinPasswordLength) {
        showHudWithText("请输入6位以上的交易密码");
        return;
    }
    if (auto nav = navigationController())
        nav->pushViewController(std::make_shared<QVMParentAccountStepTwoViewController>(), true);
}

void QVMParentAccountStepOneViewController::animationWithScollHeight(double height) {
    parents::scrollTableTo(*tableView, height);
}

void QVMParentAccountStepOneViewController::closeResignerKeyBoard() {
    if (auto cell = shownCell<QVMIconInputCell>(tableView, kNamePath)) cell->resignKeyBoard();
    if (auto cell = shownCell<QVMIconInputCell>(tableView, kIdNumberPath)) cell->resignKeyBoard();
    if (auto cell = shownCell<QVMIconInputPasswordCell>(tableView, kPasswordPath)) cell->resignKeyBoard();
    // Scrolling back to 0 undoes the offsets the fields set while editing.
    parents::scrollTableTo(*tableView, 0);
}

// Only section 0 row 0 and section 1 row 1 lose their background; every other row keeps its own.
void QVMParentAccountStepOneViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                            const ui::IndexPath& indexPath) {
    // The step marks and the button lie on the page's grey.
    if (indexPath == ui::IndexPath{0, 0} || indexPath == ui::IndexPath{1, 1}) account::clearRowBackground(cell);
}
