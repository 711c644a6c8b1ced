#pragma once

#include <memory>

#include "core/models/BaseModel.h"
#include "core/models/QVMMyInfoModel.h"

// Row model of the read-only real-name page: the account overview it shows.
class QVMRealNameNormalModel : public fnd::Mapped<QVMRealNameNormalModel, BaseModel> {
public:
    std::shared_ptr<QVMMyInfoModel> userInfoModel;
};
