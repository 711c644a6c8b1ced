#include "mine/assets/QVMAssetModel.h"

#include <nlohmann/json.hpp>

void QVMAssetModel::mapKeys(fnd::KeyMap<QVMAssetModel>& m) {
    m("total", &QVMAssetModel::total)("total_income", &QVMAssetModel::totalIncome)(
        "total_transit", &QVMAssetModel::totalTransit)("lastincome", &QVMAssetModel::lastIncome)(
        "fund_total", &QVMAssetModel::fundTotal)("smv_total", &QVMAssetModel::smvTotal)(
        "tpk_total", &QVMAssetModel::tpkTotal)("fjq_total", &QVMAssetModel::fjqTotal)(
        "fintech_total", &QVMAssetModel::zndtTotal);
}
