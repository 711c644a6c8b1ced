#pragma once

#include <memory>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/models/BaseModel.h"

class QVMFNDetailModel;
class QVMFundModel;
class QVMHomeQueryModel;
class QVMNoticeModel;
class QVMWheelModel;

// The data of one home row. Built in code, one per row; only the fields of
// its row are set. The two dictionaries are kept as the reply gave them.
class QVMHomeModel : public fnd::Mapped<QVMHomeModel, BaseModel> {
public:
    std::shared_ptr<const nlohmann::json> smvDic;    // the seven-day product
    std::shared_ptr<const nlohmann::json> queryDic;  // the product for new users
    std::vector<std::shared_ptr<QVMFundModel>> fundList;
    std::shared_ptr<QVMHomeQueryModel> queryModel;
    std::vector<std::shared_ptr<QVMNoticeModel>> adsArray;
    std::vector<std::shared_ptr<QVMWheelModel>> wheelArray;
    std::vector<std::shared_ptr<QVMFNDetailModel>> fnDetailArray;

    // Never filled from a reply: no keys.
    static void mapKeys(fnd::KeyMap<QVMHomeModel>&) {}
};
