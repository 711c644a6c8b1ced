/*
 * Tests dictionaryForUserAgent and dictionaryForH5UserAgent, which build the header fields a
 * request carries from the device, the current user, the stored device id and reachability. The
 * fixture fixes one en0 address and routes log lines into log_; each test then changes a source
 * through Device, QVMUser, UserDefaults or Reachability and reads the fields back. The checks
 * cover the keys present in each login state, how values are derived, and that a change shows in
 * the next build even though fields are kept between requests. They also check that no secret is
 * logged and that builds stay consistent while another thread changes the session.
 */
#include <atomic>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Tool/Category/NSString/NSString+BFExtension.h"
#include "core/network/QVMConfig.h"
#include "core/network/QVMSONRequestSerializer.h"
#include "core/network/UIDevice+UserAgent.h"
#include "core/session/NewUUID.h"
#include "core/session/QVMUser.h"
#include "platform/device/Device.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/testing/HarvestTest.h"

using namespace ext;

// log_ collects every line sent through fnd::Log after SetUp, so a test can search the log for
// secrets.
class UIDeviceUserAgentTest : public harness::HarvestTest {
protected:
    void SetUp() override {
        HarvestTest::SetUp();
        auto device = dev::Device::current();
        device->setInterfaceAddresses(std::vector<dev::InterfaceAddress>{{"en0", "192.168.1.20"}});
        fnd::Log::setSink([this](const std::string& line) { log_.push_back(line); });
    }
    // Fills the shared user. With allPurseValues false the timestamp stays unset, and the "three
    // purse values" case then expects none of the four purse keys.
    void logIn(bool allPurseValues = true) {
        auto u = QVMUser::sharedUser();
        u->setUserId("10086");
        u->setUserName("zoquser");
        u->setLoginToken("login-token-secret");
        u->setAccessToken("access-token-secret");
        u->setPhone("13812345678");
        u->setPurse("purse-value");
        u->setPurseId("purse-id-value");
        u->setPursesign("purse-sign-value");
        if (allPurseValues) u->setPursetimestamp("1796090400");
    }
    // Keeps only the key names, so key sets can be compared without their values.
    static std::set<std::string> keys(const HeaderFields& f) {
        std::set<std::string> out;
        for (const auto& [k, v] : f) out.insert(k);
        return out;
    }
    std::vector<std::string> log_;
};

// The keys the login-state cases expect whatever the session. "api", the session keys and "SP"
// come on top of these.
const std::set<std::string> kDeviceKeys = {
    "devid", "deviceId", "paltid", "appver", "channelId", "productid", "model", "localizedModel", "systemName",
    "systemVersion", "idfa", "appid", "verifycode", "ip", "mac", "network", "brand", "pixel", "v",
};

// a is taken by value, so the union is returned without touching the caller's set.
std::set<std::string> plus(std::set<std::string> a, const std::set<std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

TEST_F(UIDeviceUserAgentTest, DeviceFieldsOfALoggedOutClient) {
    const HeaderFields f = dictionaryForUserAgent();
    EXPECT_EQ(keys(f), plus(kDeviceKeys, {"api"}));
    const std::string id = NewUUID::identifier();
    auto device = dev::Device::current();
    // verifycode is the MD5 of the reversed text of device id followed by app version. For id
    // "uuid-restored-A", that is the hash of the reverse of "uuid-restored-A3.2.0".
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"devid", id},
        {"deviceId", id},
        {"paltid", "IOS"},
        {"appver", "3.2.0"},
        {"v", "3.2.0"},
        {"channelId", "appleStore"},
        {"productid", "7000002"},
        {"appid", "Zoq"},
        {"api", "app"},
        {"model", device->model()},
        {"localizedModel", device->localizedModel()},
        {"systemName", device->systemName()},
        {"systemVersion", device->systemVersion()},
        {"idfa", device->advertisingIdentifier()},
        {"verifycode", toMD5(reverseString(id + "3.2.0"))},
        {"ip", "192.168.1.20"},
        {"mac", "\xE2\x80\x94"},
        {"network", ""}, // no reachability yet
        {"brand", "apple"},
        {"pixel", "750%2A1334"},
    };
    for (const auto& [key, value] : expected) EXPECT_EQ(f.at(key), value) << key;
}

