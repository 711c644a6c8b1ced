/*
 * Maps a bank channel reply onto QVMBankModel. Text keys go straight to their fields. channelid
 * and channelstatus go through a custom reader that keeps numbers, booleans or non-empty text and
 * sets anything else to none.
 */
#include "account/bankcard/QVMBankModel.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"

namespace {

// Numbers, or numeric text; anything else (an empty text too) is none.
void number(fnd::KeyMap<QVMBankModel>& m, const char* key, QVMBankModel::Number QVMBankModel::*field) {
    m.custom(
        key,
        [field](QVMBankModel& o, const nlohmann::json& v) {
            const bool usable = v.is_number() || v.is_boolean() || (v.is_string() && !v.get_ref<const std::string&>().empty());
            // Empty text, null, arrays and objects all become none rather than 0.
            o.*field = usable ? fnd::jsonToDouble(v) : std::nullopt;
        },
        [field](const QVMBankModel& o, nlohmann::json& out) {
            // A none value writes nothing, so the key stays out of the output.
            if (o.*field) out = *(o.*field);
        });
}

// None reads as 0, and so does a value that jsonToInteger gives no result for.
long long integerValue(const QVMBankModel::Number& n) {
    return n ? fnd::jsonToInteger(nlohmann::json(*n)).value_or(0) : 0;
}

} // namespace

void QVMBankModel::mapKeys(fnd::KeyMap<QVMBankModel>& m) {
    m("sname", &QVMBankModel::sname)("singlelimitdesc", &QVMBankModel::singleLimitDesc)(
        "daylimitdesc", &QVMBankModel::dayLimitDesc)("monthlimitdesc", &QVMBankModel::monthLimitDesc);
    number(m, "channelid", &QVMBankModel::channelid);
    m("tailno", &QVMBankModel::tailNo)("paytype", &QVMBankModel::payType);
    number(m, "channelstatus", &QVMBankModel::channelStatus);
    m("channelno", &QVMBankModel::channelNo);
}

long long QVMBankModel::channelInteger() const { return integerValue(channelid); }

// A missing status counts as closed, as does any status other than 1.
bool QVMBankModel::isChannelOpen() const { return channelStatus && integerValue(channelStatus) == 1; }
