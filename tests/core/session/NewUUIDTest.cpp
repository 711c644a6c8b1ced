/*
 * Tests NewUUID's device identifier: identifier() prefers a non-empty value in the preferences,
 * falls back to the keychain, and only when both are empty makes a new identifier and stores it in
 * both. restart() drops the shared instances and reloads the preferences to act as a new process.
 */
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "core/session/NewUUID.h"
#include "platform/device/Keychain.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/HarvestTest.h"

class NewUUIDTest : public harness::HarvestTest {
protected:
    std::shared_ptr<fnd::UserDefaults> prefs() { return fnd::UserDefaults::standardUserDefaults(); }
    std::optional<std::string> keychainValue() {
        return dev::Keychain::passwordForService(NewUUID::kKeychainService, NewUUID::kKeychainAccount);
    }
    // A new process: shared instances and in-memory preferences are dropped.
    void restart() {
        fnd::Registry::shared().reset();
        prefs()->reload();
    }
};

TEST_F(NewUUIDTest, FreshInstallMakesAndStoresANewIdentifier) {
    // The instance holds no identifier until identifier() is first called.
    EXPECT_EQ(NewUUID::_instance()->uuid(), std::nullopt);
    const std::string id = NewUUID::identifier();
    // "uuid-" followed by an uppercase 8-4-4-4-12 hex UUID: 5 + 36 = 41 characters.
    EXPECT_TRUE(std::regex_match(id, std::regex("uuid-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
    EXPECT_EQ(id.size(), 41u);
    EXPECT_EQ(prefs()->stringForKey(NewUUID::kPreferenceKey), id);
    EXPECT_EQ(keychainValue(), id);
    // The first-launch marker is set only when a new identifier was made; the reinstall test
    // expects it to be absent.
    EXPECT_EQ(prefs()->stringForKey(NewUUID::kFirstLaunchKey), "YES");
    EXPECT_EQ(NewUUID::_instance()->uuid(), id);
    EXPECT_EQ(NewUUID::identifier(), id);
    restart();
    EXPECT_EQ(NewUUID::identifier(), id);
    // createUUID makes a new value on each call and never returns the stored identifier.
    EXPECT_NE(NewUUID::createUUID(), NewUUID::createUUID());
}

TEST_F(NewUUIDTest, ReinstallRestoresTheKeychainValue) {
    // A keychain value with empty preferences is treated as a reinstall: the value is copied into
    // the preferences.
    dev::Keychain::setPassword("uuid-KEPT", NewUUID::kKeychainService, NewUUID::kKeychainAccount);
    EXPECT_EQ(NewUUID::identifier(), "uuid-KEPT");
    EXPECT_EQ(prefs()->stringForKey(NewUUID::kPreferenceKey), "uuid-KEPT");
    EXPECT_FALSE(prefs()->containsKey(NewUUID::kFirstLaunchKey));
}

TEST_F(NewUUIDTest, PreferencesComeFirst) {
    dev::Keychain::setPassword("uuid-KEYCHAIN", NewUUID::kKeychainService, NewUUID::kKeychainAccount);
    prefs()->setString("uuid-PREFS", NewUUID::kPreferenceKey);
    EXPECT_EQ(NewUUID::identifier(), "uuid-PREFS");
    prefs()->setString("", NewUUID::kPreferenceKey); // an empty text is no identifier
    EXPECT_EQ(NewUUID::identifier(), "uuid-KEYCHAIN");
}

TEST_F(NewUUIDTest, AFailingKeychainStillLeavesTheIdentifierInThePreferences) {
    // A file where the keychain's folder should be: every keychain write fails.
    const auto folder = std::filesystem::path(dev::Keychain::path()).parent_path();
    std::filesystem::create_directories(folder.parent_path());
    std::ofstream(folder.string()) << "blocked";
    const std::string id = NewUUID::identifier();
    EXPECT_EQ(keychainValue(), std::nullopt);
    restart();
    // After the restart, the same identifier has to come from the preferences alone.
    EXPECT_EQ(NewUUID::identifier(), id);
}
