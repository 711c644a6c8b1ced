#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dev {

// Radio access technologies of the cellular connection.
namespace radio {
inline constexpr const char* kGPRS = "GPRS";
inline constexpr const char* kEdge = "Edge";
inline constexpr const char* kWCDMA = "WCDMA";
inline constexpr const char* kHSDPA = "HSDPA";
inline constexpr const char* kHSUPA = "HSUPA";
inline constexpr const char* kCDMA1x = "CDMA1x";
inline constexpr const char* kCDMAEVDORev0 = "CDMAEVDORev0";
inline constexpr const char* kCDMAEVDORevA = "CDMAEVDORevA";
inline constexpr const char* kCDMAEVDORevB = "CDMAEVDORevB";
inline constexpr const char* keHRPD = "eHRPD";
inline constexpr const char* kLTE = "LTE";
inline constexpr const char* kNR = "NR";
} // namespace radio

// One IPv4 address of a network interface.
struct InterfaceAddress {
    std::string name;    // "en0", "eth0", ...
    std::string address; // dotted form
};

struct PixelSize {
    double width = 0;
    double height = 0;
};

// Facts about the device the client runs on. The defaults describe this
// machine; tests (and the terminal driver) set any of them. Safe to read from
// any thread.
class Device {
public:
    static std::shared_ptr<Device> current();

    // Setting that names the interface whose IPv4 address is reported.
    static constexpr const char* kIPInterfaceSetting = "device.ipInterface";
    static constexpr const char* kDefaultIPInterface = "en0";

    Device();

    std::string model() const;
    void setModel(const std::string& v);
    std::string localizedModel() const;
    void setLocalizedModel(const std::string& v);
    std::string systemName() const;
    void setSystemName(const std::string& v);
    std::string systemVersion() const;
    void setSystemVersion(const std::string& v);

    // The main screen's current mode in pixels: its size times its scale
    // unless set.
    PixelSize screenPixelSize() const;
    void setScreenPixelSize(const PixelSize& size);

    // Upper-case UUID text, made once per install of this object.
    std::string advertisingIdentifier() const;
    void setAdvertisingIdentifier(const std::string& v);
    bool isAdvertisingTrackingEnabled() const;
    void setAdvertisingTrackingEnabled(const bool& enabled);

    // The SIM provider's name; none without a SIM.
    std::optional<std::string> carrierName() const;
    void setCarrierName(const std::optional<std::string>& v);
    // One of dev::radio, or none without a cellular connection.
    std::optional<std::string> currentRadioAccessTechnology() const;
    void setCurrentRadioAccessTechnology(const std::optional<std::string>& v);

    // IPv4 addresses of the interfaces: the machine's own unless set; setting
    // none stands for a list that cannot be read.
    std::optional<std::vector<InterfaceAddress>> interfaceAddresses() const;
    void setInterfaceAddresses(const std::optional<std::vector<InterfaceAddress>>& v);
    // The interface named by the setting (default "en0").
    std::string ipInterfaceName() const;
    // The last IPv4 address of that interface in dotted form, else "error".
    std::string ipAddress() const;

private:
    mutable std::mutex mutex_;
    std::string model_;
    std::string localizedModel_;
    std::string systemName_;
    std::string systemVersion_;
    std::optional<PixelSize> pixels_;
    std::string advertisingIdentifier_;
    bool trackingEnabled_ = true;
    std::optional<std::string> carrierName_;
    std::optional<std::string> radio_;
    bool interfacesSet_ = false;
    std::optional<std::vector<InterfaceAddress>> interfaces_;
};

} // namespace dev
