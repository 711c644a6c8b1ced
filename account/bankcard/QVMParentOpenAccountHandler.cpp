/*
 * Builds the bank-card requests as JSON parameter objects sent through the shared network client,
 * and turns their replies into model arrays by finding the array with arrayAt. As an instance, it
 * fills dataArray with the row descriptors of the parents' account forms. Rows come from row and
 * inputRow, which wrap account::formRow with the cell class's class info and height; inputRow also
 * attaches an InputDetailModel. Each builder empties dataArray first, so only the sections of the
 * last builder called remain.
 */
#include "account/bankcard/QVMParentOpenAccountHandler.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSMutableDictionary/NSMutableDictionary+Extern.h"
#include "account/bankcard/QVMBankModel.h"
#include "account/bankcard/QVMCardInputModel.h"
#include "account/bankcard/QVMProvinceModel.h"
#include "account/common/QVMAccountForms.h"
#include "core/models/InputDetailModel.h"
#include "core/network/QVMConfig.h"
#include "platform/foundation/Json.h"
#include "products/parents/QVMFinanceStepCell.h"
#include "products/parents/QVMIconInputCell.h"
#include "products/parents/QVMIconInputPasswordCell.h"
#include "products/parents/QVMIconLabelIconCell.h"
#include "products/parents/QVMParentOpenSuccessCell.h"
#include "shell/base/QVMScreenClasses.h"
#include "shell/widgets/QVMButtonCell.h"

using nlohmann::json;

namespace {

// A row of the cell class, at the height the class gives.
template <class Cell>
BaseViewModelPtr row(const fnd::ClassInfo& screenClass) {
    // The height comes from the cell class's static cellHeight, so every Cell used here must
    // provide both classInfo() and cellHeight().
    return account::formRow(screenClass, Cell::classInfo(), Cell::cellHeight());
}

// The row's baseModel carries the icon name, the input content and the right-side flag. showRight
// defaults to false; in step two only the reserved-phone row passes true.
template <class Cell>
BaseViewModelPtr inputRow(const fnd::ClassInfo& screenClass, const char* icon, const char* content,
                          bool showRight = false) {
    auto r = row<Cell>(screenClass);
    auto model = std::make_shared<InputDetailModel>();
    model->iconName = icon;
    model->inputContent = content;
    model->showRight = showRight;
    r->baseModel = model;
    return r;
}

BaseViewModelPtr parentButtonRow(const fnd::ClassInfo& screenClass) {
    // Button rows use parentPhoneCellHeight rather than cellHeight, so row<QVMButtonCell> would
    // give them a different height.
    return account::formRow(screenClass, QVMButtonCell::classInfo(), QVMButtonCell::parentPhoneCellHeight());
}

// The array at "data" → key, or at "data" itself; null when there is none.
const json& arrayAt(const json& reply, const char* key) {
    // A function-local static lets the function return a reference that outlives the call; a
    // default-constructed json is null.
    static const json none;
    // With a key, the search starts inside the reply's "data" object; with nullptr, the reply
    // itself is searched. For example, arrayAt(reply, "list") reads "data" → "list", and
    // arrayAt(reply, nullptr) reads "data".
    const json* data = key ? fnd::jsonObject(reply, "data") : &reply;
    // A null pointer from either lookup falls through to the shared null value.
    const json* array = data ? fnd::jsonArray(*data, key ? key : "data") : nullptr;
    return array ? *array : none;
}

void putCard(json& params, const QVMCardInputModel& model) {
    // "channelid" is set only when both the bank model and its channelid are present; otherwise
    // the parameters lack the key.
    if (model.bankModel && model.bankModel->channelid) ext::setMutableValue(params, *model.bankModel->channelid, "channelid");
    ext::setMutableValue(params, model.cardNumber, "depositaccount");
    ext::setMutableValue(params, model.phone, "mobileno");
}

} // namespace

QVMParentOpenAccountHandler::QVMParentOpenAccountHandler() : dataArray(std::make_shared<KKSections>()) {}

void QVMParentOpenAccountHandler::getMyBankList(QVMResponseBlock block) {
    json params = json::object();
    ext::setMutableValue(params, 1, "all");
    sharedClient()->POST(QVMConfig::apiURL(kMyBankListPath), params, std::move(block));
}

void QVMParentOpenAccountHandler::getBankLogoAndBg(QVMResponseBlock block) {
    // This is the one GET here; it sends no parameters and uses the static base URL instead of the
    // API base.
    sharedClient()->GET(QVMConfig::staticURL(kBankConfigPath), nullptr, std::move(block));
}

void QVMParentOpenAccountHandler::getBankList(QVMResponseBlock block) {
    // It sends no parameters, so the reply does not depend on any bank or card.
    sharedClient()->POST(QVMConfig::apiURL(kBankListPath), nullptr, std::move(block));
}

