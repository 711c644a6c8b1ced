/*
 * Holds one code-search hit as seven strings; mapKeys binds each field to the JSON key of the same
 * name for the fnd::Mapped base. The search cell and screen read only code and name.
 */
#pragma once

#include <string>

#include "core/models/BaseModel.h"

// One hit of the code search.
class QVMSearchFundModel : public fnd::Mapped<QVMSearchFundModel, BaseModel> {
public:
    std::string code;
    std::string mrkt;
    std::string name;
    std::string shrt;
    std::string stat;
    std::string stid;
    std::string type;

    static void mapKeys(fnd::KeyMap<QVMSearchFundModel>& m) {
        using F = QVMSearchFundModel;
        m("code", &F::code)("mrkt", &F::mrkt)("name", &F::name)("shrt", &F::shrt)("stat", &F::stat)("stid", &F::stid)(
            "type", &F::type);
    }
};
