#pragma once

#include <string>

#include "platform/foundation/Model.h"

// Root of the reply models. Its map reads the envelope's "resultCode" and
// "resultMsg"; a subclass that declares its own map replaces this one, so
// most models leave the two fields empty.
class BaseModel : public fnd::Mapped<BaseModel> {
public:
    long retCode = 0;
    std::string resultMsg;

    static void mapKeys(fnd::KeyMap<BaseModel>& m) {
        m("resultCode", &BaseModel::retCode)("resultMsg", &BaseModel::resultMsg);
    }
};
