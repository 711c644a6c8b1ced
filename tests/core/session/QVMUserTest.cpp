/*
 * Tests QVMUser, the shared session. It checks which fields survive a restart and where they are
 * kept: plain fields in the user defaults, tokens and purse values in the keychain under
 * kSessionService, headPic in memory only. It also covers the store-on-change rule, the order of
 * quitLogin's steps, and gesture passwords stored as salted PBKDF2 records with per-user failure
 * counts in the keychain. A final test stalls one preferences write to show that readers on other
 * threads are not blocked. logIn() fills every field with a distinct marker so the preferences
 * file text can be searched for each one.
 */
#include <atomic>
#include <fstream>
#include <future>
#include <latch>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/session/NewUUID.h"
#include "core/session/QVMUser.h"
#include "platform/device/Keychain.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "platform/foundation/FileManager.h"
#include "platform/testing/HarvestTest.h"
#include "tests/platform/foundation/AwaitOrDie.h"

class QVMUserTest : public harness::HarvestTest {
protected:
    std::shared_ptr<QVMUser> user() { return QVMUser::sharedUser(); }
    std::shared_ptr<fnd::UserDefaults> prefs() { return fnd::UserDefaults::standardUserDefaults(); }
    void restart() {
        fnd::Registry::shared().reset();
        prefs()->reload();
    }
    void logIn() {
        auto u = user();
        u->setUserId("10086");
        u->setUserName("zoquser");
        u->setLoginToken("login-token-secret");
        u->setAccessToken("access-token-secret");
        u->setPhone("13812345678");
        u->setIsNeedComplete(1);
        u->setPurse("purse-value");
        u->setPurseId("purse-id-value");
        u->setPursesign("purse-sign-value");
        u->setPursetimestamp("1796090400");
        u->setDeviceToken("a1b2c3d4");
        u->setHeadPic("head.png");
    }
    std::string prefsFileText() {
        std::ifstream in(prefs()->path());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // containsKey cannot tell a stored empty text from a value, so this checks for an empty string
    // explicitly.
    bool preferenceIsEmptyText(const char* key) {
        const auto v = prefs()->objectForKey(key);
        return v.is_string() && v.get<std::string>().empty();
    }
};

TEST_F(QVMUserTest, FieldsSurviveARestart) {
    EXPECT_FALSE(user()->isLogin());
    logIn();
    EXPECT_TRUE(user()->isLogin());
    restart();
    auto u = user();
    EXPECT_TRUE(u->isLogin());
    EXPECT_EQ(u->userId(), "10086");
    EXPECT_EQ(u->userName(), "zoquser");
    EXPECT_EQ(u->loginToken(), "login-token-secret");
    EXPECT_EQ(u->accessToken(), "access-token-secret");
    EXPECT_EQ(u->phone(), "13812345678");
    EXPECT_EQ(u->isNeedComplete(), 1);
    EXPECT_EQ(u->purse(), "purse-value");
    EXPECT_EQ(u->purseId(), "purse-id-value");
    EXPECT_EQ(u->pursesign(), "purse-sign-value");
    EXPECT_EQ(u->pursetimestamp(), "1796090400");
    EXPECT_EQ(u->deviceToken(), "a1b2c3d4");
    EXPECT_EQ(u->headPic(), std::nullopt); // memory only
}

TEST_F(QVMUserTest, SecretsLiveInTheKeychainNotInThePreferences) {
    logIn();
    EXPECT_EQ(prefs()->stringForKey(QVMUser::kUserIdKey), "10086");
    EXPECT_EQ(prefs()->stringForKey(QVMUser::kPhoneKey), "13812345678");
    const std::string file = prefsFileText();
    // None of the secret markers, including the purse timestamp, may appear anywhere in the
    // preferences file.
    for (const char* secret : {"login-token-secret", "access-token-secret", "purse-value", "purse-id-value",
                               "purse-sign-value", "1796090400"})
        EXPECT_EQ(file.find(secret), std::string::npos) << secret;
    for (const char* key : {QVMUser::kLoginTokenKey, QVMUser::kAccessTokenKey, QVMUser::kPurseKey})
        EXPECT_FALSE(prefs()->containsKey(key)) << key;
    EXPECT_EQ(dev::Keychain::passwordForService(QVMUser::kSessionService, QVMUser::kAccessTokenKey),
              "access-token-secret");

    // A direct write under a secret's key is routed to the keychain too.
    user()->synchronize(std::string("written-directly"), QVMUser::kLoginTokenKey);
    EXPECT_FALSE(prefs()->containsKey(QVMUser::kLoginTokenKey));
    EXPECT_EQ(dev::Keychain::passwordForService(QVMUser::kSessionService, QVMUser::kLoginTokenKey), "written-directly");
}

// The change check compares against the in-memory value, so after the keychain entry is deleted an
// equal value is not written back, while a different one is.
TEST_F(QVMUserTest, StoresOnlyOnChange) {
    auto u = user();
    u->setAccessToken("token-1");
    // Removed behind the user's back: an equal value must not write again.
    dev::Keychain::deletePasswordForService(QVMUser::kSessionService, QVMUser::kAccessTokenKey);
    u->setAccessToken("token-1");
    EXPECT_FALSE(dev::Keychain::contains(QVMUser::kSessionService, QVMUser::kAccessTokenKey));
    u->setAccessToken("token-2");
    EXPECT_TRUE(dev::Keychain::contains(QVMUser::kSessionService, QVMUser::kAccessTokenKey));

    // None over none still stores an empty text.
    prefs()->removeObjectForKey(QVMUser::kPhoneKey);
    u->setPhone(std::nullopt);
    EXPECT_TRUE(preferenceIsEmptyText(QVMUser::kPhoneKey));
}

TEST_F(QVMUserTest, EmptyOrClearedUserIdIsLoggedOut) {
    user()->setUserId("");
    EXPECT_FALSE(user()->isLogin());
    user()->setUserId("42");
    user()->setUserId(std::nullopt);
    // A cleared id is stored as an empty text and reads back as nullopt after the restart.
    EXPECT_TRUE(preferenceIsEmptyText(QVMUser::kUserIdKey));
    restart();
    EXPECT_FALSE(user()->isLogin());
    EXPECT_EQ(user()->userId(), std::nullopt);
}

TEST_F(QVMUserTest, QuitLoginRunsItsStepsInOrder) {
    logIn();
    net::Cookie cookie;
    cookie.name = "PURSE";
    cookie.value = "v";
    cookie.domain = "example.com";
    net::CookieStore::shared()->setCookie(cookie);

    std::vector<std::string> order;
    auto u = user();
    // The push step records the user id it sees, which proves it runs while the user is still set.
    u->setPushLogoutStep([&] { order.push_back("push:" + u->userId().value_or("-")); });
    u->setClearAccountInfoStep([&] { order.push_back("account"); });
    auto token = fnd::NotificationCenter::defaultCenter()->addObserver(QVMUser::kLogOutNotification, [&](const fnd::Notification&) {
        order.push_back(std::string("notified:") + (u->isLogin() ? "in" : "out") + ":" +
                        u->accessToken().value_or("-") + ":" + std::to_string(net::CookieStore::shared()->cookies().size()));
    });
    u->quitLogin();
    // Both steps run first. The notification comes last but is posted while the user is still
    // logged in, with the token and the one cookie present, so clearing happens only after
    // observers have run.
    EXPECT_EQ(order, (std::vector<std::string>{"push:10086", "account", "notified:in:access-token-secret:1"}));

    EXPECT_FALSE(u->isLogin());
    for (auto field : {u->userId(), u->userName(), u->loginToken(), u->accessToken(), u->phone(), u->headPic(),
                       u->purse(), u->purseId(), u->pursesign(), u->pursetimestamp()})
        EXPECT_EQ(field, std::nullopt);
    EXPECT_EQ(u->isNeedComplete(), std::nullopt);
    EXPECT_TRUE(net::CookieStore::shared()->cookies().empty());
    for (const char* key : {QVMUser::kUserIdKey, QVMUser::kUserNameKey, QVMUser::kPhoneKey, QVMUser::kIsNeedCompleteKey})
        EXPECT_TRUE(preferenceIsEmptyText(key)) << key;
    // The device token is kept through logout and across the restart.
    EXPECT_EQ(u->deviceToken(), "a1b2c3d4");

    restart();
    auto again = user();
    EXPECT_FALSE(again->isLogin());
    EXPECT_EQ(again->userName(), std::nullopt);
    EXPECT_EQ(again->accessToken(), std::nullopt);
    EXPECT_EQ(again->purse(), ""); // cleared purse values come back as empty texts
    EXPECT_EQ(again->pursetimestamp(), "");
    EXPECT_EQ(again->deviceToken(), "a1b2c3d4");
}

TEST_F(QVMUserTest, GesturePasswordIsAHashPerDeviceAndUser) {
    // 1000 iterations keeps hashing fast here; the default is the much slower count tested further
    // down.
    fnd::Settings::shared()->set(QVMUser::kGestureIterationsSetting, 1000);
    auto u = user();
    EXPECT_EQ(u->gestureKey(), std::nullopt);
    // Without a user id there is no gesture key, so the set fails and nothing is stored.
    EXPECT_FALSE(u->setGesturePassword("01258")); // no user: nothing to key it on
    EXPECT_FALSE(u->hasGesturePassword());

    u->setUserId("10086");
    // The gesture key is the device identifier with the user id appended, so each device and user
    // pair has its own record.
    EXPECT_EQ(u->gestureKey(), NewUUID::identifier() + "10086");
    EXPECT_FALSE(u->hasGesturePassword());
    ASSERT_TRUE(u->setGesturePassword("01258"));
    EXPECT_TRUE(u->hasGesturePassword());
    EXPECT_TRUE(u->verifyGesturePassword("01258"));
    EXPECT_FALSE(u->verifyGesturePassword("0125"));
    EXPECT_FALSE(u->verifyGesturePassword(""));

    const auto record = dev::Keychain::passwordForService(QVMUser::kGestureService, *u->gestureKey());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->find("01258"), std::string::npos);
    // The keychain record starts with the scheme and iteration count, and must not hold the
    // pattern itself.
    EXPECT_EQ(record->rfind("pbkdf2-sha256$1000$", 0), 0u);
    EXPECT_FALSE(prefs()->containsKey(*u->gestureKey()));
    ASSERT_TRUE(u->setGesturePassword("01258"));
    EXPECT_NE(dev::Keychain::passwordForService(QVMUser::kGestureService, *u->gestureKey()), record); // fresh salt

