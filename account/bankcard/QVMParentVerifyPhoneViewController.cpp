/*
 * Shows a fixed table of three rows: the reserved phone, the SMS-code input and the bind button.
 * The first time the code row is handed out, its cell is configured once; the row's button calls
 * sendVerifyButtonClick to request another code. The button row calls addBankCard, which reads the
 * typed code from the visible code cell and posts the binding. The reply goes to bindReply while
 * the screen is still in its flow, or is finished on the captured flow otherwise. Every callback
 * holds the screen only weakly, so a closed screen is not kept alive by pending requests or cells.
 */
#include "account/bankcard/QVMParentVerifyPhoneViewController.h"

#include <nlohmann/json.hpp>

#include "account/bankcard/QVMAddBankCardFailViewController.h"
#include "account/bankcard/QVMCardInputModel.h"
#include "account/bankcard/QVMParentOpenAccountHandler.h"
#include "account/common/QVMAccountForms.h"
#include "account/realname/QVMRealNameAuthenticatingInfoCell.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "shell/widgets/QVMButtonCell.h"
#include "shell/widgets/QVMVerificationCell.h"

FND_REGISTER_CLASS(QVMParentVerifyPhoneViewController);

void QVMParentVerifyPhoneViewController::viewDidLoad() {
    QVMBaseTableViewController::viewDidLoad();
    setTitle(kTitle);
    // All three cell classes are registered before any cellForRowAtIndexPath call dequeues them.
    account::registerCells<QVMVerificationCell, QVMRealNameAuthenticatingInfoCell, QVMButtonCell>(*tableView);
    tableView->setScrollEnabled(false);
}

std::shared_ptr<ui::TableViewCell> QVMParentVerifyPhoneViewController::cellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath& indexPath) {
    auto weak = weakScreen();
    switch (indexPath.row) {
    case kInfoRow: {
        auto cell = QVMRealNameAuthenticatingInfoCell::cellForRowAtIndexPath(indexPath, table);
        // Without a model, the info cell is configured with nullopt.
        cell->configWithDictionary(model ? model->phone : std::nullopt);
        return cell;
    }
    case kCodeRow: {
        auto cell = QVMVerificationCell::cellForRowAtIndexPath(indexPath, table);
        // The block captures the screen weakly, so the cell's block does not keep the screen
        // alive.
        cell->setSendVerifyButtonBlock([weak] {
            if (auto screen = weak.lock()) screen->sendVerifyButtonClick();
        });
        // Showing the row sends the code once per screen; a reload hands the
        // row out again without sending, later codes come from its button.
        if (!sentOnDisplay_) {
            sentOnDisplay_ = true;
            cell->config();
        }
        return cell;
    }
    default: {
        // The default case serves kButtonRow and any other row index.
        auto cell = QVMButtonCell::cellForRowAtIndexPath(indexPath, table);
        cell->buttonClickBlock = [weak] {
            if (auto screen = weak.lock()) screen->addBankCard();
        };
        return cell;
    }
    }
}

std::optional<double> QVMParentVerifyPhoneViewController::heightForRowAtIndexPath(ui::TableView&,
                                                                                 const ui::IndexPath& indexPath) {
    switch (indexPath.row) {
    // The info row uses the two-line height of its cell class.
    case kInfoRow: return QVMRealNameAuthenticatingInfoCell::twoLineHeight();
    case kCodeRow: return QVMVerificationCell::cellHeight();
    default: return QVMButtonCell::cellHeight();
    }
}

void QVMParentVerifyPhoneViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell,
                                                        const ui::IndexPath& indexPath) {
    // Every row except the code row gets a clear background: the info row and the button row.
    if (indexPath.row != kCodeRow) account::clearRowBackground(cell);
}

void QVMParentVerifyPhoneViewController::sendVerifyButtonClick() {
    // Without a model, nothing is sent and no message is shown.
    if (!model) return;
    auto weak = weakScreen();
    // An end without a reply object is a failure, not "sent".
    QVMParentOpenAccountHandler::sendVerification(
        *model, QVMHandler::replyObjectRequired([weak](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
            if (auto screen = weak.lock()) screen->sendReply(reply, error);
        }));
}

void QVMParentVerifyPhoneViewController::sendReply(const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
    // On failure only the reply's "msg" is shown; an error reply without "msg" shows nothing.
    if (error)
        account::showReplyMessage(*this, reply);
    else
        showHudWithText("发送验证码成功");
}

void QVMParentVerifyPhoneViewController::addBankCard() {
    // The code is read from the cell the table currently holds for the code row; a missing cell
    // gives an empty code and the prompt below.
    auto cell = tableView ? std::dynamic_pointer_cast<QVMVerificationCell>(tableView->cellForRowAtIndexPath({0, kCodeRow}))
                          : nullptr;
    const std::string code = cell ? cell->verifyField()->text() : std::string();
    // The code is checked before the model, so an empty code shows the prompt even when no model
    // is set.
    if (code.empty()) {
        showHudWithText("请填写验证码");
        return;
    }
    if (!model) return;
    auto weak = weakScreen();
    QVMParentOpenAccountHandler::addBankCardWithBankModel(
        *model, code,
        QVMHandler::replyObjectRequired(
            [weak, flow = flow()](const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
                auto screen = weak.lock();
                // While the screen lives and is still in its flow, it handles the reply itself.
                if (screen && screen->isInFlow()) {
                    screen->bindReply(reply, error);
                    return;
                }
                // Gone back before the answer: the card is bound all the same,
                // and the flow ends on the card list as it would have.
                if (error) return;
                flow.showHudWithText("绑定银行卡成功");
                // This pops the flow's own navigation stack to the card list, as the finish button
                // would.
                QVMAddBankCardFailViewController::popToCardList(flow.navigationController());
            }));
}

void QVMParentVerifyPhoneViewController::bindReply(const nlohmann::json& reply, const std::optional<fnd::Error>& error) {
    if (error) {
        account::showReplyMessage(*this, reply);
        // A refusal shows the message and then pushes the failure page; without a navigation
        // controller, only the message appears.
        if (auto nav = navigationController()) nav->pushViewController(std::make_shared<QVMAddBankCardFailViewController>(), true);
        return;
    }
    showHudWithText("绑定银行卡成功");
    // Success goes through the same pop as the finish button.
    finishButtonClick();
}

void QVMParentVerifyPhoneViewController::finishButtonClick() {
    QVMAddBankCardFailViewController::popToCardList(navigationController());
}
