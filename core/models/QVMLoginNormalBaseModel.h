#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/models/BaseModel.h"
#include "core/models/QVMMyInfoModel.h"

// One account-menu row of the personal page, built in code by its handler.
class QVMLoginNormalBaseModel : public fnd::Mapped<QVMLoginNormalBaseModel, BaseModel> {
public:
    std::string title;                              // the row title
    std::shared_ptr<QVMMyInfoModel> userInfoModel;  // the account overview, when there is one
    // The activity row's "name" and "desc"; none when there is no activity.
    std::optional<std::map<std::string, std::string>> activeDictionary;
};
