#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The current user: who is logged in, the server's tokens, the purse values
// of the session cookies, the push token and the gesture lock. Plain fields
// are written through to user preferences; the tokens and purse values go to
// the keychain. Safe to read from any thread (requests are built off the
// main thread).
class QVMUser {
public:
    using Text = std::optional<std::string>;

    // Preference keys (the secret ones name keychain items instead).
    static constexpr const char* kUserIdKey = "ZOQUserId";
    static constexpr const char* kUserNameKey = "ZOQUserName";
    static constexpr const char* kLoginTokenKey = "ZOQLoginToken";
    static constexpr const char* kAccessTokenKey = "ZOQAccessToken";
    static constexpr const char* kPhoneKey = "ZOQPhone";
    static constexpr const char* kIsNeedCompleteKey = "ZOQIsNeedComplete";
    static constexpr const char* kPurseKey = "purse";
    static constexpr const char* kPurseIdKey = "purseId";
    static constexpr const char* kPursesignKey = "pursesign";
    static constexpr const char* kPursetimestampKey = "pursetimestamp";
    static constexpr const char* kDeviceTokenKey = "deviceToken";
    // Keychain service of the session secrets and of the gesture hashes.
    static constexpr const char* kSessionService = "ZOQSession";
    static constexpr const char* kGestureService = "ZOQGesture";
    // Keychain service of the failed gesture attempts, under the same account.
    static constexpr const char* kGestureFailuresService = "ZOQGestureFailures";
    static constexpr const char* kLogOutNotification = "LogOutAndCleanData";
    // PBKDF2 rounds of new gesture hashes (default 100000); tests lower it.
    static constexpr const char* kGestureIterationsSetting = "gesture.hashIterations";

    // Everything a request needs, read under one lock.
    struct Session {
        Text userId, userName, loginToken, accessToken, phone;
        Text purse, purseId, pursesign, pursetimestamp;
        bool isLogin = false;

        bool operator==(const Session&) const = default;
    };

    static std::shared_ptr<QVMUser> sharedUser();
    QVMUser(); // loads from preferences and keychain

    Text userId() const;
    Text userName() const;
    Text loginToken() const;
    Text accessToken() const;
    Text phone() const;
    Text purse() const;
    Text purseId() const;
    Text pursesign() const;
    Text pursetimestamp() const;
    Text deviceToken() const;
    std::optional<long long> isNeedComplete() const;
    Text headPic() const;
    bool isLogin() const;
    Session session() const;

    // Store on change: an equal value does nothing; none is stored as "".
    void setUserId(const Text& v);
    void setUserName(const Text& v);
    void setLoginToken(const Text& v);
    void setAccessToken(const Text& v);
    void setPhone(const Text& v);
    void setPurse(const Text& v);
    void setPurseId(const Text& v);
    void setPursesign(const Text& v);
    void setPursetimestamp(const Text& v);
    void setDeviceToken(const Text& v);
    void setIsNeedComplete(const std::optional<long long>& v);
    void setHeadPic(const Text& v); // memory only

    // Gesture lock of the current user on this device, kept as a salted
    // PBKDF2-SHA256 hash. Without a user id there is none and set does nothing.
    // Setting and clearing a pattern also drop its failed attempts.
    bool setGesturePassword(const std::string& pattern);
    bool verifyGesturePassword(const std::string& pattern) const;
    bool hasGesturePassword() const;
    void clearGesturePassword();
    // Failed gesture attempts of the current user, kept in the keychain so
    // that neither a new screen nor a relaunch gives new tries. Without a
    // user id there are none to count (0).
    long gestureFailureCount() const;
    // Counts one more failure and returns the new count.
    long addGestureFailure();
    // A correct pattern starts the count again.
    void resetGestureFailures();
    // The keychain account of the gesture hash: device identifier + user id.
    Text gestureKey() const;

    // Writes the value ("" for none) under the preference key and flushes;
    // the keys of the session secrets go to the keychain instead.
    void synchronize(const Text& value, const std::string& key);

    // Logout steps that belong to other services: the push-server logout and
    // clearing the account info. quitLogin runs them first, in this order.
    void setPushLogoutStep(std::function<void()> step);
    void setClearAccountInfoStep(std::function<void()> step);

    // The session a request is sent under: it changes at every login and at
    // quitLogin, so a reply to a request of an earlier session can be told.
    uint64_t sessionGeneration() const { return sessionGeneration_.load(); }
    // A login is being applied: replies to requests sent before it are stale.
    void beginSession() { ++sessionGeneration_; }

    // A new session generation first (replies still out are stale), then the
    // push logout, account info cleared, "LogOutAndCleanData" (observers still
    // see the user), stored session removed, fields cleared, cookies deleted.
    // The device token and the gesture hashes are kept.
    void quitLogin();

private:
    void storeText(Text QVMUser::*field, const Text& v, const char* key);
    void storeSecret(const Text& value, const std::string& key);
    Text read(Text QVMUser::*field) const;

    mutable std::mutex mutex_; // guards the fields only; never held while storing them
    Text userId_, userName_, loginToken_, accessToken_, phone_;
    Text purse_, purseId_, pursesign_, pursetimestamp_, deviceToken_, headPic_;
    std::optional<long long> isNeedComplete_;
    std::function<void()> pushLogoutStep_;
    std::function<void()> clearAccountInfoStep_;
    std::atomic<uint64_t> sessionGeneration_{0};
};
