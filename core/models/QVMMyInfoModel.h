#pragma once

#include <optional>
#include <string>

#include "core/models/BaseModel.h"

// The account overview ("data" of "/mapi/user/userInfoOverview"). A field the
// reply leaves out, or gives as null or an unusable type, stays none.
class QVMMyInfoModel : public fnd::Mapped<QVMMyInfoModel, BaseModel> {
public:
    using Text = std::optional<std::string>;
    using Number = std::optional<double>;

    Text activity;
    Text activityDesc;
    Text activityUrl;
    Number assetId;
    Number cardAmount;
    Number couponAmount;
    Number idChecked;
    Text mobilePhone;
    Text realName;
    Number riskLevel;
    Text riskLevelDesc;
    Number transpwSetting;
    Number userStatus;
    Text idNumber;
    Text headPic;
    Number accountOpened;

    static void mapKeys(fnd::KeyMap<QVMMyInfoModel>& m);
};
