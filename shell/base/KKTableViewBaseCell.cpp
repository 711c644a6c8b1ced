/*
 * Registers the base framework cell and forwards its detail calls to the action of its class, when
 * one was attached.
 */
#include "shell/base/KKTableViewBaseCell.h"

QVM_REGISTER_CELL(KKTableViewBaseCell);

void KKTableViewBaseCell::updateCellWithSource(const std::shared_ptr<BaseModel>& /*model*/) {}

bool KKTableViewBaseCell::callDetail(const std::any& source, const std::any& value,
                                     const std::optional<ui::IndexPath>& indexPath) const {
    return action && action->callDetail(source, value, indexPath);
}
