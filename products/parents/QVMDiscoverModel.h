#pragma once

#include <vector>

#include "core/models/BaseModel.h"

// The discover page's chart data; nothing fills or reads it.
class QVMDiscoverModel : public fnd::Mapped<QVMDiscoverModel, BaseModel> {
public:
    std::vector<double> chartArray;
};
