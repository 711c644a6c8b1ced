#pragma once

#include <string>

#include "core/models/BaseModel.h"

// One picture of the home banner carousel.
class QVMWheelModel : public fnd::Mapped<QVMWheelModel, BaseModel> {
public:
    std::string picLink;  // opened on a tap; empty or "#": no target
    std::string picUrl;

    static void mapKeys(fnd::KeyMap<QVMWheelModel>& m) {
        m("piclink", &QVMWheelModel::picLink)("picurl", &QVMWheelModel::picUrl);
    }
};
