#include "account/common/QVMAccountForms.h"

#include <nlohmann/json.hpp>

#include "platform/ui/TableViewCell.h"
#include "shell/base/QVMBaseViewController.h"

namespace account {

BaseViewModelPtr formRow(const fnd::ClassInfo& screenClass, const fnd::ClassInfo& cellClass, double height) {
    auto row = std::make_shared<BaseViewModel>();
    row->vcClass = &screenClass;
    row->cellClass = &cellClass;
    row->flexibleHeight = height;
    return row;
}

void clearRowBackground(ui::TableViewCell& cell) {
    cell.setBackgroundColor(ui::Color::clearColor());
    cell.contentView()->setBackgroundColor(ui::Color::clearColor());
}

void showReplyMessage(QVMBaseViewController& screen, const nlohmann::json& reply) {
    if (reply.is_object() && reply.contains("msg")) screen.showHudWithValue(reply["msg"]);
}

} // namespace account
