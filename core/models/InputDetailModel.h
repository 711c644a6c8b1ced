#pragma once

#include <string>

#include "core/models/BaseModel.h"

// The content of one form row with an icon and a text field; built in code.
class InputDetailModel : public fnd::Mapped<InputDetailModel, BaseModel> {
public:
    std::string iconName;     // image name of the row's left icon
    std::string inputContent; // placeholder or content of the text field
    bool showRight = false;   // whether the row shows its right-hand control
};
