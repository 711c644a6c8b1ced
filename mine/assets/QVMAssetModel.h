#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "core/models/BaseModel.h"

// The logged-in user's asset summary, in yuan: one object per total-asset
// reply, read from its "data". Every figure is none when the reply leaves it
// out or gives no number; readers show none as "0.00". The map replaces the
// root model's, so the model carries no result code.
class QVMAssetModel : public fnd::Mapped<QVMAssetModel, BaseModel> {
public:
    using Amount = std::optional<double>;
    // Money waiting for confirmation of at least this much is worth showing.
    static constexpr double kTransitThreshold = 0.0001;

    Amount total;
    Amount totalIncome;
    // Transferred in and waiting for confirmation.
    Amount totalTransit;
    // The previous day's income.
    Amount lastIncome;
    Amount fundTotal;
    Amount smvTotal;
    Amount tpkTotal;
    Amount fjqTotal;
    // Parents' finance: no reply key fills it.
    Amount fmlcTotal;
    // Robo-advisor holdings ("fintech_total").
    Amount zndtTotal;

    static void mapKeys(fnd::KeyMap<QVMAssetModel>& m);
    // Whether that much waiting for confirmation is shown; none, or a value
    // that is no number (NaN), is not.
    static bool showsTransit(const Amount& totalTransit);
    // The figure as a money text; none reads as "0.00".
    static std::string moneyText(const Amount& amount);
    // The summary's figure as a money text, "0.00" without a summary.
    static std::string moneyText(const QVMAssetModel* model, Amount QVMAssetModel::*figure);
    // The summary in a total-asset reply's "data"; nullptr when "data" is
    // missing or no object.
    static std::shared_ptr<QVMAssetModel> fromReply(const nlohmann::json& reply);
};
