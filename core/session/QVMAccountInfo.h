#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

class QVMMyInfoModel;

// What the server says about the logged-in user's account. The
// certification and trade-password flags are kept in user preferences, the
// real name and ID number in the keychain (they identify a person), so all
// four are known at start before the first overview; the rest lives in memory.
class QVMAccountInfo {
public:
    using Text = std::optional<std::string>;
    using Number = std::optional<double>;

    static constexpr const char* kIdCheckedKey = "idChecked";
    static constexpr const char* kRealNameKey = "realName";
    static constexpr const char* kTranspwSettingKey = "transpwSetting";
    static constexpr const char* kIdNumberKey = "idNumber";
    // Keychain service of the real name and the ID number.
    static constexpr const char* kKeychainService = "ZOQAccount";

    static std::shared_ptr<QVMAccountInfo> sharedAccount();
    // Logged in: loads the four kept fields; logged out: clearInfo().
    QVMAccountInfo();

    // Copies all sixteen fields, storing the four kept ones.
    void configAccountModel(const QVMMyInfoModel& model);
    // Empties every field and removes the four kept values.
    void clearInfo();

    // The user passed real-name authentication: an ID number is on record.
    bool isCertificated() const;
    // A trade password is set: transpwSetting is non-zero.
    bool whetherSetTranspwsetting() const;

    // Writes the value ("" for none) under a preference key and flushes.
    void synchronize(const Text& value, const std::string& key);
    void synchronize(const Number& value, const std::string& key);

    Text activity() const;
    Text activityDesc() const;
    Text activityUrl() const;
    Number assetId() const;
    Number cardAmount() const;
    Number couponAmount() const;
    Number idChecked() const;
    Text mobilePhone() const;
    Text realName() const;
    Number riskLevel() const;
    Text riskLevelDesc() const;
    Number transpwSetting() const;
    Number userStatus() const;
    Text idNumber() const;
    Text headPic() const;
    Number accountOpened() const;

    void setActivity(const Text& v);
    void setActivityDesc(const Text& v);
    void setActivityUrl(const Text& v);
    void setAssetId(const Number& v);
    void setCardAmount(const Number& v);
    void setCouponAmount(const Number& v);
    // The four kept setters store their value every time.
    void setIdChecked(const Number& v);
    void setMobilePhone(const Text& v);
    void setRealName(const Text& v);
    void setRiskLevel(const Number& v);
    void setRiskLevelDesc(const Text& v);
    void setTranspwSetting(const Number& v);
    void setUserStatus(const Number& v);
    void setIdNumber(const Text& v);
    void setHeadPic(const Text& v);
    void setAccountOpened(const Number& v);

private:
    template <class T>
    T get(T QVMAccountInfo::*field) const;
    template <class T>
    void set(T QVMAccountInfo::*field, const T& v);
    void storeSecret(const Text& value, const std::string& key);
    // The kept fields: the flags to preferences, the texts to the keychain.
    void keep(Number QVMAccountInfo::*field, const Number& v, const char* key);
    void keep(Text QVMAccountInfo::*field, const Text& v, const char* key);
    template <class T, class Store>
    void keep(T QVMAccountInfo::*field, const T& v, Store store);

    // Guards the fields only; never held while storing them.
    mutable std::mutex mutex_;
    Text activity_, activityDesc_, activityUrl_;
    Number assetId_, cardAmount_, couponAmount_, idChecked_;
    Text mobilePhone_, realName_;
    Number riskLevel_;
    Text riskLevelDesc_;
    Number transpwSetting_, userStatus_;
    Text idNumber_, headPic_;
    Number accountOpened_;
};

// Kept for the one shared instance it has; it holds nothing.
class QVMAccountDetailInfo {
public:
    static std::shared_ptr<QVMAccountDetailInfo> shared();
};
