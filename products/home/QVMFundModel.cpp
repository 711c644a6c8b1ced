/*
 * Maps the reply keys of a fund to the model's fields, so that parsing fills each listed field
 * from its key; fields with no key here keep their defaults.
 */
#include "products/home/QVMFundModel.h"

void QVMFundModel::mapKeys(fnd::KeyMap<QVMFundModel>& m) {
    using F = QVMFundModel;
    // Each call adds one key and field pair and returns the map, so the pairs chain. Keys are
    // case-sensitive and need not match field names, for example "fundcode" fills fundCode.
    m("benchmarkrates", &F::benchmarkrates)("canbuy", &F::canbuy)("canwqzbuy", &F::canwqzbuy)(
        "chargerate", &F::chargerate)("discount", &F::discount)("fundcode", &F::fundCode)("fundname", &F::fundName)(
        "fundtypedesc", &F::fundTypeDesc)("monthrate1", &F::monthrate1)("quartzrate1", &F::quartzrate1)(
        "risklevel", &F::risklevel)("thisyearrate", &F::thisyearrate)("yearrate1", &F::yearrate1)(
        "fundtype", &F::fundType)("weekrate1", &F::weekrate1)("day7profitrate", &F::day7profitrate)(
        "profitrate", &F::profitrate)("hottitle", &F::hottitle)("hotsubtitle", &F::hotsubtitle);
}
