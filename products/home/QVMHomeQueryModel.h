#pragma once

#include <string>

#include "products/home/QVMQueryModel.h"

// A fixed-term product as the home page lists it. Its own key map leaves out
// the sale opening, isBuy and contracttype: a home product never counts down
// and is never for new users only.
class QVMHomeQueryModel : public fnd::Mapped<QVMHomeQueryModel, QVMQueryModel> {
public:
    std::string url;  // stored; no screen reads it

    static void mapKeys(fnd::KeyMap<QVMHomeQueryModel>& m);
};
