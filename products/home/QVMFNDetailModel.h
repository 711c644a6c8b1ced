#pragma once

#include <string>

#include "core/models/BaseModel.h"

// One function entry of the home page, from the entries' static file.
class QVMFNDetailModel : public fnd::Mapped<QVMFNDetailModel, BaseModel> {
public:
    // "tpk", "jijin", "zn" or "h5"; other kinds are kept as they come.
    std::string type;
    std::string iconUrl;
    std::string iconName;
    std::string desc;
    std::string linkUrl;  // the page of an "h5" entry, as given

    static void mapKeys(fnd::KeyMap<QVMFNDetailModel>& m) {
        m("type", &QVMFNDetailModel::type)("iconUrl", &QVMFNDetailModel::iconUrl)("name", &QVMFNDetailModel::iconName)(
            "desc", &QVMFNDetailModel::desc)("linkUrl", &QVMFNDetailModel::linkUrl);
    }
};
