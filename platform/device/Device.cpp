/*
 * Reports device facts such as model, OS name and version, screen pixel size, advertising
 * identifier, carrier, radio technology and IPv4 interface addresses. Each value is guarded by one
 * mutex. A value that is set overrides the machine's own; otherwise the screen size is read from
 * the main screen and the addresses from a list cached for one second. ipAddress picks the address
 * of the interface named in the settings.
 */
#include "platform/device/Device.h"

#include <sys/utsname.h>

#include <chrono>
#include <mutex>

#include "platform/device/Crypto.h"
#include "platform/foundation/Registry.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Screen.h"
#include "platform/net/Reachability.h"

namespace dev {

namespace {

// Every request header carries the address: read the interface list at most
// once a second (real time) instead of on every request.
std::vector<InterfaceAddress> systemInterfaceAddresses() {
    // These statics form a process-wide cache shared by every Device, guarded by its own mutex.
    static std::mutex mutex;
    static std::vector<InterfaceAddress> cached;
    static std::chrono::steady_clock::time_point readAt;
    static bool valid = false;
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex);
    // A read within one second of the last one returns a copy of the cached list.
    if (valid && now - readAt < std::chrono::seconds(1)) return cached;
    std::vector<InterfaceAddress> out;
    for (const auto& entry : net::Reachability::interfaces())
        if (entry.ipv4) out.push_back({entry.name, entry.address});
    cached = out;
    readAt = now;
    valid = true;
    return out;
}

} // namespace

std::shared_ptr<Device> Device::current() { return fnd::shared<Device>(); }

Device::Device() : model_("HarvestPhone"), localizedModel_("HarvestPhone") {
    utsname u{};
    // If uname fails, fixed fallback values are used so the name and version are never empty.
    if (uname(&u) == 0) {
        systemName_ = u.sysname;
        systemVersion_ = u.release;
    } else {
        systemName_ = "Linux";
        systemVersion_ = "0";
    }
    // A new identifier is made for each Device object unless it is set later.
    advertisingIdentifier_ = crypto::uuidString();
}

// Every getter and setter locks mutex_. Getters return copies, so callers never hold references
// into the object.
#define DEVICE_PROPERTY(Type, getter, setter, member)   \
    Type Device::getter() const {                       \
        std::lock_guard lock(mutex_);                   \
        return member;                                  \
    }                                                   \
    void Device::setter(const Type& v) {                \
        std::lock_guard lock(mutex_);                   \
        member = v;                                     \
    }

DEVICE_PROPERTY(std::string, model, setModel, model_)
DEVICE_PROPERTY(std::string, localizedModel, setLocalizedModel, localizedModel_)
DEVICE_PROPERTY(std::string, systemName, setSystemName, systemName_)
DEVICE_PROPERTY(std::string, systemVersion, setSystemVersion, systemVersion_)
DEVICE_PROPERTY(std::string, advertisingIdentifier, setAdvertisingIdentifier, advertisingIdentifier_)
DEVICE_PROPERTY(std::optional<std::string>, carrierName, setCarrierName, carrierName_)
DEVICE_PROPERTY(std::optional<std::string>, currentRadioAccessTechnology, setCurrentRadioAccessTechnology, radio_)
DEVICE_PROPERTY(bool, isAdvertisingTrackingEnabled, setAdvertisingTrackingEnabled, trackingEnabled_)

#undef DEVICE_PROPERTY

PixelSize Device::screenPixelSize() const {
    {
        std::lock_guard lock(mutex_);
        // The lock is released before querying the screen. For example, a screen of 390x844 points
        // at scale 3 gives 1170x2532.
        if (pixels_) return *pixels_;
    }
    auto screen = gfx::Screen::main();
    return {screen->size().width * screen->scale(), screen->size().height * screen->scale()};
}

void Device::setScreenPixelSize(const PixelSize& size) {
    std::lock_guard lock(mutex_);
    pixels_ = size;
}

std::optional<std::vector<InterfaceAddress>> Device::interfaceAddresses() const {
    {
        std::lock_guard lock(mutex_);
        // interfacesSet_ separates "set to none", which means the list cannot be read, from "never
        // set". After any set, even one to nullopt, the system list is no longer consulted.
        if (interfacesSet_) return interfaces_;
    }
    return systemInterfaceAddresses();
}

void Device::setInterfaceAddresses(const std::optional<std::vector<InterfaceAddress>>& v) {
    std::lock_guard lock(mutex_);
    interfacesSet_ = true;
    interfaces_ = v;
}

std::string Device::ipInterfaceName() const {
    // The setting is read on each call, so changing it takes effect immediately.
    return fnd::Settings::shared()->string(kIPInterfaceSetting, kDefaultIPInterface);
}

std::string Device::ipAddress() const {
    const auto list = interfaceAddresses();
    // The text "error" is returned both when the list is unavailable and when no entry matches.
    if (!list) return "error";
    const std::string name = ipInterfaceName();
    std::string found = "error";
    for (const auto& entry : *list)
        if (entry.name == name) found = entry.address; // the last one wins
    return found;
}

} // namespace dev