    // Another user on this device has none; the first one's survives logout.
    u->quitLogin();
    EXPECT_FALSE(u->hasGesturePassword());
    u->setUserId("20000");
    EXPECT_FALSE(u->hasGesturePassword());
    u->setUserId("10086");
    EXPECT_TRUE(u->verifyGesturePassword("01258"));

    u->clearGesturePassword();
    EXPECT_FALSE(u->hasGesturePassword());
    EXPECT_FALSE(u->verifyGesturePassword("01258"));
}

TEST_F(QVMUserTest, GestureFailuresAreCountedPerUserAndSurviveARestart) {
    fnd::Settings::shared()->set(QVMUser::kGestureIterationsSetting, 1000);
    auto u = user();
    // Without a user nothing is counted, and the call returns 0.
    EXPECT_EQ(u->addGestureFailure(), 0);  // no user: nothing to count on
    u->setUserId("10086");
    ASSERT_TRUE(u->setGesturePassword("01258"));
    EXPECT_EQ(u->gestureFailureCount(), 0);
    EXPECT_EQ(u->addGestureFailure(), 1);
    EXPECT_EQ(u->addGestureFailure(), 2);
    // The count is kept in the keychain under kGestureFailuresService, not in the preferences
    // under the gesture key.
    EXPECT_FALSE(prefs()->containsKey(*u->gestureKey()));

    restart();
    u = user();
    EXPECT_EQ(u->gestureFailureCount(), 2);
    u->setUserId("20000");  // another user's count is their own
    EXPECT_EQ(u->gestureFailureCount(), 0);
    u->setUserId("10086");
    u->quitLogin();  // logging out keeps pattern and count
    u->setUserId("10086");
    EXPECT_EQ(u->gestureFailureCount(), 2);

    u->resetGestureFailures();
    EXPECT_EQ(u->gestureFailureCount(), 0);
    u->addGestureFailure();
    // Setting a new pattern resets the count to 0, and clearing the pattern removes the count's
    // keychain entry.
    ASSERT_TRUE(u->setGesturePassword("3456"));  // a new pattern starts afresh
    EXPECT_EQ(u->gestureFailureCount(), 0);
    u->addGestureFailure();
    u->clearGesturePassword();  // and goes with its count
    EXPECT_EQ(u->gestureFailureCount(), 0);
    EXPECT_FALSE(dev::Keychain::contains(QVMUser::kGestureFailuresService, *u->gestureKey()));
}

