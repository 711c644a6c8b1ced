#pragma once

#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "shell/base/BaseViewModel.h"

class QVMBaseViewController;
namespace ui {
class TableViewCell;
}

// What the account forms built on the table framework share.
namespace account {

// A row descriptor without a model: the screen that shows it, the cell class
// that draws it and its height.
BaseViewModelPtr formRow(const fnd::ClassInfo& screenClass, const fnd::ClassInfo& cellClass, double height);

// Lets the grey page show through a row (explanations and button rows).
void clearRowBackground(ui::TableViewCell& cell);

// Shows a refusal's "msg"; nothing when the reply is not an object or has none.
void showReplyMessage(QVMBaseViewController& screen, const nlohmann::json& reply);

} // namespace account
