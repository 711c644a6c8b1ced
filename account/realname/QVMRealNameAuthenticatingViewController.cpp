/*
 * Runs the real-name form. On load, the handler builds the rows, and a data source is bound whose
 * submit-button rows call submit() and whose location-button rows call skip(); a tap anywhere on
 * the view ends editing. submit() reads the two input cells and checks them locally before sending
 * them to the service. The reply reaches identityReply() only while the screen still exists and is
 * in its flow. Otherwise a success is stored quietly through the flow captured at submit time.
 * Each owner callback is run from a local copy.
 */
#include "account/realname/QVMRealNameAuthenticatingViewController.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "account/realname/QVMLocationButtonCell.h"
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"
#include "account/realname/QVMRealNameHandler.h"
#include "account/realname/QVMRealNameInPutCell.h"
#include "core/services/HTObservePointRecoder.h"
#include "core/session/QVMAccountInfo.h"
#include "platform/foundation/Json.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TableView.h"
#include "shell/widgets/QVMButtonCell.h"

FND_REGISTER_CLASS(QVMRealNameAuthenticatingViewController);

namespace {

// Success: a reply object whose "retcode" reads 0 (a missing one reads 0).
bool isSuccess(const nlohmann::json& reply) {
    // Non-objects fail, and a reply without "retcode" passes. For example, {} passes,
    // {"retcode":1001} fails, and a JSON array fails.
    if (!reply.is_object()) return false;
    auto code = reply.find("retcode");
    return code == reply.end() || fnd::jsonToInteger(*code) == 0;
}

// Name and ID number as typed: the user is certified.
void storeIdentity(const std::string& name, const std::string& idNumber) {
    // Writes the values that were sent, not what the fields hold now, into the shared account.
    auto account = QVMAccountInfo::sharedAccount();
    account->setRealName(name);
    account->setIdNumber(idNumber);
}

} // namespace

void QVMRealNameAuthenticatingViewController::viewDidLoad() {
    KKTableViewController::viewDidLoad();
    setTitle(kTitle);
    // The handler must exist before the rows are built, and fromRegister must already be set,
    // because it decides whether row 4 exists.
    handler_ = std::make_shared<QVMRealNameHandler>();
    QVMRealNameAuthenticatingInfoCell::registerWithTableView(*tableView);
    QVMRealNameInPutCell::registerWithTableView(*tableView);
    QVMButtonCell::registerWithTableView(*tableView);
    QVMLocationButtonCell::registerWithTableView(*tableView);
    handler_->authenticatingInfo(fromRegister);

    baseDataSource_ = KKTableViewDataSource::create();
    // The data source and the handler share the same sections, so a later rebuild by the handler
    // changes what the table shows.
    baseDataSource_->setRows(handler_->dataArray);
    // The blocks stored in the data source and in the gesture hold only a weak reference. A strong
    // one would make the screen own objects that keep the screen alive.
    std::weak_ptr<QVMRealNameAuthenticatingViewController> weak =
        std::static_pointer_cast<QVMRealNameAuthenticatingViewController>(self());
    baseDataSource_->attachClassDetailBlock(QVMButtonCell::classInfo(), [weak](auto&&...) {
        if (auto screen = weak.lock()) screen->submit();
    });
    baseDataSource_->attachClassDetailBlock(QVMLocationButtonCell::classInfo(), [weak](auto&&...) {
        if (auto screen = weak.lock()) screen->skip();
    });
    setDataSource(baseDataSource_);

    view()->addGestureRecognizer(ui::TapGestureRecognizer::create([weak](ui::GestureRecognizer&) {
        if (auto screen = weak.lock()) screen->closeKeyBoard();
    }));
}

void QVMRealNameAuthenticatingViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                              const ui::IndexPath& indexPath) {
    // The explanation and the two buttons sit on the grey background.
    if (indexPath.row == 0 || indexPath.row == 3 || indexPath.row == 4) {
        cell.setBackgroundColor(ui::Color::clearColor());
        cell.contentView()->setBackgroundColor(ui::Color::clearColor());
    }
}

