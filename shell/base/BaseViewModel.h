#pragma once

#include <any>
#include <memory>

#include "core/models/BaseModel.h"
#include "platform/foundation/ClassInfo.h"

// A table row descriptor: which cell draws the row, on which screen, how high,
// with which data. Built in code by handlers, never read from JSON.
class BaseViewModel : public fnd::Mapped<BaseViewModel, BaseModel> {
public:
    // The screen that shows the row; cells compare it by identity to pick their look.
    const fnd::ClassInfo* vcClass = nullptr;
    // The cell class (a KKTableViewBaseCell or a descendant).
    const fnd::ClassInfo* cellClass = nullptr;
    double flexibleHeight = 0;
    std::shared_ptr<BaseModel> baseModel;
    // A free value the handler or the screen attaches (a typed text, ...).
    std::any tempValue;

    // Rows at or under the single-precision 1e-5 are not shown.
    double heightForSource() const;
};

using BaseViewModelPtr = std::shared_ptr<BaseViewModel>;
