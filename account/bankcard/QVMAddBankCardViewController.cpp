/*
 * Runs the add-card form as a table of five rows, plus a sixth when the bank's channel has an
 * agreement. viewWillAppear fetches the bank's regions for the picker. Editing the card number
 * scrolls the table; once the number has 15 or more UTF-16 units, it looks up the card's region,
 * and lookups_ lets only the latest reply fill the region row. Rows 1 to 3 are fetched from the
 * table on first use and kept. "Next" checks the number, region and phone, then pushes the phone
 * verification with a QVMCardInputModel. Every callback captures a weak pointer, so a closed
 * screen ignores late replies and taps.
 */
#include "account/bankcard/QVMAddBankCardViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/bankcard/QVMBankModel.h"
#include "account/bankcard/QVMCardInfoCell.h"
#include "account/bankcard/QVMCardInputModel.h"
#include "account/bankcard/QVMOpenAccountBankCell.h"
#include "account/bankcard/QVMParentOpenAccountHandler.h"
#include "account/bankcard/QVMParentVerifyPhoneViewController.h"
#include "account/bankcard/QVMProvinceModel.h"
#include "account/common/QVMAccountForms.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "core/models/InputDetailModel.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Text.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableViewCell.h"
#include "shell/widgets/QVMAlertController.h"
#include "shell/widgets/QVMButtonCell.h"
#include "shell/widgets/QVMIconTextInfoCell.h"
#include "shell/widgets/QVMLabelInputIconCell.h"

FND_REGISTER_CLASS(QVMAddBankCardViewController);

namespace {

struct Agreement {
    long long channel;
    const char* path;
};
// Maps each channel to its agreement page; a channel not listed gets no agreement row.
constexpr Agreement kAgreements[] = {
    {9012, "/m/bank/xy/cmb.do"},
    {9013, "/m/bank/xy/spdb.do"},
    {9018, "/m/bank/xy/hxb.do"},
};

// Appended to a province's name to key its list of city values.
constexpr const char* kValueSuffix = "value";

} // namespace

void QVMAddBankCardViewController::viewDidLoad() {
    QVMBaseTableViewController::viewDidLoad();
    setTitle(kTitle);
    registerCell();
    auto me = strongSelf();
    std::weak_ptr<QVMAddBankCardViewController> weak = me;
    auto tap = ui::TapGestureRecognizer::create();
    // Tapping the background closes the keyboard; shouldReceiveTouch, as the delegate, lets taps
    // on rows through.
    tap->addTarget(me, "closeKeyBoard", [weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->closeKeyBoard();
    });
    tap->setDelegate(std::static_pointer_cast<ui::GestureRecognizerDelegate>(me));
    view()->addGestureRecognizer(tap);
}

void QVMAddBankCardViewController::registerCell() {
    account::registerCells<QVMCardInfoCell, QVMOpenAccountBankCell, QVMRealNameInPutCell, QVMButtonCell,
                           QVMLabelInputIconCell, QVMIconTextInfoCell>(*tableView);
}

void QVMAddBankCardViewController::viewWillAppear(bool animated) {
    QVMBaseTableViewController::viewWillAppear(animated);
    // The regions are fetched on every appearance, and each reply replaces both list and arr.
    requestNet();
}

void QVMAddBankCardViewController::requestNet() {
    std::weak_ptr<QVMAddBankCardViewController> weak = strongSelf();
    QVMParentOpenAccountHandler::getBankRegionListWith(
        bankModel, [weak](const nlohmann::json& reply, const std::optional<fnd::Error>&) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->list = QVMParentOpenAccountHandler::provinces(reply);
            screen->arr = parseList(screen->list);
        });
}

QVMCityPickerView::ProvinceList QVMAddBankCardViewController::parseList(
    const std::vector<std::shared_ptr<QVMProvinceModel>>& provinces) {
    QVMCityPickerView::ProvinceList out;
    for (const auto& province : provinces) {
        if (!province) continue;
        std::vector<std::string> names, values;
        for (const auto& city : province->children) {
            if (!city) continue;
            names.push_back(city->text);
            values.push_back(city->value);
        }
        // Each province gives two columns. For example, province "P" with cities A (value a) and B
        // (value b) yields {"P", [A, B]} and {"Pvalue", [a, b]}; null provinces and cities are
        // skipped.
        out.push_back({{province->text, names}, {province->text + kValueSuffix, values}});
    }
    return out;
}

bool QVMAddBankCardViewController::whetherShowAgreement() const { return !agreementPath().empty(); }

std::string QVMAddBankCardViewController::agreementPath() const {
    // Without a bank model the channel is 0, which matches no entry, so the path is empty.
    const long long channel = bankModel ? bankModel->channelInteger() : 0;
    for (const auto& agreement : kAgreements)
        if (agreement.channel == channel) return agreement.path;
    return {};
}

template <class Cell>
std::shared_ptr<Cell> QVMAddBankCardViewController::keptCell(std::shared_ptr<Cell>& kept, int row) {
    // Only section 0 is used. A miss (no cell, or a cell of another type) is not kept, so the next
    // call asks the table again.
    if (!kept && tableView) kept = std::dynamic_pointer_cast<Cell>(tableView->cellForRowAtIndexPath({0, row}));
    return kept;
}

