/*
 * Holds the current user's session in memory behind one mutex and writes each change through to
 * user preferences. The tokens and purse values listed in kSecretKeys go to the keychain under
 * kSessionService instead. The constructor loads every field once; getters copy a field under the
 * lock, and setters go through storeText, which updates memory under the lock and then persists
 * outside it via fnd::storeNewest. The gesture lock lives only in the keychain, under the account
 * from gestureKey, as a text record of scheme, rounds, salt and hash, with a separate failure
 * counter under the same account. quitLogin tears the session down in a fixed order, starting with
 * a new session generation.
 */
#include "core/session/QVMUser.h"

#include <algorithm>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "core/session/NewUUID.h"
#include "platform/device/Crypto.h"
#include "platform/device/Keychain.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/Unlocked.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CookieStore.h"

namespace {

// The first field of every gesture record; verifyGesturePassword rejects records that name any
// other scheme.
constexpr const char* kHashScheme = "pbkdf2-sha256";
constexpr long long kHashIterations = 100000;
// The upper bound on rounds, both when the setting asks for more and when a stored record claims
// more.
constexpr long long kMaxHashIterations = 10'000'000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;
constexpr long kMaxGestureFailures = 999999;  // what the stored text can hold

std::shared_ptr<fnd::UserDefaults> defaults() { return fnd::UserDefaults::standardUserDefaults(); }

// A preference text with an empty text read as none.
QVMUser::Text loadNonEmpty(const char* key) {
    // An empty result becomes none, so a key that synchronize set to "" reads back as absent.
    const std::string v = defaults()->stringForKey(key);
    return v.empty() ? QVMUser::Text() : QVMUser::Text(v);
}

// A preference text as stored (an empty text stays empty).
QVMUser::Text loadAsStored(const char* key) {
    // Only a missing (null) object is none; a stored "" comes back as an empty text, which the
    // device token keeps.
    if (defaults()->objectForKey(key).is_null()) return std::nullopt;
    return defaults()->stringForKey(key);
}

QVMUser::Text loadSecret(const char* key, bool emptyIsNone) {
    auto v = dev::Keychain::passwordForService(QVMUser::kSessionService, key);
    // emptyIsNone decides whether an empty keychain item means absent: the tokens drop it, the
    // purse values keep "".
    if (!v || (emptyIsNone && v->empty())) return std::nullopt;
    // Each loaded secret is passed to fnd::Log::addSecret, as storeSecret does for written ones.
    fnd::Log::addSecret(*v);
    return v;
}

// synchronize routes these keys to the keychain and quitLogin deletes them from it; every other
// key goes to preferences.
const char* const kSecretKeys[] = {QVMUser::kLoginTokenKey, QVMUser::kAccessTokenKey, QVMUser::kPurseKey,
                                   QVMUser::kPurseIdKey,    QVMUser::kPursesignKey,   QVMUser::kPursetimestampKey};

bool isSecretKey(const std::string& key) {
    for (const char* k : kSecretKeys)
        if (key == k) return true;
    return false;
}

std::string hashGesture(const std::string& pattern, const std::string& salt, int iterations) {
    // Returns the raw 32-byte derived key; setGesturePassword hex-encodes it for the record, and
    // verifyGesturePassword compares it raw against the decoded hash.
    return dev::crypto::pbkdf2Sha256(pattern, salt, iterations, kHashBytes);
}

} // namespace

std::shared_ptr<QVMUser> QVMUser::sharedUser() { return fnd::shared<QVMUser>(); }

QVMUser::QVMUser() {
    // User id, name and phone treat an empty stored text as no value, as the tokens do; the purse
    // values keep an empty one.
    userId_ = loadNonEmpty(kUserIdKey);
    userName_ = loadNonEmpty(kUserNameKey);
    loginToken_ = loadSecret(kLoginTokenKey, true);
    accessToken_ = loadSecret(kAccessTokenKey, true);
    phone_ = loadNonEmpty(kPhoneKey);
    purse_ = loadSecret(kPurseKey, false);
    purseId_ = loadSecret(kPurseIdKey, false);
    pursesign_ = loadSecret(kPursesignKey, false);
    pursetimestamp_ = loadSecret(kPursetimestampKey, false);
    deviceToken_ = loadAsStored(kDeviceTokenKey);
    const nlohmann::json needComplete = defaults()->objectForKey(kIsNeedCompleteKey);
    // isNeedComplete is loaded only when it is stored as a number, so the "" written for none
    // leaves it unset.
    if (needComplete.is_number()) isNeedComplete_ = defaults()->integerForKey(kIsNeedCompleteKey);
}