TEST_F(QVMUserTest, GestureHashesDefaultToASlowCountAndKeepTheirOwn) {
    auto u = user();
    u->setUserId("10086");
    ASSERT_TRUE(u->setGesturePassword("0124"));
    const auto record = dev::Keychain::passwordForService(QVMUser::kGestureService, *u->gestureKey());
    // Without the setting, records are made with 100000 iterations.
    EXPECT_EQ(record->rfind("pbkdf2-sha256$100000$", 0), 0u);
    fnd::Settings::shared()->set(QVMUser::kGestureIterationsSetting, 10);
    // Verification uses the iteration count stored in the record, not the current setting of 10.
    EXPECT_TRUE(u->verifyGesturePassword("0124"));
}

TEST_F(QVMUserTest, TamperedGestureRecordsNeverVerify) {
    auto u = user();
    u->setUserId("10086");
    const std::string key = *u->gestureKey();
    // Bad records include an empty one, a bare pattern, a non-numeric count, a non-hex salt,
    // another scheme, a digest that cannot match, and an oversized count. None of them may verify,
    // whether checked against a pattern or against the record text itself.
    for (const char* bad : {"", "01258", "pbkdf2-sha256$abc$00$00", "pbkdf2-sha256$1$zz$00", "md5$1$00$00",
                            "pbkdf2-sha256$1$00$0011", "pbkdf2-sha256$999999999$00$00"}) {
        dev::Keychain::setPassword(bad, QVMUser::kGestureService, key);
        EXPECT_FALSE(u->verifyGesturePassword("01258")) << bad;
        EXPECT_FALSE(u->verifyGesturePassword(bad)) << bad;
    }
}