void QVMParentOpenAccountHandler::getBankRegionListWith(const std::shared_ptr<QVMBankModel>& bank,
                                                        QVMResponseBlock block) {
    json params = json::object();
    // With no bank, or a bank without a channelid, an empty object is posted.
    if (bank && bank->channelid) ext::setMutableValue(params, *bank->channelid, "channelid");
    sharedClient()->POST(QVMConfig::apiURL(kRegionListPath), params, std::move(block));
}

void QVMParentOpenAccountHandler::getBankCardOwnerShip(const Text& cardNumber, QVMResponseBlock block) {
    json params = json::object();
    ext::setMutableValue(params, cardNumber, "depositaccount");
    sharedClient()->POST(QVMConfig::apiURL(kOwnershipPath), params, std::move(block));
}

void QVMParentOpenAccountHandler::sendVerification(const QVMCardInputModel& model, QVMResponseBlock block) {
    json params = json::object();
    putCard(params, model);
    sharedClient()->POST(QVMConfig::apiURL(kSendVerificationPath), params, std::move(block));
}

void QVMParentOpenAccountHandler::addBankCardWithBankModel(const QVMCardInputModel& model, const Text& verifyCode,
                                                           QVMResponseBlock block) {
    json params = json::object();
    putCard(params, model);
    ext::setMutableValue(params, verifyCode, "validcode");
    ext::setMutableValue(params, model.deposityCity, "depositcity");
    ext::setMutableValue(params, kCCCode, "cccode");
    // This is the only request routed through postWithFormToken, which receives the domain and
    // code to report when no token is available. The parameters hold the putCard fields plus the
    // code, the city and "cccode".
    postWithFormToken(kAddBankPath, std::move(params), kBindErrorDomain, kBindErrorCode, std::move(block));
}

std::vector<std::shared_ptr<QVMBankModel>> QVMParentOpenAccountHandler::bankModels(const json& reply, const char* key) {
    // Callers pass "quick" for the bank list, which reads "data" → "quick".
    return QVMBankModel::arrayFromJSON(arrayAt(reply, key));
}

QVMBankLogoBgList QVMParentOpenAccountHandler::logoEntries(const json& reply) {
    // With nullptr as the key, "data" itself must be the array of logo entries.
    return QVMBankLogoBgModel::arrayFromJSON(arrayAt(reply, nullptr));
}

std::vector<std::shared_ptr<QVMProvinceModel>> QVMParentOpenAccountHandler::provinces(const json& reply) {
    // Provinces are read from "data" → "list".
    return QVMProvinceModel::arrayFromJSON(arrayAt(reply, "list"));
}

void QVMParentOpenAccountHandler::getParentPhoneInfo() {
    const auto& screenClass = screen::QVMParentPhoneViewController();
    // Clearing first keeps sections from piling up when builders run one after another on the same
    // handler.
    dataArray->clear();
    // This gives one section: a phone input row with no model, then the button row.
    dataArray->push_back({row<QVMIconInputCell>(screenClass), parentButtonRow(screenClass)});
}

void QVMParentOpenAccountHandler::getParentOpenStepOneInfo() {
    const auto& screenClass = screen::QVMParentAccountStepOneViewController();
    dataArray->clear();
    // Step one has two sections: the step row with the name and ID inputs, then the password input
    // with the button.
    dataArray->push_back({
        row<QVMFinanceStepCell>(screenClass),
        inputRow<QVMIconInputCell>(screenClass, "name", "妈妈的姓名"),
        inputRow<QVMIconInputCell>(screenClass, "code", "妈妈的身份证号"),
    });
    dataArray->push_back({
        inputRow<QVMIconInputPasswordCell>(screenClass, "code", "为妈妈设置一个交易密码"),
        parentButtonRow(screenClass),
    });
}

void QVMParentOpenAccountHandler::getParentOpenStepTwoInfo() {
    const auto& screenClass = screen::QVMParentAccountStepTwoViewController();
    dataArray->clear();
    // Step two has a single section of six rows. The bank and region rows use
    // QVMIconLabelIconCell, and the card-number and phone rows use QVMIconInputCell.
    dataArray->push_back({
        row<QVMFinanceStepCell>(screenClass),
        inputRow<QVMIconLabelIconCell>(screenClass, "code", "选择银行"),
        inputRow<QVMIconInputCell>(screenClass, "code", "填写银行卡号", false),
        inputRow<QVMIconLabelIconCell>(screenClass, "code", "选择省份和城市"),
        inputRow<QVMIconInputCell>(screenClass, "code", "银行预留手机号", true),
        parentButtonRow(screenClass),
    });
}

void QVMParentOpenAccountHandler::getParentOpenStepThreeInfo() {
    const auto& screenClass = screen::QVMParentAccountStepThreeViewController();
    dataArray->clear();
    // Step three has only the step row and the success row, with no button row.
    dataArray->push_back({row<QVMFinanceStepCell>(screenClass), row<QVMParentOpenSuccessCell>(screenClass)});
}