// The check code is kept between requests; another device id (a restored
// preference) must still give its own code, on this thread as on another.
TEST_F(UIDeviceUserAgentTest, CheckCodeFollowsTheDeviceId) {
    const std::string first = dictionaryForUserAgent().at("verifycode");
    EXPECT_EQ(first, toMD5(reverseString(NewUUID::identifier() + "3.2.0")));
    // Writing NewUUID::kPreferenceKey changes the id the next build uses, so the check code must
    // be worked out again rather than taken from the kept fields.
    for (const char* id : {"uuid-restored-A", "uuid-restored-B"}) {
        fnd::UserDefaults::standardUserDefaults()->setString(id, NewUUID::kPreferenceKey);
        const std::string expected = toMD5(reverseString(std::string(id) + "3.2.0"));
        EXPECT_EQ(dictionaryForUserAgent().at("verifycode"), expected) << id;
        std::string onWorker;
        // join() comes before the read, so onWorker is complete when it is compared.
        std::thread([&] { onWorker = dictionaryForH5UserAgent().at("verifycode"); }).join();
        EXPECT_EQ(onWorker, expected) << id;
    }
}

// With a stale token but no user id, only mobile and mobleno come through; after quitLogin, no
// session key does.
TEST_F(UIDeviceUserAgentTest, SessionFieldsFollowTheLoginState) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::set<std::string> sessionKeys;
    };
    const std::vector<Case> cases = {
        {"logged in", [&] { logIn(); },
         {"accessToken", "passportId", "userName", "mobile", "mobleno", "purse", "purseid", "pursesign",
          "pursetimestamp"}},
        {"three purse values", [&] { logIn(false); },
         {"accessToken", "passportId", "userName", "mobile", "mobleno"}},
        {"logged out with a stored name and phone",
         [&] {
             QVMUser::sharedUser()->setUserName("zoquser");
             QVMUser::sharedUser()->setPhone("13812345678");
             QVMUser::sharedUser()->setAccessToken("stale-token");
         },
         {"mobile", "mobleno"}}, // "userName" carries the user id, which is missing
        {"after logout", [&] { logIn(); QVMUser::sharedUser()->quitLogin(); }, {}},
    };
    for (const auto& c : cases) {
        // Each case on a freshly installed client.
        harness::resetProcessState();
        std::filesystem::remove_all(sandbox());
        std::filesystem::create_directories(sandbox());
        dev::Device::current()->setInterfaceAddresses(std::vector<dev::InterfaceAddress>{});
        c.arrange();
        const HeaderFields api = dictionaryForUserAgent();
        HeaderFields h5 = dictionaryForH5UserAgent();
        EXPECT_EQ(keys(api), plus(plus(kDeviceKeys, {"api"}), c.sessionKeys)) << c.name;
        // The H5 fields lack only "api"; adding it back must make them equal to the API fields.
        h5["api"] = "app";
        EXPECT_EQ(h5, api) << c.name; // the two differ only in "api"
    }
}

