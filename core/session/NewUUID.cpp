/*
 * Returns the device identifier, looking first in preferences, then in the keychain, and otherwise
 * making a new one. A value found in the keychain is copied back into preferences. A new value
 * goes to both places and also sets the first-launch flag. The shared holder caches whichever
 * value was returned, under its mutex.
 */
#include "core/session/NewUUID.h"

#include "platform/device/Crypto.h"
#include "platform/device/Keychain.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/Unlocked.h"
#include "platform/foundation/UserDefaults.h"

std::shared_ptr<NewUUID> NewUUID::_instance() { return fnd::shared<NewUUID>(); }

std::string NewUUID::createUUID() { return dev::crypto::uuidString(); }

std::optional<std::string> NewUUID::uuid() const {
    std::lock_guard lock(mutex_);
    return uuid_;
}

void NewUUID::setUuid(const std::optional<std::string>& uuid) {
    std::lock_guard lock(mutex_);
    uuid_ = uuid;
}

std::string NewUUID::madeIdentifier() {
    // makeOnce keeps the first value made in made_. A second thread that also found nothing stored
    // gets that same value, not a new UUID.
    const std::string made = *fnd::makeOnce(mutex_, made_, [] { return "uuid-" + createUUID(); });
    setUuid(made);
    return made;
}

std::string NewUUID::identifier() {
    // Headers are built on worker threads too; no lock is held over the
    // preferences and the keychain, which take their own.
    auto holder = _instance();
    auto defaults = fnd::UserDefaults::standardUserDefaults();

    const std::string stored = defaults->stringForKey(kPreferenceKey);
    // An empty stored string counts as absent and falls through to the keychain.
    if (!stored.empty()) {
        holder->setUuid(stored);
        return stored;
    }

    const auto kept = dev::Keychain::passwordForService(kKeychainService, kKeychainAccount);
    if (kept && !kept->empty()) {
        holder->setUuid(*kept);
        // Copying the keychain value into preferences makes the next call stop at the first
        // lookup.
        defaults->setString(*kept, kPreferenceKey);
        defaults->synchronize();
        return *kept;
    }

    const std::string made = holder->madeIdentifier();
    dev::Keychain::setPassword(made, kKeychainService, kKeychainAccount);
    defaults->setString(made, kPreferenceKey);
    defaults->synchronize();
    // The first-launch flag is written only when the identifier is new, not when it comes back
    // from the keychain after a reinstall.
    defaults->setString("YES", kFirstLaunchKey);
    defaults->synchronize();
    return made;
}
