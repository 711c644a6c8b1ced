/*
 * Holds helpers the account table forms share: building row descriptors without a model, clearing
 * row backgrounds, showing a refusal's message and offering a call to the service hotline.
 */
#include "account/common/QVMAccountForms.h"

#include <nlohmann/json.hpp>

#include "core/network/QVMConfig.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableViewCell.h"
#include "shell/base/QVMBaseViewController.h"
#include "shell/widgets/QVMAlertController.h"

namespace account {

BaseViewModelPtr formRow(const fnd::ClassInfo& screenClass, const fnd::ClassInfo& cellClass, double height) {
    auto row = std::make_shared<BaseViewModel>();
    row->vcClass = &screenClass;
    row->cellClass = &cellClass;
    // The height goes into flexibleHeight, the only size the descriptor carries here.
    row->flexibleHeight = height;
    return row;
}

void clearRowBackground(ui::TableViewCell& cell) {
    // Both the cell and its content view are cleared, because clearing only one would leave the
    // other's colour over the page.
    cell.setBackgroundColor(ui::Color::clearColor());
    cell.contentView()->setBackgroundColor(ui::Color::clearColor());
}

void showReplyMessage(QVMBaseViewController& screen, const nlohmann::json& reply) {
    // The "msg" value is passed on as a JSON value, whatever its type.
    if (reply.is_object() && reply.contains("msg")) screen.showHudWithValue(reply["msg"]);
}

void offerHotlineCall(QVMBaseViewController& screen) {
    const std::string hotline = QVMConfig::hotline();
    const std::string url = "tel://" + hotline;
    // When the device cannot open the tel URL, no alert is built.
    if (!ui::Application::sharedApplication()->canOpenURL(url)) return;
    auto alert = QVMAlertController::alertWithTitle(
        "拨打", hotline, "取消", [](const std::string&) {}, {"确定"},
        [url](long) { ui::Application::sharedApplication()->openURL(url); });
    screen.presentViewController(alert, true);
}

} // namespace account