TEST_F(UIDeviceUserAgentTest, LoggedInValuesAndNoSecretInTheLog) {
    logIn();
    const HeaderFields f = dictionaryForUserAgent();
    EXPECT_EQ(f.at("accessToken"), "access-token-secret");
    EXPECT_EQ(f.at("passportId"), "10086");
    EXPECT_EQ(f.at("userName"), "10086"); // the id, not the name
    EXPECT_EQ(f.at("mobile"), "13812345678");
    EXPECT_EQ(f.at("mobleno"), "13812345678");
    EXPECT_EQ(f.at("purse"), "purse-value");
    EXPECT_EQ(f.at("purseid"), "purse-id-value");
    EXPECT_EQ(f.at("pursesign"), "purse-sign-value");
    EXPECT_EQ(f.at("pursetimestamp"), "1796090400");
    // Building the fields wrote at least one log line, so the search below has something to look
    // through.
    ASSERT_FALSE(log_.empty());
    for (const auto& line : log_)
        for (const char* secret : {"access-token-secret", "login-token-secret", "purse-value", "purse-sign-value"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    // Even a careless line elsewhere is masked.
    fnd::logf("token=%s", "access-token-secret");
    EXPECT_EQ(log_.back().find("access-token-secret"), std::string::npos);
}

TEST_F(UIDeviceUserAgentTest, DeviceFactsShapeTheFields) {
    auto device = dev::Device::current();
    // With tracking disabled, the idfa field is "-".
    device->setAdvertisingTrackingEnabled(false);
    device->setInterfaceAddresses(std::vector<dev::InterfaceAddress>{{"pdp_ip0", "10.20.30.40"}});
    device->setCarrierName("中国移动");
    device->setScreenPixelSize({1080, 1920});
    const HeaderFields f = dictionaryForH5UserAgent();
    EXPECT_EQ(f.at("idfa"), "-");
    EXPECT_EQ(f.at("ip"), "error");
    EXPECT_EQ(f.at("SP"), "中国移动");
    EXPECT_EQ(f.at("pixel"), "1080%2A1920");
    // The H5 fields carry no "api" key.
    EXPECT_EQ(f.count("api"), 0u);

    auto reachability = net::Reachability::shared();
    reachability->setStatus(net::ReachabilityStatus::ViaWiFi);
    EXPECT_EQ(dictionaryForUserAgent().at("network"), "WiFi");
    reachability->setStatus(net::ReachabilityStatus::ViaWWAN);
    device->setCurrentRadioAccessTechnology(dev::radio::kLTE);
    EXPECT_EQ(dictionaryForUserAgent().at("network"), "4G");
    device->setCurrentRadioAccessTechnology(dev::radio::kNR);
    // An NR radio leaves the network key out altogether, while NotReachable keeps the key with an
    // empty value.
    EXPECT_EQ(dictionaryForUserAgent().count("network"), 0u);
    reachability->setStatus(net::ReachabilityStatus::NotReachable);
    EXPECT_EQ(dictionaryForUserAgent().at("network"), "");
}

// The fields are kept between requests: each change of what they are made of
// must show in the very next request, and in the next H5 page's fields.
TEST_F(UIDeviceUserAgentTest, AChangedInputShowsInTheNextRequest) {
    auto device = dev::Device::current();
    auto user = QVMUser::sharedUser();
    auto reachability = net::Reachability::shared();
    struct Case {
        const char* field;
        std::function<void()> change;
        std::string expected; // "" for a field left out
    };
    const std::vector<Case> cases = {
        {"ip", [&] { device->setInterfaceAddresses(std::vector<dev::InterfaceAddress>{{"en0", "10.0.0.7"}}); },
         "10.0.0.7"},
        {"SP", [&] { device->setCarrierName("中国联通"); }, "中国联通"},
        {"network", [&] { reachability->setStatus(net::ReachabilityStatus::ViaWiFi); }, "WiFi"},
        {"network",
         [&] {
             device->setCurrentRadioAccessTechnology(dev::radio::kLTE);
             reachability->setStatus(net::ReachabilityStatus::ViaWWAN);
         },
         "4G"},
        {"network", [&] { device->setCurrentRadioAccessTechnology(dev::radio::kWCDMA); }, "3G"},
        {"accessToken", [&] { logIn(); }, "access-token-secret"},
        {"accessToken", [&] { user->setAccessToken("access-token-renewed"); }, "access-token-renewed"},
        {"pursesign", [&] { user->setPursesign("purse-sign-renewed"); }, "purse-sign-renewed"},
        {"accessToken", [&] { user->quitLogin(); }, ""},
        {"devid", [&] { fnd::UserDefaults::standardUserDefaults()->setString("uuid-restored-C", NewUUID::kPreferenceKey); },
         "uuid-restored-C"},
        {"idfa", [&] { device->setAdvertisingTrackingEnabled(false); }, "-"},
        {"pixel", [&] { device->setScreenPixelSize({1242, 2688}); }, "1242%2A2688"},
        {"systemVersion", [&] { device->setSystemVersion("17.1"); }, "17.1"},
        {"SP", [&] { device->setCarrierName(std::nullopt); }, ""},
    };
    // Sets the API base before apiURL builds the address the serializer's requests go to.
    fnd::Settings::shared()->setString(QVMConfig::kAPIBaseKey, "https://api.harvest.test");
    QVMSONRequestSerializer serializer;
    const std::string url = QVMConfig::apiURL("/mapi/x");
    // Builds a fresh POST on each call and reads one header from it.
    auto sent = [&](const char* field) { return serializer.requestWithMethod("POST", url, nullptr).headers.value(field); };
    // Each case first builds both field sets so they are kept, then changes one input and expects
    // the new value in the next request and the next H5 fields. The cases run in order and lean on
    // earlier ones: the WCDMA case relies on ViaWWAN set just before it, and the logout relies on
    // the earlier login.
    for (const auto& c : cases) {
        sent(c.field);
        dictionaryForH5UserAgent();
        c.change();
        EXPECT_EQ(sent(c.field), c.expected) << c.field << " " << c.expected;
        const HeaderFields h5 = dictionaryForH5UserAgent();
        // An absent H5 key is read as "", to match a field left out.
        EXPECT_EQ(h5.count(c.field) ? h5.at(c.field) : "", c.expected) << c.field << " " << c.expected;
    }
}

// nullopt means the field is left out, and "" means an empty value. WiFi gives "WiFi" whatever the
// radio, and NotReachable or Unknown give "" whatever the radio.
TEST_F(UIDeviceUserAgentTest, NetworkTypeTable) {
    using S = net::ReachabilityStatus;
    struct Case {
        S status;
        std::optional<std::string> radio;
        std::optional<std::string> text;
    };
    const std::vector<Case> cases = {
        {S::ViaWiFi, std::nullopt, "WiFi"},
        {S::ViaWiFi, dev::radio::kLTE, "WiFi"},
        {S::ViaWWAN, dev::radio::kGPRS, "GPRS"},
        {S::ViaWWAN, dev::radio::kEdge, "2.75G EDGE"},
        {S::ViaWWAN, dev::radio::kWCDMA, "3G"},
        {S::ViaWWAN, dev::radio::kHSDPA, "3.5G HSDPA"},
        {S::ViaWWAN, dev::radio::kHSUPA, "3.5G HSUPA"},
        {S::ViaWWAN, dev::radio::kCDMA1x, "2G"},
        {S::ViaWWAN, dev::radio::kCDMAEVDORev0, "3G"},
        {S::ViaWWAN, dev::radio::kCDMAEVDORevA, "3G"},
        {S::ViaWWAN, dev::radio::kCDMAEVDORevB, "3G"},
        {S::ViaWWAN, dev::radio::keHRPD, "HRPD"},
        {S::ViaWWAN, dev::radio::kLTE, "4G"},
        {S::ViaWWAN, dev::radio::kNR, std::nullopt},
        {S::ViaWWAN, std::nullopt, std::nullopt},
        {S::NotReachable, dev::radio::kLTE, ""},
        {S::Unknown, std::nullopt, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(networkStatusFor(c.status, c.radio), c.text) << static_cast<int>(c.status) << c.radio.value_or("-");
}

TEST_F(UIDeviceUserAgentTest, BuildsOnWorkerThreadsWhileTheSessionChanges) {
    // Swaps in a sink that drops lines, so the three workers do not push into log_ at the same
    // time.
    fnd::Log::setSink([](const std::string&) {});
    logIn();
    std::atomic<bool> stop{false};
    std::atomic<int> builds{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < 3; ++i)
        workers.emplace_back([&] {
            while (!stop) {
                const HeaderFields f = dictionaryForUserAgent();
                // A consistent picture: purse fields come all together or not at all.
                const size_t purse = f.count("purse") + f.count("purseid") + f.count("pursesign") + f.count("pursetimestamp");
                // A build must hold all four purse keys or none, never part of a login.
                EXPECT_TRUE(purse == 0 || purse == 4);
                ++builds;
            }
        });
    auto u = QVMUser::sharedUser();
    // The main thread renews the token 100 times, and every tenth time logs out and back in, while
    // the workers keep building.
    for (int i = 0; i < 100; ++i) {
        u->setAccessToken("access-token-" + std::to_string(i));
        if (i % 10 == 0) {
            u->quitLogin();
            logIn();
        }
    }
    while (builds < 50) std::this_thread::yield();
    stop = true;
    for (auto& t : workers) t.join();
}
