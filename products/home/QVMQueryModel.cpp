/*
 * Maps the product list's reply keys onto the fields, including the sale opening "datapoor" and
 * the "isBuy"/"contracttype" pair that the home variant leaves out. "period" fills investLimitTime
 * and "lsbq" fills queryDesc.
 */
#include "products/home/QVMQueryModel.h"

void QVMQueryModel::mapKeys(fnd::KeyMap<QVMQueryModel>& m) {
    m("actjb", &QVMQueryModel::actJb)("contractname", &QVMQueryModel::contractName)(
        "datapoor", &QVMQueryModel::dataPoor)("id", &QVMQueryModel::queryId)("interadd", &QVMQueryModel::interAdd)(
        "interest", &QVMQueryModel::interEst)("period", &QVMQueryModel::investLimitTime)(
        "schedule", &QVMQueryModel::schedule)("status", &QVMQueryModel::status)(
        "surplusMoney", &QVMQueryModel::surplusMoney)("lsbq", &QVMQueryModel::queryDesc)(
        "repaymentmethod", &QVMQueryModel::repaymentmethod)("isBuy", &QVMQueryModel::isBuy)(
        "contracttype", &QVMQueryModel::contracttype);
}

