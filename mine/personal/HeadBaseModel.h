#pragma once

#include <memory>
#include <string>

#include "core/models/BaseModel.h"
#include "core/models/QVMMyInfoModel.h"

// The personal page's head row, built in code: the account overview when
// the page has one, else a title ("登录/注册" with nobody logged in).
class HeadBaseModel : public fnd::Mapped<HeadBaseModel, BaseModel> {
public:
    std::string title;
    std::shared_ptr<QVMMyInfoModel> userInfoModel;
};