// The user's lock guards its fields only: while a field is being stored (the
// write stalled in the file layer), the session is read on another thread.
TEST_F(QVMUserTest, AFieldBeingStoredBlocksNoReader) {
    auto u = user();
    u->setUserId("10086");
    std::latch inWrite{1}, release{1};
    std::atomic<bool> first{true};
    // The hook stalls only the first write to the preferences file, held by `first`, until
    // `release` counts down. Returning true lets the write go ahead.
    fnd::FileManager::setWriteInterruptHook([&, path = prefs()->path()](const std::string& target) {
        if (target == path && first.exchange(false)) {
            inWrite.count_down();
            release.wait();
        }
        return true;
    });
    auto writer = std::async(std::launch::async, [u] { u->setUserName("zoquser"); });
    inWrite.wait();
    auto reader = std::async(std::launch::async, [u] { return u->session().userId; });
    // awaitOrDie fails the test if the read stays blocked behind the stalled store, instead of
    // hanging forever.
    const auto read = harness::awaitOrDie(reader, "a session read while a field is stored");
    release.count_down();
    harness::awaitOrDie(writer, "the stalled store");
    fnd::FileManager::setWriteInterruptHook(nullptr);
    EXPECT_EQ(read, "10086");
    // After the stall is released, the user name still has to reach the preferences and survive a
    // restart.
    restart();
    EXPECT_EQ(user()->userName(), "zoquser");
}
