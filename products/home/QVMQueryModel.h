#pragma once

#include <string>

#include "core/models/BaseModel.h"

// One fixed-term product of the product list. Texts are empty and numbers 0
// when the reply leaves them out; the rows read the numbers as integers.
class QVMQueryModel : public fnd::Mapped<QVMQueryModel, BaseModel> {
public:
    static constexpr long long kStatusOnSale = 0;
    static constexpr long long kStatusNotOpen = 11;
    static constexpr long long kMonthlyRepayment = 2;

    std::string actJb;         // activity tag beside the name
    std::string contractName;
    std::string dataPoor;      // sale opening, local "yyyy-MM-dd HH:mm:ss"
    std::string queryId;       // the encrypted id of the detail and pay pages
    std::string interAdd;      // extra annual rate, percent; 0 means none
    std::string interEst;      // annual rate, percent
    double investLimitTime = 0;  // term in days
    double schedule = 0;         // sale progress, percent
    double status = 0;           // sale state
    std::string surplusMoney;    // yuan still on sale
    std::string queryDesc;       // label text
    double repaymentmethod = 0;  // 2: monthly payments
    double isBuy = 0;            // 1 with contracttype 1: new users only
    double contracttype = 0;

    static void mapKeys(fnd::KeyMap<QVMQueryModel>& m);
};
