/*
 * Maps the home product's reply keys onto the inherited QVMQueryModel fields and adds its own url.
 * "datapoor", "isBuy" and "contracttype" are not mapped here, so those fields keep their defaults
 * for a home product.
 */
#include "products/home/QVMHomeQueryModel.h"

void QVMHomeQueryModel::mapKeys(fnd::KeyMap<QVMHomeQueryModel>& m) {
    m("actjb", &QVMHomeQueryModel::actJb)("contractname", &QVMHomeQueryModel::contractName)(
        "id", &QVMHomeQueryModel::queryId)("interadd", &QVMHomeQueryModel::interAdd)(
        "interest", &QVMHomeQueryModel::interEst)("period", &QVMHomeQueryModel::investLimitTime)(
        "schedule", &QVMHomeQueryModel::schedule)("status", &QVMHomeQueryModel::status)(
        "surplusMoney", &QVMHomeQueryModel::surplusMoney)("url", &QVMHomeQueryModel::url)(
        "lsbq", &QVMHomeQueryModel::queryDesc)("repaymentmethod", &QVMHomeQueryModel::repaymentmethod);
}