QVMUser::Text QVMUser::read(Text QVMUser::*field) const {
    // read takes a member pointer, so each getter returns a copy taken under the lock instead of a
    // reference to the field.
    std::lock_guard lock(mutex_);
    return this->*field;
}

QVMUser::Text QVMUser::userId() const { return read(&QVMUser::userId_); }
QVMUser::Text QVMUser::userName() const { return read(&QVMUser::userName_); }
QVMUser::Text QVMUser::loginToken() const { return read(&QVMUser::loginToken_); }
QVMUser::Text QVMUser::accessToken() const { return read(&QVMUser::accessToken_); }
QVMUser::Text QVMUser::phone() const { return read(&QVMUser::phone_); }
QVMUser::Text QVMUser::purse() const { return read(&QVMUser::purse_); }
QVMUser::Text QVMUser::purseId() const { return read(&QVMUser::purseId_); }
QVMUser::Text QVMUser::pursesign() const { return read(&QVMUser::pursesign_); }
QVMUser::Text QVMUser::pursetimestamp() const { return read(&QVMUser::pursetimestamp_); }
QVMUser::Text QVMUser::deviceToken() const { return read(&QVMUser::deviceToken_); }
QVMUser::Text QVMUser::headPic() const { return read(&QVMUser::headPic_); }

std::optional<long long> QVMUser::isNeedComplete() const {
    std::lock_guard lock(mutex_);
    return isNeedComplete_;
}

bool QVMUser::isLogin() const {
    std::lock_guard lock(mutex_);
    // Logged in means a non-empty user id; the tokens are not checked.
    return userId_ && !userId_->empty();
}

QVMUser::Session QVMUser::session() const {
    // All fields are copied under one lock so a request never mixes values from two sessions;
    // isLogin follows the same rule as isLogin().
    std::lock_guard lock(mutex_);
    Session s;
    s.userId = userId_;
    s.userName = userName_;
    s.loginToken = loginToken_;
    s.accessToken = accessToken_;
    s.phone = phone_;
    s.purse = purse_;
    s.purseId = purseId_;
    s.pursesign = pursesign_;
    s.pursetimestamp = pursetimestamp_;
    s.isLogin = userId_ && !userId_->empty();
    return s;
}

void QVMUser::storeText(Text QVMUser::*field, const Text& v, const char* key) {
    {
        std::lock_guard lock(mutex_);
        Text& held = this->*field;
        // A held none never equals anything, so setting none over none stores again.
        if (held && v && *held == *v) return;
        held = v;
    }
    // Stored with no lock held (the preferences and the keychain take their
    // own); a racing setter's newer value is stored again last.
    fnd::storeNewest(mutex_, v, [&] { return this->*field; }, [&](const Text& t) { synchronize(t, key); });
}

void QVMUser::storeSecret(const Text& value, const std::string& key) {
    if (value) fnd::Log::addSecret(*value);
    // None is written as an empty item rather than deleted; loadSecret then reads it as none for
    // the tokens or as "" for the purse values.
    dev::Keychain::setPassword(value.value_or(""), kSessionService, key);
}

void QVMUser::synchronize(const Text& value, const std::string& key) {
    // The key decides the store, not the field, so a secret key passed in from outside also lands
    // in the keychain.
    if (isSecretKey(key)) {
        storeSecret(value, key);
        return;
    }
    auto prefs = defaults();
    prefs->setString(value.value_or(""), key);
    prefs->synchronize();
}

