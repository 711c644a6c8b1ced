/*
 * Builds the key map of the account overview: each reply key is bound to one optional field
 * through a text or a number adapter. The adapters read leniently and turn any unusable value into
 * none. On writing, they set the output only for fields that hold a value.
 */
#include "core/models/QVMMyInfoModel.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/Json.h"

namespace {

using Info = QVMMyInfoModel;

// Text fields take text or a number's text; numbers take numbers or numeric
// text; anything else leaves the field none.
void text(fnd::KeyMap<Info>& m, const char* key, Info::Text Info::*field) {
    m.custom(
        key,
        [field](Info& o, const nlohmann::json& v) {
            // A boolean, null, array or object gives none. A number is passed through
            // fnd::jsonToString, so a numeric "mobileno" still lands in a text field.
            o.*field = v.is_string() || v.is_number() ? fnd::jsonToString(v) : std::nullopt;
        },
        [field](const Info& o, nlohmann::json& out) {
            // A none field leaves `out` untouched instead of writing null.
            if (o.*field) out = *(o.*field);
        });
}

void number(fnd::KeyMap<Info>& m, const char* key, Info::Number Info::*field) {
    m.custom(
        key,
        [field](Info& o, const nlohmann::json& v) {
            // Booleans are accepted as well, and whatever fnd::jsonToDouble yields becomes the
            // value; null, arrays and objects give none.
            o.*field = v.is_number() || v.is_boolean() || v.is_string() ? fnd::jsonToDouble(v) : std::nullopt;
            // Runs after the conversion and overrides it, so an empty string always ends as none
            // whatever fnd::jsonToDouble gave for it.
            if (v.is_string() && v.get_ref<const std::string&>().empty()) o.*field = std::nullopt;
        },
        [field](const Info& o, nlohmann::json& out) {
            if (o.*field) out = *(o.*field);
        });
}

} // namespace

// The keys keep the reply's spelling, mostly lower case but "risklevelDesc" and "headPic" in mixed
// case, so a key is matched only as written here.
void QVMMyInfoModel::mapKeys(fnd::KeyMap<QVMMyInfoModel>& m) {
    text(m, "activity", &QVMMyInfoModel::activity);
    text(m, "activitydesc", &QVMMyInfoModel::activityDesc);
    text(m, "activityurl", &QVMMyInfoModel::activityUrl);
    number(m, "assetid", &QVMMyInfoModel::assetId);
    number(m, "cardamount", &QVMMyInfoModel::cardAmount);
    number(m, "couponamount", &QVMMyInfoModel::couponAmount);
    number(m, "idchecked", &QVMMyInfoModel::idChecked);
    text(m, "mobileno", &QVMMyInfoModel::mobilePhone);
    text(m, "realname", &QVMMyInfoModel::realName);
    number(m, "risklevel", &QVMMyInfoModel::riskLevel);
    text(m, "risklevelDesc", &QVMMyInfoModel::riskLevelDesc);
    number(m, "transpwsetting", &QVMMyInfoModel::transpwSetting);
    number(m, "userstatus", &QVMMyInfoModel::userStatus);
    text(m, "idnumber", &QVMMyInfoModel::idNumber);
    text(m, "headPic", &QVMMyInfoModel::headPic);
    number(m, "accountopened", &QVMMyInfoModel::accountOpened);
}
