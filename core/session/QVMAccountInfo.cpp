/*
 * Holds the logged-in user's account fields in memory behind one mutex. Most setters only change
 * memory. Four "kept" fields also persist: idChecked and transpwSetting go to preferences,
 * realName and idNumber go to the keychain. The constructor loads those four when a user is logged
 * in and clears them otherwise. configAccountModel copies a whole model under keychain and
 * preference batches, and clearInfo resets every field from a default model before deleting the
 * stored keys.
 */
#include "core/session/QVMAccountInfo.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "core/models/QVMMyInfoModel.h"
#include "core/session/QVMUser.h"
#include "platform/device/Keychain.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/Unlocked.h"
#include "platform/foundation/UserDefaults.h"

namespace {

std::shared_ptr<fnd::UserDefaults> defaults() { return fnd::UserDefaults::standardUserDefaults(); }

// A kept number as stored: a number, or numeric text; an empty text is none.
QVMAccountInfo::Number loadNumber(const char* key) {
    // Accepts numbers, booleans and numeric text; an empty string or any other JSON type gives
    // none.
    const nlohmann::json v = defaults()->objectForKey(key);
    if (v.is_string() && v.get_ref<const std::string&>().empty()) return std::nullopt;
    if (!v.is_number() && !v.is_string() && !v.is_boolean()) return std::nullopt;
    return fnd::jsonToDouble(v);
}

QVMAccountInfo::Text loadSecret(const char* key) {
    auto v = dev::Keychain::passwordForService(QVMAccountInfo::kKeychainService, key);
    // A non-empty loaded secret is handed to the log's secret list, as storeSecret does for stored
    // ones.
    if (v && !v->empty()) fnd::Log::addSecret(*v);
    // An empty keychain value comes back as an empty text, which isCertificated still treats as no
    // ID number.
    return v;
}

} // namespace

std::shared_ptr<QVMAccountInfo> QVMAccountInfo::sharedAccount() { return fnd::shared<QVMAccountInfo>(); }

std::shared_ptr<QVMAccountDetailInfo> QVMAccountDetailInfo::shared() { return fnd::shared<QVMAccountDetailInfo>(); }

QVMAccountInfo::QVMAccountInfo() {
    // A logged-out start wipes anything left stored, so a previous user's values never load.
    if (!QVMUser::sharedUser()->isLogin()) {
        clearInfo();
        return;
    }
    idNumber_ = loadSecret(kIdNumberKey);
    idChecked_ = loadNumber(kIdCheckedKey);
    transpwSetting_ = loadNumber(kTranspwSettingKey);
    realName_ = loadSecret(kRealNameKey);
}

template <class T>
T QVMAccountInfo::get(T QVMAccountInfo::*field) const {
    std::lock_guard lock(mutex_);
    return this->*field;
}

template <class T>
void QVMAccountInfo::set(T QVMAccountInfo::*field, const T& v) {
    std::lock_guard lock(mutex_);
    this->*field = v;
}

void QVMAccountInfo::configAccountModel(const QVMMyInfoModel& m) {
    // The secrets and preferences it stores are written once each.
    dev::KeychainBatch secrets;
    fnd::UserDefaults::Batch preferences(defaults());
    setActivity(m.activity);
    setActivityDesc(m.activityDesc);
    setActivityUrl(m.activityUrl);
    setAssetId(m.assetId);
    setCardAmount(m.cardAmount);
    setCouponAmount(m.couponAmount);
    setIdChecked(m.idChecked);
    setMobilePhone(m.mobilePhone);
    setRealName(m.realName);
    setRiskLevel(m.riskLevel);
    setRiskLevelDesc(m.riskLevelDesc);
    setTranspwSetting(m.transpwSetting);
    setUserStatus(m.userStatus);
    setIdNumber(m.idNumber);
    setHeadPic(m.headPic);
    setAccountOpened(m.accountOpened);
}

void QVMAccountInfo::clearInfo() {
    // A default-built model sets every field and writes the four kept ones; the removals below
    // then delete those stored entries.
    configAccountModel(QVMMyInfoModel());
    auto prefs = defaults();
    for (const char* key : {kIdCheckedKey, kIdNumberKey, kTranspwSettingKey, kRealNameKey})
        prefs->removeObjectForKey(key);
    prefs->synchronize();
    for (const char* key : {kIdNumberKey, kRealNameKey})
        dev::Keychain::deletePasswordForService(kKeychainService, key);
}

bool QVMAccountInfo::isCertificated() const {
    std::lock_guard lock(mutex_);
    // An empty ID number counts as not certified.
    return idNumber_ && !idNumber_->empty();
}

bool QVMAccountInfo::whetherSetTranspwsetting() const {
    std::lock_guard lock(mutex_);
    // None and 0 both mean no trade password; any other value, such as 1, means one is set.
    return transpwSetting_ && *transpwSetting_ != 0;
}

void QVMAccountInfo::synchronize(const Text& value, const std::string& key) {
    auto prefs = defaults();
    prefs->setString(value.value_or(""), key);
    prefs->synchronize();
}

void QVMAccountInfo::synchronize(const Number& value, const std::string& key) {
    auto prefs = defaults();
    // None is stored as "", which loadNumber reads back as none.
    if (!value) prefs->setString("", key);
    else if (std::trunc(*value) == *value && std::fabs(*value) < 9e15)
        prefs->setInteger(static_cast<long long>(*value), key);
    else prefs->setDouble(*value, key);
    prefs->synchronize();
}