void QVMUser::setUserId(const Text& v) { storeText(&QVMUser::userId_, v, kUserIdKey); }
void QVMUser::setUserName(const Text& v) { storeText(&QVMUser::userName_, v, kUserNameKey); }
void QVMUser::setLoginToken(const Text& v) { storeText(&QVMUser::loginToken_, v, kLoginTokenKey); }
void QVMUser::setAccessToken(const Text& v) { storeText(&QVMUser::accessToken_, v, kAccessTokenKey); }
void QVMUser::setPhone(const Text& v) { storeText(&QVMUser::phone_, v, kPhoneKey); }
void QVMUser::setPurse(const Text& v) { storeText(&QVMUser::purse_, v, kPurseKey); }
void QVMUser::setPurseId(const Text& v) { storeText(&QVMUser::purseId_, v, kPurseIdKey); }
void QVMUser::setPursesign(const Text& v) { storeText(&QVMUser::pursesign_, v, kPursesignKey); }
void QVMUser::setPursetimestamp(const Text& v) {
    storeText(&QVMUser::pursetimestamp_, v, kPursetimestampKey);
}
void QVMUser::setDeviceToken(const Text& v) {
    storeText(&QVMUser::deviceToken_, v, kDeviceTokenKey);
}

void QVMUser::setIsNeedComplete(const std::optional<long long>& v) {
    {
        std::lock_guard lock(mutex_);
        // Unlike storeText there is no equality check, so every call writes the preference.
        isNeedComplete_ = v;
    }
    auto prefs = defaults();
    fnd::storeNewest(mutex_, v, [&] { return isNeedComplete_; }, [&](const std::optional<long long>& stored) {
        if (stored) prefs->setInteger(*stored, kIsNeedCompleteKey);
        else prefs->setString("", kIsNeedCompleteKey);
        prefs->synchronize();
    });
}

void QVMUser::setHeadPic(const Text& v) {
    // headPic is never persisted, so it is none after each launch until set.
    std::lock_guard lock(mutex_);
    headPic_ = v;
}

QVMUser::Text QVMUser::gestureKey() const {
    const Text id = userId();
    // Without a user id there is no key, and every gesture operation then returns false, returns 0
    // or does nothing.
    if (!id || id->empty()) return std::nullopt;
    // Example: device identifier "D" and user id "42" give the account "D42".
    return NewUUID::identifier() + *id;
}

bool QVMUser::setGesturePassword(const std::string& pattern) {
    const Text key = gestureKey();
    if (!key) return false;
    // Each record carries its own count, so a changed setting never breaks a stored hash.
    const int iterations = static_cast<int>(std::clamp(
        fnd::Settings::shared()->integer(kGestureIterationsSetting, kHashIterations), 1LL, kMaxHashIterations));
    const std::string salt = dev::crypto::randomBytes(kSaltBytes);
    const std::string record = std::string(kHashScheme) + "$" + std::to_string(iterations) + "$" +
                               dev::crypto::hexEncode(salt) + "$" +
                               dev::crypto::hexEncode(hashGesture(pattern, salt, iterations));
    // The old failure count is dropped only after the new record is stored, so a failed write
    // keeps both the old pattern and its count.
    if (dev::Keychain::setPassword(record, kGestureService, *key) != dev::KeychainStatus::Success) return false;
    dev::Keychain::deletePasswordForService(kGestureFailuresService, *key);
    return true;
}

bool QVMUser::verifyGesturePassword(const std::string& pattern) const {
    const Text key = gestureKey();
    if (!key) return false;
    const auto record = dev::Keychain::passwordForService(kGestureService, *key);
    if (!record) return false;
    // scheme$iterations$salt$hash
    const size_t a = record->find('$');
    const size_t b = a == std::string::npos ? a : record->find('$', a + 1);
    const size_t c = b == std::string::npos ? b : record->find('$', b + 1);
    if (c == std::string::npos || record->substr(0, a) != kHashScheme) return false;
    const std::string iterText = record->substr(a + 1, b - a - 1);
    // At most 8 digits keeps the value below 10^8, so atoll cannot overflow before the range
    // check; "100000" passes, while "1e5" and "" fail.
    if (iterText.empty() || iterText.size() > 8 || iterText.find_first_not_of("0123456789") != std::string::npos)
        return false;
    const long long iterations = std::atoll(iterText.c_str());
    const auto salt = dev::crypto::hexDecode(record->substr(b + 1, c - b - 1));
    const auto expected = dev::crypto::hexDecode(record->substr(c + 1));
    // Salt and hash must both be valid hex and the hash exactly 32 bytes; the record's own round
    // count is used, not the current setting.
    if (iterations < 1 || iterations > kMaxHashIterations || !salt || !expected || expected->size() != kHashBytes) return false;
    // constantTimeEquals compares without stopping at the first differing byte.
    return dev::crypto::constantTimeEquals(hashGesture(pattern, *salt, static_cast<int>(iterations)), *expected);
}

