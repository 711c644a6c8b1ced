#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/models/BaseModel.h"
#include "core/models/QVMCityModel.h"

// One province of a bank channel's region list, with its cities.
class QVMProvinceModel : public fnd::Mapped<QVMProvinceModel, BaseModel> {
public:
    std::string text;   // the province name
    std::string value;
    std::vector<std::shared_ptr<QVMCityModel>> children;

    static void mapKeys(fnd::KeyMap<QVMProvinceModel>& m) {
        m("text", &QVMProvinceModel::text)("value", &QVMProvinceModel::value)("children", &QVMProvinceModel::children);
    }
};
