#pragma once

#include <string>

#include "core/models/BaseModel.h"

// One city of a province's list in the bank-region picker.
class QVMCityModel : public fnd::Mapped<QVMCityModel, BaseModel> {
public:
    std::string text;  // the name shown
    std::string value; // the code sent to the server

    static void mapKeys(fnd::KeyMap<QVMCityModel>& m) {
        m("text", &QVMCityModel::text)("value", &QVMCityModel::value);
    }
};
