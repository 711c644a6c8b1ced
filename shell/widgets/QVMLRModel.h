#pragma once

#include <optional>
#include <string>

#include "core/models/BaseModel.h"

// A heading of the home page's lists, shown by QVMLRCell.
class QVMLRModel : public fnd::Mapped<QVMLRModel, BaseModel> {
public:
    static constexpr int kFundsHeading = 1;
    static constexpr int kFixedTermHeading = 2;

    std::string ltitle;         // the left title
    std::optional<int> number;  // 1 the funds heading, 2 the fixed-term heading
};
