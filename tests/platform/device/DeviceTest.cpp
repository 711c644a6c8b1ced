/*
 * Checks what Device reports: fixed defaults for model, system, screen, advertising and network
 * fields, and a screen pixel size taken from the main screen until set directly. It also checks an
 * IP address picked from an interface list by the interface name stored in shared settings.
 */
#include <regex>
#include <string>
#include <vector>

#include "platform/device/Device.h"
#include "platform/foundation/Settings.h"
#include "platform/graphics/Screen.h"
#include "platform/testing/HarvestTest.h"

using namespace dev;

class DeviceTest : public harness::HarvestTest {};

TEST_F(DeviceTest, DefaultsDescribeThisMachine) {
    auto device = Device::current();
    // current returns the same shared instance on each call.
    EXPECT_EQ(device, Device::current());
    EXPECT_FALSE(device->model().empty());
    EXPECT_FALSE(device->localizedModel().empty());
    EXPECT_FALSE(device->systemName().empty());
    EXPECT_FALSE(device->systemVersion().empty());
    // With the default screen the pixel size is 750 by 1334.
    EXPECT_EQ(device->screenPixelSize().width, 750);
    EXPECT_EQ(device->screenPixelSize().height, 1334);
    EXPECT_TRUE(std::regex_match(device->advertisingIdentifier(),
                                 std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
    EXPECT_TRUE(device->isAdvertisingTrackingEnabled());
    EXPECT_EQ(device->carrierName(), std::nullopt);
    EXPECT_EQ(device->currentRadioAccessTechnology(), std::nullopt);
    EXPECT_EQ(device->ipInterfaceName(), "en0");
}

TEST_F(DeviceTest, ScreenPixelsFollowTheMainScreenUnlessSet) {
    auto device = Device::current();
    // Pixels are points times scale: 320 × 2 = 640 and 568 × 2 = 1136, then 414 × 3 = 1242.
    gfx::Screen::main()->setSize({320, 568}, 2);
    EXPECT_EQ(device->screenPixelSize().width, 640);
    EXPECT_EQ(device->screenPixelSize().height, 1136);
    gfx::Screen::main()->setSize({414, 736}, 3);
    EXPECT_EQ(device->screenPixelSize().width, 1242);
    // An explicit size takes over from the screen from then on.
    device->setScreenPixelSize({1080, 1920});
    EXPECT_EQ(device->screenPixelSize().height, 1920);
}

TEST_F(DeviceTest, IPAddressOfTheConfiguredInterface) {
    auto device = Device::current();
    struct Case {
        std::optional<std::vector<InterfaceAddress>> list;
        std::string interface;
        std::string ip;
    };
    // Each case gives the interface list to use (nullopt when it cannot be read), the interface
    // named in settings and the expected answer. The result is "error" when no entry has that
    // name, and the last matching entry wins.
    const std::vector<Case> cases = {
        {std::vector<InterfaceAddress>{{"lo", "127.0.0.1"}, {"en0", "192.168.1.5"}}, "en0", "192.168.1.5"},
        {std::vector<InterfaceAddress>{{"en0", "10.0.0.1"}, {"en0", "10.0.0.2"}}, "en0", "10.0.0.2"}, // last wins
        {std::vector<InterfaceAddress>{{"pdp_ip0", "10.1.1.1"}}, "en0", "error"},                    // cellular only
        {std::vector<InterfaceAddress>{}, "en0", "error"},
        {std::nullopt, "en0", "error"}, // the list cannot be read
        {std::vector<InterfaceAddress>{{"en0", "10.0.0.1"}, {"eth0", "172.16.0.9"}}, "eth0", "172.16.0.9"},
    };
    for (const auto& c : cases) {
        fnd::Settings::shared()->setString(Device::kIPInterfaceSetting, c.interface);
        // Replaces the list that ipAddress reads in place of the machine's own.
        device->setInterfaceAddresses(c.list);
        EXPECT_EQ(device->ipAddress(), c.ip) << c.interface;
    }
}

TEST_F(DeviceTest, ReadsTheMachinesOwnInterfaces) {
    // Reads the machine's real interfaces, which are expected to include a loopback address.
    auto list = Device::current()->interfaceAddresses();
    ASSERT_TRUE(list);
    bool loopback = false;
    for (const auto& entry : *list) loopback |= entry.address == "127.0.0.1";
    EXPECT_TRUE(loopback);
    fnd::Settings::shared()->setString(Device::kIPInterfaceSetting, "lo");
    EXPECT_EQ(Device::current()->ipAddress(), "127.0.0.1");
}