std::shared_ptr<QVMRealNameInPutCell> QVMAddBankCardViewController::cardCell() { return keptCell(cardCell_, kCardRow); }

std::shared_ptr<QVMOpenAccountBankCell> QVMAddBankCardViewController::openAccountBankCell() {
    return keptCell(openAccountBankCell_, kRegionRow);
}

std::shared_ptr<QVMLabelInputIconCell> QVMAddBankCardViewController::phoneCell() {
    return keptCell(phoneCell_, kPhoneRow);
}

void QVMAddBankCardViewController::closeKeyBoard() {
    if (auto card = cardCell()) card->resignKeyBoard();
    if (auto phone = phoneCell()) phone->resignKeyBoard();
    // Scrolls back to offset 0 after both fields resign.
    animationWithScollHeight(0);
}

void QVMAddBankCardViewController::animationWithScollHeight(double height) {
    auto table = tableView;
    if (!table) return;
    // The block holds the table, and only y changes.
    ui::View::animateWithDuration(kScrollDuration, [table, height] {
        table->setContentOffset({table->contentOffset().x, height});
    });
}

void QVMAddBankCardViewController::provincePickerView() {
    std::weak_ptr<QVMAddBankCardViewController> weak = strongSelf();
    // The picker has two columns built from arr; the picked value, or "" when there is none, is
    // written to the region row.
    auto picker = QVMCityPickerView::initWithNumOfList(
        2, arr, [weak](const std::optional<std::string>&, const std::optional<std::string>& value) {
            auto screen = weak.lock();
            if (!screen) return;
            if (auto region = screen->openAccountBankCell()) region->configWithRegion(value.value_or(""));
        });
    picker->showInView(view());
}

void QVMAddBankCardViewController::cardNumberChanged(bool began) {
    // When editing begins, the card row is scrolled up and no lookup is made.
    if (began) {
        animationWithScollHeight(kCardNumberScroll);
        return;
    }
    auto card = cardCell();
    const std::string number = card ? card->inputTextField()->text() : std::string();
    // Below 15 UTF-16 units there is no lookup: 14 digits do nothing, and the 15th starts one.
    if (fnd::text::utf16Length(number) < kLookupLength) return;
    // The ticket is issued before sending, so every later keystroke makes it stale.
    const auto ticket = lookups_.issue();
    std::weak_ptr<QVMAddBankCardViewController> weak = strongSelf();
    QVMParentOpenAccountHandler::getBankCardOwnerShip(
        number, QVMHandler::replyObjectRequired([weak, ticket](const nlohmann::json& reply,
                                                               const std::optional<fnd::Error>& error) {
            auto screen = weak.lock();
            // A lookup overtaken by a later keystroke says nothing.
            if (!screen || error || !ticket.isLatest()) return;
            // A reply without a region name empties the row, as the service knew none.
            const nlohmann::json* data = fnd::jsonObject(reply, "data");
            const auto name = data ? fnd::jsonToString(data->value("regionname", nlohmann::json())) : std::nullopt;
            if (auto region = screen->openAccountBankCell()) region->configWithRegion(name.value_or(""));
        }));
}

// The checks run in order (number, region, phone); the first failure shows its message and stops.
void QVMAddBankCardViewController::nextButtonClick() {
    auto region = openAccountBankCell();
    auto card = cardCell();
    auto phone = phoneCell();
    const std::string regionText = region ? region->provinceLabel()->text() : std::string();
    const std::string number = card ? card->inputTextField()->text() : std::string();
    const std::string phoneNumber = phone ? phone->centerInputField()->text() : std::string();
    // Uses the same 15-unit floor as the lookup.
    if (fnd::text::utf16Length(number) < kLookupLength) {
        showHudWithText("请填写银行卡");
        return;
    }
    // A blank row (a lookup that knew no region or answered blanks, a picker
    // without provinces) is no region either: a card is never bound without its city.
    if (fnd::text::trim(regionText).empty() || regionText == QVMOpenAccountBankCell::kPlaceholder) {
        showHudWithText("请选择省份和城市");
        return;
    }
    if (!ext::isValidateTelPhoneNum(phoneNumber)) {
        showHudWithText("请填写正确的手机号");
        return;
    }
    auto model = std::make_shared<QVMCardInputModel>();
    model->bankModel = bankModel;
    // The region is passed on as the row's text.
    model->deposityCity = regionText;
    model->cardNumber = number;
    model->phone = phoneNumber;
    auto verify = std::make_shared<QVMParentVerifyPhoneViewController>();
    verify->model = model;
    // Without a navigation controller, nothing is pushed.
    if (auto nav = navigationController()) nav->pushViewController(verify, true);
}

void QVMAddBankCardViewController::showPhoneInfo() {
    auto alert = QVMAlertController::alertWithTitle(
        "手机号说明", "银行预留的手机号是办理银行卡所填写的手机号码。没有预留、手机号忘记或停用，请联系银行客服更新处理",
        "确定", [] {});
    // The alert's only action has an empty block.
    presentViewController(alert, true);
}

