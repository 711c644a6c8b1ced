/*
 * Reads and writes one boolean under kFirstLoginKey in the standard preferences. A write is
 * followed at once by synchronize.
 */
#include "Tool/Category/NSUserDefaults/NSUserDefaults+QVMUserDefault.h"

#include "platform/foundation/UserDefaults.h"

namespace ext {

void synchronizeFirstLogin(bool firstLogin) {
    auto defaults = fnd::UserDefaults::standardUserDefaults();
    defaults->setBool(firstLogin, kFirstLoginKey);
    defaults->synchronize();
}

bool isFirstLoginWithUserDefaultValue() { return fnd::UserDefaults::standardUserDefaults()->boolForKey(kFirstLoginKey); }

} // namespace ext
