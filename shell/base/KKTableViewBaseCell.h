#pragma once

#include <memory>
#include <optional>

#include "shell/base/BaseViewModel.h"
#include "shell/base/KKBaseAction.h"
#include "shell/base/QVMBaseCell.h"

class BaseModel;

// Base of the cells the table framework makes. The data source hands each
// cell its row, the row's screen class and the action of its class.
class KKTableViewBaseCell : public QVMBaseCell {
    QVM_CELL_CLASS(KKTableViewBaseCell, QVMBaseCell)

public:
    std::optional<ui::IndexPath> indexPath;
    BaseViewModelPtr source;              // the row descriptor
    const fnd::ClassInfo* target = nullptr;  // the row's screen class
    KKBaseActionPtr action;                // the action of the cell's class, when one is attached

    // Fills the cell from the row's model; empty here.
    virtual void updateCellWithSource(const std::shared_ptr<BaseModel>& model);

    // Calls the action's detailBlock when both exist; false otherwise.
    bool callDetail(const std::any& source, const std::any& value,
                    const std::optional<ui::IndexPath>& indexPath) const;
};