bool QVMUser::hasGesturePassword() const {
    const Text key = gestureKey();
    // Only presence is checked, so a record that verifyGesturePassword would reject still counts
    // as set.
    return key && dev::Keychain::contains(kGestureService, *key);
}

void QVMUser::clearGesturePassword() {
    const Text key = gestureKey();
    if (!key) return;
    dev::Keychain::deletePasswordForService(kGestureService, *key);
    // Both the hash and its failure count are removed, so a new pattern starts at zero failures.
    dev::Keychain::deletePasswordForService(kGestureFailuresService, *key);
}

long QVMUser::gestureFailureCount() const {
    const Text key = gestureKey();
    if (!key) return 0;
    const auto stored = dev::Keychain::passwordForService(kGestureFailuresService, *key);
    // Anything but one to six digits reads as 0, so a damaged counter gives the attempts back.
    if (!stored || stored->empty() || stored->size() > 6 || stored->find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::atol(stored->c_str());
}

long QVMUser::addGestureFailure() {
    const Text key = gestureKey();
    if (!key) return 0;
    // A stored 4 becomes 5; the cap keeps the written text within the six digits
    // gestureFailureCount accepts.
    const long count = std::min(gestureFailureCount() + 1, kMaxGestureFailures);
    // The keychain status is ignored, so the computed count is returned even when it was not
    // stored.
    dev::Keychain::setPassword(std::to_string(count), kGestureFailuresService, *key);
    return count;
}

void QVMUser::resetGestureFailures() {
    const Text key = gestureKey();
    if (key) dev::Keychain::deletePasswordForService(kGestureFailuresService, *key);
}

void QVMUser::setPushLogoutStep(std::function<void()> step) {
    std::lock_guard lock(mutex_);
    // Steps are set under the lock and copied out by quitLogin before they run, so a step may call
    // back into this object without deadlock.
    pushLogoutStep_ = std::move(step);
}

void QVMUser::setClearAccountInfoStep(std::function<void()> step) {
    std::lock_guard lock(mutex_);
    clearAccountInfoStep_ = std::move(step);
}

void QVMUser::quitLogin() {
    // The secrets and preferences it deletes and resets (the account's too)
    // are written once each.
    dev::KeychainBatch secrets;
    fnd::UserDefaults::Batch preferences(defaults());
    // The generation is bumped before anything is cleared, so replies to requests already sent no
    // longer match it.
    beginSession();
    std::function<void()> pushLogout, clearAccountInfo;
    {
        std::lock_guard lock(mutex_);
        pushLogout = pushLogoutStep_;
        clearAccountInfo = clearAccountInfoStep_;
    }
    // The push logout builds its request while the user id is still in place.
    if (pushLogout) pushLogout();
    // Account info is cleared after the push logout and before the notification.
    if (clearAccountInfo) clearAccountInfo();
    fnd::NotificationCenter::defaultCenter()->post(kLogOutNotification);

    auto prefs = defaults();
    // Each setter below still writes, because a held value never equals none and none never equals
    // none, so these removals and the setters' "" writes both go into the open batches.
    for (const char* key : {kUserIdKey, kUserNameKey, kPhoneKey, kIsNeedCompleteKey})
        prefs->removeObjectForKey(key);
    prefs->synchronize();
    for (const char* key : kSecretKeys) dev::Keychain::deletePasswordForService(kSessionService, key);

    setUserName(std::nullopt);
    setLoginToken(std::nullopt);
    setAccessToken(std::nullopt);
    setPhone(std::nullopt);
    setIsNeedComplete(std::nullopt);
    setPurse(std::nullopt);
    setPurseId(std::nullopt);
    setPursesign(std::nullopt);
    setPursetimestamp(std::nullopt);
    setHeadPic(std::nullopt);
    // The user id goes last, so isLogin stays true until every other field is cleared.
    setUserId(std::nullopt);

    // Every cookie in the shared store is removed, not only this account's.
    net::CookieStore::shared()->deleteAllCookies();
}