void QVMAccountInfo::storeSecret(const Text& value, const std::string& key) {
    if (value && !value->empty()) fnd::Log::addSecret(*value);
    // None is stored as an empty password, not deleted; only clearInfo deletes the entries.
    dev::Keychain::setPassword(value.value_or(""), kKeychainService, key);
}

QVMAccountInfo::Text QVMAccountInfo::activity() const { return get(&QVMAccountInfo::activity_); }
QVMAccountInfo::Text QVMAccountInfo::activityDesc() const { return get(&QVMAccountInfo::activityDesc_); }
QVMAccountInfo::Text QVMAccountInfo::activityUrl() const { return get(&QVMAccountInfo::activityUrl_); }
QVMAccountInfo::Number QVMAccountInfo::assetId() const { return get(&QVMAccountInfo::assetId_); }
QVMAccountInfo::Number QVMAccountInfo::cardAmount() const { return get(&QVMAccountInfo::cardAmount_); }
QVMAccountInfo::Number QVMAccountInfo::couponAmount() const { return get(&QVMAccountInfo::couponAmount_); }
QVMAccountInfo::Number QVMAccountInfo::idChecked() const { return get(&QVMAccountInfo::idChecked_); }
QVMAccountInfo::Text QVMAccountInfo::mobilePhone() const { return get(&QVMAccountInfo::mobilePhone_); }
QVMAccountInfo::Text QVMAccountInfo::realName() const { return get(&QVMAccountInfo::realName_); }
QVMAccountInfo::Number QVMAccountInfo::riskLevel() const { return get(&QVMAccountInfo::riskLevel_); }
QVMAccountInfo::Text QVMAccountInfo::riskLevelDesc() const { return get(&QVMAccountInfo::riskLevelDesc_); }
QVMAccountInfo::Number QVMAccountInfo::transpwSetting() const { return get(&QVMAccountInfo::transpwSetting_); }
QVMAccountInfo::Number QVMAccountInfo::userStatus() const { return get(&QVMAccountInfo::userStatus_); }
QVMAccountInfo::Text QVMAccountInfo::idNumber() const { return get(&QVMAccountInfo::idNumber_); }
QVMAccountInfo::Text QVMAccountInfo::headPic() const { return get(&QVMAccountInfo::headPic_); }
QVMAccountInfo::Number QVMAccountInfo::accountOpened() const { return get(&QVMAccountInfo::accountOpened_); }

// These twelve setters change memory only; their values are lost when the process ends.
void QVMAccountInfo::setActivity(const Text& v) { set(&QVMAccountInfo::activity_, v); }
void QVMAccountInfo::setActivityDesc(const Text& v) { set(&QVMAccountInfo::activityDesc_, v); }
void QVMAccountInfo::setActivityUrl(const Text& v) { set(&QVMAccountInfo::activityUrl_, v); }
void QVMAccountInfo::setAssetId(const Number& v) { set(&QVMAccountInfo::assetId_, v); }
void QVMAccountInfo::setCardAmount(const Number& v) { set(&QVMAccountInfo::cardAmount_, v); }
void QVMAccountInfo::setCouponAmount(const Number& v) { set(&QVMAccountInfo::couponAmount_, v); }
void QVMAccountInfo::setMobilePhone(const Text& v) { set(&QVMAccountInfo::mobilePhone_, v); }
void QVMAccountInfo::setRiskLevel(const Number& v) { set(&QVMAccountInfo::riskLevel_, v); }
void QVMAccountInfo::setRiskLevelDesc(const Text& v) { set(&QVMAccountInfo::riskLevelDesc_, v); }
void QVMAccountInfo::setUserStatus(const Number& v) { set(&QVMAccountInfo::userStatus_, v); }
void QVMAccountInfo::setHeadPic(const Text& v) { set(&QVMAccountInfo::headPic_, v); }
void QVMAccountInfo::setAccountOpened(const Number& v) { set(&QVMAccountInfo::accountOpened_, v); }

// Stored with no lock held (the preferences and the keychain take their own);
// a racing setter's newer value is stored again last.
template <class T, class Store>
void QVMAccountInfo::keep(T QVMAccountInfo::*field, const T& v, Store store) {
    set(field, v);
    fnd::storeNewest(mutex_, v, [&] { return this->*field; }, store);
}

void QVMAccountInfo::keep(Number QVMAccountInfo::*field, const Number& v, const char* key) {
    // Number fields are written to preferences under their key through synchronize.
    keep(field, v, [&](const Number& n) { synchronize(n, key); });
}

void QVMAccountInfo::keep(Text QVMAccountInfo::*field, const Text& v, const char* key) {
    // Text fields go to the keychain through storeSecret.
    keep(field, v, [&](const Text& t) { storeSecret(t, key); });
}

void QVMAccountInfo::setIdChecked(const Number& v) { keep(&QVMAccountInfo::idChecked_, v, kIdCheckedKey); }
void QVMAccountInfo::setTranspwSetting(const Number& v) { keep(&QVMAccountInfo::transpwSetting_, v, kTranspwSettingKey); }
void QVMAccountInfo::setRealName(const Text& v) { keep(&QVMAccountInfo::realName_, v, kRealNameKey); }
void QVMAccountInfo::setIdNumber(const Text& v) { keep(&QVMAccountInfo::idNumber_, v, kIdNumberKey); }