void QVMAddBankCardViewController::openAgreement() {
    fnd::logf("点击进入服务协议");
    const std::string path = agreementPath();
    // An empty path opens nothing.
    if (!path.empty()) pushToH5(path);
}

int QVMAddBankCardViewController::numberOfRowsInSection(ui::TableView&, int) {
    // kAgreementRow is 5, so there are five rows without an agreement and six with one.
    return whetherShowAgreement() ? kAgreementRow + 1 : kAgreementRow;
}

std::shared_ptr<ui::TableViewCell> QVMAddBankCardViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                                       const ui::IndexPath& indexPath) {
    std::weak_ptr<QVMAddBankCardViewController> weak = strongSelf();
    // Turns a member function into a block that calls it only while the screen is still alive.
    auto on = [weak](void (QVMAddBankCardViewController::*action)()) {
        return [weak, action] {
            if (auto screen = weak.lock()) ((*screen).*action)();
        };
    };
    switch (indexPath.row) {
    case kBankRow: {
        auto cell = QVMCardInfoCell::cellForRowAtIndexPath(indexPath, table);
        cell->boleanClick = 1;
        if (bankModel) cell->configWithModel(*bankModel, bankLogoBgList);
        return cell;
    }
    case kCardRow: {
        auto cell = QVMRealNameInPutCell::cellForRowAtIndexPath(indexPath, table);
        InputDetailModel texts;
        texts.iconName = "卡号";
        texts.inputContent = "填写银行卡号";
        cell->configWithModel(texts);
        cell->inputTextField()->setKeyboardType(ui::KeyboardType::NumberPad);
        // cardNumberChanged receives true when editing begins and false otherwise.
        cell->fieldBeginResignerBlock = [weak](bool began) {
            if (auto screen = weak.lock()) screen->cardNumberChanged(began);
        };
        return cell;
    }
    case kRegionRow: return QVMOpenAccountBankCell::cellForRowAtIndexPath(indexPath, table);
    case kPhoneRow: {
        auto cell = QVMLabelInputIconCell::cellForRowAtIndexPath(indexPath, table);
        // Editing the phone scrolls further, to 120.
        cell->fieldBeginResignerBlock = [weak] {
            if (auto screen = weak.lock()) screen->animationWithScollHeight(kPhoneScroll);
        };
        cell->rightButtonClickBlock = on(&QVMAddBankCardViewController::showPhoneInfo);
        return cell;
    }
    case kButtonRow: {
        auto cell = QVMButtonCell::cellForRowAtIndexPath(indexPath, table);
        cell->configWith();
        cell->buttonClickBlock = [weak] {
            auto screen = weak.lock();
            if (!screen) return;
            // The keyboard is closed and the table scrolled back before the checks run.
            screen->closeKeyBoard();
            screen->nextButtonClick();
        };
        return cell;
    }
    // Row 5 is only asked for when numberOfRowsInSection counts the agreement.
    default: {
        auto cell = QVMIconTextInfoCell::cellForRowAtIndexPath(indexPath, table);
        cell->configAddBankInfo();
        cell->clickBlock = on(&QVMAddBankCardViewController::openAgreement);
        return cell;
    }
    }
}

std::optional<double> QVMAddBankCardViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                           const ui::IndexPath& indexPath) {
    // Uses the same row mapping as cellForRowAtIndexPath, so each row's height follows its cell
    // type.
    switch (indexPath.row) {
    case kBankRow: return QVMCardInfoCell::cellHeight();
    case kCardRow: return QVMRealNameInPutCell::cellHeight();
    case kRegionRow: return QVMOpenAccountBankCell::cellHeight();
    case kPhoneRow: return QVMLabelInputIconCell::cellHeight();
    case kButtonRow: return QVMButtonCell::cellHeight();
    default: return QVMIconTextInfoCell::cellHeight();
    }
}

std::optional<double> QVMAddBankCardViewController::heightForHeaderInSection(ui::TableView&, int) {
    return kHeaderHeight;
}

void QVMAddBankCardViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                  const ui::IndexPath& indexPath) {
    // Rows 4 and 5, the button and the agreement, get no row background.
    if (indexPath.row >= kButtonRow) account::clearRowBackground(cell);
}

void QVMAddBankCardViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& indexPath) {
    QVMBaseTableViewController::didSelectRowAtIndexPath(table, indexPath);
    // The bank row only closes the keyboard; the region row also opens the picker.
    if (indexPath.row == kBankRow) {
        closeKeyBoard();
    } else if (indexPath.row == kRegionRow) {
        closeKeyBoard();
        provincePickerView();
    }
}

// Returns false only for a touch whose view is a cell's content view, so that touch selects the
// row instead of closing the keyboard.
bool QVMAddBankCardViewController::shouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch) {
    auto touched = touch.view();
    auto cell = touched ? std::dynamic_pointer_cast<ui::TableViewCell>(touched->superview()) : nullptr;
    return !(cell && cell->contentView() == touched);
}