std::shared_ptr<QVMRealNameInPutCell> QVMRealNameAuthenticatingViewController::inputCell(int row) const {
    if (!tableView) return nullptr;
    // Gives null when there is no table, when the table returns no cell for the row, or when the
    // row's cell is not an input cell.
    return std::dynamic_pointer_cast<QVMRealNameInPutCell>(tableView->cellForRowAtIndexPath({0, row}));
}

void QVMRealNameAuthenticatingViewController::closeKeyBoard() {
    // A missing cell is skipped, so a partly built table does no harm.
    for (int row : {kNameRow, kIdNumberRow})
        if (auto cell = inputCell(row)) cell->resignKeyBoard();
}

void QVMRealNameAuthenticatingViewController::submit() {
    auto nameCell = inputCell(kNameRow);
    auto idCell = inputCell(kIdNumberRow);
    // A missing cell reads as an empty string, so submitting without the name cell stops at the
    // first message.
    const std::string name = nameCell ? nameCell->inputTextField()->text() : std::string();
    const std::string idNumber = idCell ? idCell->inputTextField()->text() : std::string();
    // The checks run in this order: name, then ID number, then the ID format. Only the first
    // failure is shown.
    if (name.empty()) {
        showHudWithText("请填写真实姓名");
        return;
    }
    if (idNumber.empty()) {
        showHudWithText("请填写身份证号码");
        return;
    }
    if (!ext::isIdCardNumberCorrect(idNumber)) {
        showHudWithText("请填写正确的身份证号码");
        return;
    }
    std::weak_ptr<QVMRealNameAuthenticatingViewController> weak =
        std::static_pointer_cast<QVMRealNameAuthenticatingViewController>(self());
    // name and idNumber are captured by value, so a success stores exactly what was sent, even if
    // the fields were edited while waiting.
    QVMRealNameHandler::autonymWith(name, idNumber,
                                    [weak, flow = flow(), name, idNumber](const nlohmann::json& reply,
                                                                          const std::optional<fnd::Error>& error) {
                                        auto screen = weak.lock();
                                        if (screen && screen->isInFlow()) {
                                            screen->identityReply(name, idNumber, reply, error);
                                            return;
                                        }
                                        // The form has left: the certification the service
                                        // made still applies; its callbacks ran on leaving.
                                        if (error || !isSuccess(reply)) return;
                                        flow.showHudWithText("实名认证成功");
                                        storeIdentity(name, idNumber);
                                    });
    // Recorded only after local validation passes and the request has gone out. Rejected input
    // returns earlier and is never counted.
    HTObservePointRecoder::recorderStatusWithKey(kSubmitEvent);
}

void QVMRealNameAuthenticatingViewController::identityReply(const std::string& name, const std::string& idNumber,
                                                            const nlohmann::json& reply,
                                                            const std::optional<fnd::Error>& error) {
    // On an error, only a reply object carrying "msg" produces a message. Any other error shows
    // nothing.
    if (error) {
        if (reply.is_object() && reply.contains("msg")) showHudWithValue(reply["msg"]);
        return;
    }
    if (!isSuccess(reply)) {
        showHudWithText("实名认证失败");
        return;
    }
    // Success stores the identity and runs the success callback, but the form stays open. Closing
    // it is up to that callback.
    showHudWithText("实名认证成功");
    storeIdentity(name, idNumber);
    if (certSuccessBlock) {
        auto success = certSuccessBlock; // the callback may clear itself
        success();
    }
}

void QVMRealNameAuthenticatingViewController::skip() {
    HTObservePointRecoder::recorderStatusWithKey(kSkipEvent);
    if (skipBtnClickBlock) {
        // Runs a copy for the same reason as the other callbacks. The skip event is recorded even
        // when no block is set.
        auto skipBlock = skipBtnClickBlock;
        skipBlock();
    }
}

void QVMRealNameAuthenticatingViewController::leftButtonClick() {
    // Without a cancel block the usual back navigation runs. With one, the block replaces it
    // entirely.
    if (!cancelCertBlock) {
        KKTableViewController::leftButtonClick();
        return;
    }
    auto cancel = cancelCertBlock; // the callback may clear itself
    cancel();
}
