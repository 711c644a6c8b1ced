#pragma once

#include <cstdint>
#include <string>

#include "core/models/BaseModel.h"

// One fund of the home page, the fund list and the hot search. Numbers are
// 0 when the reply leaves them out. The last four fields without a server
// key are stamped by the fund list on every fund of a page.
class QVMFundModel : public fnd::Mapped<QVMFundModel, BaseModel> {
public:
    std::string fundCode;
    std::string fundName;
    std::string fundTypeDesc;
    double yearrate1 = 0;       // returns in percent: last year,
    double thisyearrate = 0;    // since January,
    double quartzrate1 = 0;     // last three months,
    double monthrate1 = 0;      // last month,
    double weekrate1 = 0;       // last week
    double day7profitrate = 0;  // seven-day annualised yield, percent
    double profitrate = 0;      // income per 10,000 units
    double canbuy = 0;          // open for purchase when not 0
    double canwqzbuy = 0;
    double chargerate = 0;      // purchase fee, a fraction
    double discount = 0;
    double benchmarkrates = 0;  // standard fee before discount, a fraction
    int64_t risklevel = 0;
    std::string fundType;       // "0" to "8"
    // Which return the row shows (by the list's sort choice).
    int64_t profitSelectIndex = 0;
    // The money-market and finance sort list is in force.
    bool isSpecail = false;
    // The finance-fund filter is in force.
    bool isFinance = false;
    std::string hottitle;
    std::string hotsubtitle;

    static void mapKeys(fnd::KeyMap<QVMFundModel>& m);
};
