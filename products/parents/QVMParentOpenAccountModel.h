#pragma once

#include <cstdint>

#include "core/models/BaseModel.h"

// The step an account opening for a parent has reached; no screen uses it.
class QVMParentOpenAccountModel : public fnd::Mapped<QVMParentOpenAccountModel, BaseModel> {
public:
    int64_t step = 0;
};
