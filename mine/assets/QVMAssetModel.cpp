/*
 * Reads the user's asset summary out of a total-asset reply and turns its figures into money
 * texts. fromReply finds "data" and hands it to the mapped fromJSON, which fills the figures
 * through the keys that mapKeys supplies.
 */
#include "mine/assets/QVMAssetModel.h"

#include <nlohmann/json.hpp>

#include "Tool/Category/NSString/NSString+BFExtension.h"

void QVMAssetModel::mapKeys(fnd::KeyMap<QVMAssetModel>& m) {
    // Nine reply keys fill nine figures: "fintech_total" goes to zndtTotal, and fmlcTotal gets no
    // key, so it stays none.
    m("total", &QVMAssetModel::total)("total_income", &QVMAssetModel::totalIncome)(
        "total_transit", &QVMAssetModel::totalTransit)("lastincome", &QVMAssetModel::lastIncome)(
        "fund_total", &QVMAssetModel::fundTotal)("smv_total", &QVMAssetModel::smvTotal)(
        "tpk_total", &QVMAssetModel::tpkTotal)("fjq_total", &QVMAssetModel::fjqTotal)(
        "fintech_total", &QVMAssetModel::zndtTotal);
}

std::shared_ptr<QVMAssetModel> QVMAssetModel::fromReply(const nlohmann::json& reply) {
    if (!reply.is_object()) return nullptr;
    auto data = reply.find("data");
    return data != reply.end() ? fromJSON(*data) : nullptr;
}

bool QVMAssetModel::showsTransit(const Amount& totalTransit) {
    return totalTransit.value_or(0) >= kTransitThreshold;
}

std::string QVMAssetModel::moneyText(const Amount& amount) { return ext::doWithMoney(amount.value_or(0)); }

std::string QVMAssetModel::moneyText(const QVMAssetModel* model, Amount QVMAssetModel::*figure) {
    // The member pointer picks the figure, for example &QVMAssetModel::lastIncome, and a null
    // model yields none.
    return moneyText(model ? model->*figure : std::nullopt);
}
