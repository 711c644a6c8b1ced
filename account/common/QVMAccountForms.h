#pragma once

#include <memory>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "shell/base/BaseViewModel.h"
#include "shell/base/KKTableViewController.h"
#include "shell/widgets/QVMButtonCell.h"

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

// Offers to dial the service hotline (alert "拨打" with the number, "取消" and
// "确定", which opens "tel://" + the number); nothing when the phone cannot dial.
void offerHotlineCall(QVMBaseViewController& screen);

// Registers the cell classes' interface files with the table.
template <class... Cells>
void registerCells(ui::TableView& table) {
    (Cells::registerWithTableView(table), ...);
}

// Hands the rows to the data source, lets the form's button run `onButton`
// on the screen (while it lives) and installs the data source.
template <class Screen>
void showForm(Screen& screen, const KKTableViewDataSourcePtr& source, const KKSectionsPtr& rows,
              void (Screen::*onButton)()) {
    source->setRows(rows);
    std::weak_ptr<Screen> weak = std::static_pointer_cast<Screen>(screen.self());
    source->attachClassDetailBlock(QVMButtonCell::classInfo(), [weak, onButton](auto&&...) {
        if (auto s = weak.lock()) ((*s).*onButton)();
    });
    screen.setDataSource(source);
}

// The text of the input in a row of the form's one section ("" when the row
// is not of that cell class or not shown).
template <class Cell>
std::string inputText(const std::shared_ptr<ui::TableView>& table, int row) {
    auto cell = table ? std::dynamic_pointer_cast<Cell>(table->cellForRowAtIndexPath({0, row})) : nullptr;
    return cell ? cell->inputTextField()->text() : std::string();
}

} // namespace account
